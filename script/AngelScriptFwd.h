#pragma once
// The AngelScript types the engine's script headers name. The library is
// built into its own namespace (AS_USE_NAMESPACE).

namespace AngelScript
{
class asIScriptEngine;
class asIScriptContext;
class asIScriptFunction;
class asIScriptModule;
class asIScriptObject;
class asITypeInfo;
struct asSMessageInfo;
}  // namespace AngelScript

using AngelScript::asIScriptContext;
using AngelScript::asIScriptEngine;
using AngelScript::asIScriptFunction;
using AngelScript::asIScriptModule;
using AngelScript::asIScriptObject;
using AngelScript::asITypeInfo;
using AngelScript::asSMessageInfo;
