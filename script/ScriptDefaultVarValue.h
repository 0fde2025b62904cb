#pragma once
// The designer's value of one member variable of a script class: its
// description, the value itself and the value's text as stored in a map.

#include <string>

#include "objects/GUIViewModel.h"
#include "script/ScriptGlobalVar.h"

namespace boost
{
namespace serialization
{
class access;
}
}  // namespace boost

class ScriptDefaultVarValue
{
public:
  ScriptDefaultVarValue() = default;
  // A fresh value block: a copy of the source's, else nothing until the next
  // instance creation brings the entry in line with its class.
  ScriptDefaultVarValue(const ScriptDefaultVarValue& other);
  ScriptDefaultVarValue& operator=(const ScriptDefaultVarValue& other);
  ~ScriptDefaultVarValue();

  // Gives the entry a value block for its variable (refreshed ASvar): parsed
  // from savedDefault through the converter of its type name, else zeros.
  // A None-kind member gets no block.
  // `where` names the script in the log line of a text that does not convert.
  void CreateValue(const std::string& where);
  // Gives the entry a value block holding what the member at `field` holds
  // now: the class's own initialiser, for a member no map or prefab gave a
  // value. A None-kind member gets no block.
  void CaptureValue(const void* field);
  // True when a map or prefab stored a value for the member.
  bool HasStoredValue() const { return !savedDefault.empty(); }
  // Writes the value into the member at `field` (the instance's property).
  // Returns false when nothing was written because the type cannot take it.
  bool ApplyTo(void* field) const;
  void FreeValue();

  // How a value of the entry's type is held and written.
  enum class Kind
  {
    Bytes,   // primitives and plain-data value types: raw bytes
    Object,  // value types that own memory: a converter-made object, assigned
    None,    // handles, and object types no converter can assign: not applied
  };
  Kind ValueKind() const;

  ScriptGlobalVar ASvar;
  void* mValue = nullptr;  // Bytes: dataSize bytes; Object: made by mModel; None: null
  std::string savedDefault;

private:
  GUIViewModel* mModel = nullptr;  // the converter that made an Object value
  friend class boost::serialization::access;
};
