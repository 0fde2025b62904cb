#pragma once
// The frame of the script interface registration and the helpers every part
// of it uses. Each property and method registered through these helpers is
// also handed to the declaration sink (ScriptDeclarationSink.h) with the text
// it was registered with (a handle property is read-only for scripts). Registration results are not checked here: a
// refused declaration reaches the log through the engine's message callback.

#include <angelscript.h>

#include <list>
#include <string>

#include "core/IRegisterable.h"
#include "objects/ScriptHandles.h"
#include "script/ScriptHeader.h"
#include "script/AngelScriptFwd.h"

using AngelScript::asDWORD;
using AngelScript::asSFuncPtr;

// The names of the engine's reference types in registration order, read by
// the script editor to colour type names.
extern std::list<std::string> ScriptTypeNameList;
void AddScriptTypeName(std::string typeName);

// A property declaration as scripts get it: a handle member ("T@ name") made
// read-only ("T@ const name"); anything else as it is.
std::string ScriptSideDeclaration(const char* declaration);

// The whole registration: add-ons, Log, IRegisterable, value types, XMVECTOR
// and the asset handles, the component types (ending with the engine API),
// the binding records and BroadcastMessage with an argument.
void RegisterScriptAPI(asIScriptEngine* engine);
// The thirteen component types with their properties, then RegisterEngineAPI.
void RegisterScriptComponentTypes(asIScriptEngine* engine);
// Value types, XMVECTOR and the asset-handle types.
void RegisterScriptValueTypes(asIScriptEngine* engine);
void RegisterScriptHandleTypes(asIScriptEngine* engine);

// Scripts never own engine objects: adding a reference pins as_ref_count at 1
// and the engine alone ends its objects. The handles themselves are counted
// (ScriptHandles), so that storage scripts still hold outlives the object
// that ended in it. Bound per class so the IRegisterable part is found
// whatever the base order.
template <class T>
void ScriptAddRefStub(T* self)
{
  ScriptHandles::AddRef(ScriptHeader(self));
}
template <class T>
void ScriptReleaseStub(T* self)
{
  ScriptHandles::Release(ScriptHeader(self));
}

// Registers T as an engine reference type of size 0 with the two counting
// behaviours above. The name is not added to any list.
template <class T>
void RegisterEngineRefType(asIScriptEngine* engine, const char* name)
{
  using namespace AngelScript;
  engine->RegisterObjectType(name, 0, asOBJ_REF);
  engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", asFUNCTION(ScriptAddRefStub<T>),
                                  asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", asFUNCTION(ScriptReleaseStub<T>),
                                  asCALL_CDECL_OBJLAST);
}

// RegisterObjectProperty, then the declaration sink (kind 0). A handle
// property ("T@ name") is registered read-only for scripts ("T@ const name");
// the sink gets the declaration as given.
void RegisterScriptProperty(asIScriptEngine* engine, const char* typeName, const char* declaration, int offset);
// RegisterObjectMethod, then the declaration sink (kind 1).
void RegisterScriptMethod(asIScriptEngine* engine, const char* typeName, const char* declaration,
                          const asSFuncPtr& function, asDWORD callConv);
