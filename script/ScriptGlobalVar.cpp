/*
 * Compares recorded script members without their build-specific type ids.
 */
#include "script/ScriptGlobalVar.h"

#include <angelscript.h>

using namespace AngelScript;

bool ScriptGlobalVar::IsHandle() const { return (typeID & asTYPEID_OBJHANDLE) != 0; }

bool ScriptGlobalVar::Matches(const ScriptGlobalVar& other) const
{
  // name_space, isConst, memOffset and propertyIndex are left out of the comparison too.
  return dataSize == other.dataSize && name == other.name && typeName == other.typeName &&
         IsHandle() == other.IsHandle() && isPrimitive == other.isPrimitive;
}
