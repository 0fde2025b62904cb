#pragma once
// One member variable of a script class, as recorded when the class is built.

#include <string>

namespace boost
{
namespace serialization
{
class access;
}
}  // namespace boost

struct ScriptGlobalVar
{
  std::string name;
  std::string name_space;  // always empty
  int typeID = 0;          // script type id of the declared type, handle flag included
  // An object type's name ("Color", "string", "GameObject"), else the
  // primitive's declaration ("int", "uint", "float").
  std::string typeName;
  bool isConst = false;
  unsigned dataSize = 0;  // the object type's size, or the primitive's
  bool isPrimitive = false;
  int memOffset = 0;  // the member's offset in a script object; never 0
  unsigned propertyIndex = 0;

  // Type ids of script types are sequence numbers that differ between
  // builds: a saved value is matched by type name, handle-ness and size.
  bool Matches(const ScriptGlobalVar& other) const;
  bool IsHandle() const;

private:
  friend class boost::serialization::access;
};
