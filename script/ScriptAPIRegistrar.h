#pragma once
// Registers the engine interface for scripts row by row: every global
// function, method and property carries the native declaration it is bound to
// (listed once in ScriptBindingDeclList) and every method and property is
// entered in the script editor's look-up. Results are not examined: a refused
// declaration reaches the log through the script engine's message callback.

#include <angelscript.h>

#include <cstddef>
#include <string>

#include "objects/IRegisterable.h"
#include "script/ScriptLiveCall.h"
#include "script/ScriptRegistration.h"

struct ScriptAPIRow
{
  const char* scriptDecl;
  const char* nativeDecl;
  AngelScript::asSFuncPtr function;
  AngelScript::asECallConvTypes callConv;
};

struct ScriptAPIProperty
{
  const char* scriptDecl;
  const char* nativeDecl;
  int offset;
};

// Implicit casts: a type-tested downcast (null for another class or a null
// handle) and the upcast, which is the same object.
// Both are refused for an object that has ended, and count the handle they
// give out, as any handle the engine hands to a script.
template <class To, class From>
To* ScriptRefCast(From* object)
{
  if (!object)
    return nullptr;
  if (IsGoneForScripts(object)) [[unlikely]]
    return script_live_call::Refused<To*>();
  return script_live_call::HandOut<To*>(dynamic_cast<To*>(object));
}
template <class To, class From>
To* ScriptUpCast(From* object)
{
  if (object && IsGoneForScripts(object)) [[unlikely]]
    return script_live_call::Refused<To*>();
  return script_live_call::HandOut<To*>(object);
}

class ScriptAPIRegistrar
{
public:
  explicit ScriptAPIRegistrar(AngelScript::asIScriptEngine* engine) : mEngine(engine) {}

  // An engine reference type of size 0 with the stub behaviours, listed for
  // the editor. T is the class its handles point to.
  template <class T>
  void ReferenceType(const char* name)
  {
    RegisterEngineRefType<T>(mEngine, name);
    ListType(name);
  }

  // Global functions; `object` is the instance for member functions bound as globals.
  template <std::size_t N>
  void Globals(const ScriptAPIRow (&rows)[N], void* object = nullptr)
  {
    for (const ScriptAPIRow& row : rows)
      Global(row, object);
  }
  template <std::size_t N>
  void Methods(const char* type, const ScriptAPIRow (&rows)[N])
  {
    for (const ScriptAPIRow& row : rows)
      Method(type, row);
  }
  template <std::size_t N>
  void Properties(const char* type, const ScriptAPIProperty (&rows)[N])
  {
    for (const ScriptAPIProperty& row : rows)
      Property(type, row);
  }
  // "To@ opImplCast()" on `from`, bound to the downcast or the upcast.
  template <class To, class From>
  void DownCast(const char* from, const char* to)
  {
    Cast(from, to, AngelScript::asFUNCTION((ScriptRefCast<To, From>)));
  }
  template <class To, class From>
  void UpCast(const char* from, const char* to)
  {
    Cast(from, to, AngelScript::asFUNCTION((ScriptUpCast<To, From>)));
  }

  void Global(const ScriptAPIRow& row, void* object);
  void Method(const char* type, const ScriptAPIRow& row);
  void Property(const char* type, const ScriptAPIProperty& row);
  void Enum(const char* name, const std::pair<const char*, int>* values, std::size_t count);

  AngelScript::asIScriptEngine* Engine() const { return mEngine; }

private:
  void ListType(const char* name);
  void Cast(const char* from, const char* to, const AngelScript::asSFuncPtr& function);

  AngelScript::asIScriptEngine* mEngine;
};
