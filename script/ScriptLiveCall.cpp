/*
 * Helpers the script bindings call while a script runs: raising "Object no longer exists" in the
 * active context, and copying a script's string into engine memory through the engine's registered
 * "string" type.
 */
#include "script/ScriptLiveCall.h"

using namespace AngelScript;

void RefuseGoneObject()
{
  if (asIScriptContext* context = asGetActiveContext())
    context->SetException("Object no longer exists");
}

std::string CopyScriptString(const std::string& scriptString)
{
  asIScriptContext* context = asGetActiveContext();
  asIScriptEngine* engine = context ? context->GetEngine() : nullptr;
  asITypeInfo* type = engine ? engine->GetTypeInfoByName("string") : nullptr;
  void* copy = type ? engine->CreateScriptObjectCopy(const_cast<std::string*>(&scriptString), type) : nullptr;
  // With no active context, no registered "string" type or a failed copy, the result is an empty
  // string.
  if (!copy)
    return {};
  // The add-on made the copy in memory of the engine's own: read it there.
  std::string out = std::move(*static_cast<std::string*>(copy));
  engine->ReleaseScriptObject(copy, type);
  return out;
}
