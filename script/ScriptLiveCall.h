#pragma once
// How engine functions and methods are bound for scripts, so that handles
// and strings stay honest:
// - a method called through a handle to an object that has ended raises the
//   script exception "Object no longer exists" instead of running;
// - a handle the engine hands out counts as one the script holds (the
//   script engine lets it go when the script is done with it);
// - a handle a script passes in is let go once the function has used it;
// - strings cross into script memory only through the string add-on's own
//   code. AngelScript lays out its stack and script objects in 32-bit words,
//   so a script's string may sit at an address a C++ std::string may not
//   (8-byte alignment); engine code builds and reads strings in its own
//   memory, and the add-on copies them across. A function returning a string
//   is therefore bound with the generic calling convention (the add-on copies
//   the result into the script's memory), and a string the script passes by
//   reference is copied by the add-on before the engine reads it.
// Each costs a load and a branch per call; a string result, one copy.
//
// Rows of the registration tables use the macros at the end instead of
// asMETHOD / asFUNCTION and their calling convention.

#include <angelscript.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "script/ScriptHeader.h"

// Raises "Object no longer exists" in the calling script.
void RefuseGoneObject();
// A copy, in the engine's memory, of a string that lives in a script's
// memory, made by the string add-on.
std::string CopyScriptString(const std::string& scriptString);

namespace script_live_call
{
template <class T>
inline constexpr bool kIsHandle = std::is_pointer_v<T>&& std::is_base_of_v<IRegisterable, std::remove_pointer_t<T>>;
template <class R>
inline constexpr bool kIsString = std::is_same_v<std::remove_cv_t<R>, std::string>;
// A string parameter taken by reference: the script's own string.
template <class A>
inline constexpr bool kIsStringRef = std::is_reference_v<A>&& kIsString<std::remove_reference_t<A>>;

// A handle the engine gives out: the script's own from now on.
template <class R>
R HandOut(R result)
{
  if constexpr (kIsHandle<R>)
  {
    if (result)
      ScriptHandles::AddRef(ScriptHeader(result));
  }
  return result;
}

// A handle the script passed in (not an auto-handle): let go after the call.
template <class A>
void LetGo(A& argument)
{
  if constexpr (kIsHandle<std::remove_reference_t<A>>)
  {
    if (argument)
      ScriptHandles::Release(ScriptHeader(argument));
  }
}

// What the engine function receives for a script's argument: a string
// passed by reference is copied out of the script's memory first.
template <class A>
decltype(auto) Pass(A& argument)
{
  if constexpr (kIsStringRef<A>)
    return CopyScriptString(argument);
  else
    return std::forward<A>(argument);
}

template <class R>
R Refused()
{
  RefuseGoneObject();
  if constexpr (!std::is_void_v<R>)
    return std::remove_cv_t<R>();
}

// Arguments of a generic call, by parameter type (the types string-returning
// functions take: strings by value, numbers and flags).
template <class T>
T GenericArgument(AngelScript::asIScriptGeneric* generic, AngelScript::asUINT index)
{
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, std::string>)
    return *static_cast<const std::string*>(generic->GetArgObject(index));  // a copy the engine made
  else if constexpr (std::is_same_v<V, float>)
    return generic->GetArgFloat(index);
  else if constexpr (std::is_same_v<V, double>)
    return generic->GetArgDouble(index);
  else if constexpr (sizeof(V) == 1)
    return static_cast<V>(generic->GetArgByte(index));
  else
  {
    static_assert(std::is_integral_v<V> && sizeof(V) == 4, "no generic argument of this type");
    return static_cast<V>(generic->GetArgDWord(index));
  }
}

template <class... A, class Call, std::size_t... I>
std::string CallWithGenericArguments([[maybe_unused]] AngelScript::asIScriptGeneric* generic, Call&& call,
                                     std::index_sequence<I...>)
{
  return call(GenericArgument<A>(generic, static_cast<AngelScript::asUINT>(I))...);
}

// The result of a generic call: the add-on copies it into the script's memory.
inline void ReturnString(AngelScript::asIScriptGeneric* generic, const std::string& result)
{
  generic->SetReturnObject(const_cast<std::string*>(&result));
}

template <class C, class R, class... A>
struct Method
{
  template <auto M>
  static R Call(C* self, A... args)
  {
    if (IsGoneForScripts(self)) [[unlikely]]
      return Refused<R>();
    if constexpr (std::is_void_v<R>)
      (self->*M)(Pass<A>(args)...);
    else
      return HandOut<R>((self->*M)(Pass<A>(args)...));
  }
  // A method returning a string (generic calling convention).
  template <auto M>
  static void CallGeneric(AngelScript::asIScriptGeneric* generic)
  {
    C* self = static_cast<C*>(generic->GetObject());
    if (IsGoneForScripts(self)) [[unlikely]]
      return RefuseGoneObject();
    ReturnString(generic, CallWithGenericArguments<A...>(
                              generic, [self](auto&&... args) { return std::string((self->*M)(args...)); },
                              std::index_sequence_for<A...>{}));
  }
};

// The function and calling convention a method is bound with (C is const
// for a const method).
template <class C, class R, auto M, class... A>
struct MethodBinding
{
  static constexpr auto kFunction = []() {
    if constexpr (kIsString<R>)
      return &Method<C, R, A...>::template CallGeneric<M>;
    else
      return &Method<C, R, A...>::template Call<M>;
  }();
  static constexpr AngelScript::asECallConvTypes kConvention =
      kIsString<R> ? AngelScript::asCALL_GENERIC : AngelScript::asCALL_CDECL_OBJFIRST;
};

template <auto M>
struct MethodOf;
template <class C, class R, class... A, R (C::*M)(A...)>
struct MethodOf<M> : MethodBinding<C, R, M, A...>
{};
template <class C, class R, class... A, R (C::*M)(A...) const>
struct MethodOf<M> : MethodBinding<const C, R, M, A...>
{};

// A free function taking the object first (asCALL_CDECL_OBJFIRST).
template <auto F>
struct ObjFirstOf;
template <class C, class R, class... A, R (*F)(C*, A...)>
struct ObjFirstOf<F>
{
  static R Call(C* self, A... args)
  {
    if (IsGoneForScripts(self)) [[unlikely]]
      return Refused<R>();
    if constexpr (std::is_void_v<R>)
      F(self, Pass<A>(args)...);
    else
      return HandOut<R>(F(self, Pass<A>(args)...));
  }
};

// A global function: handles given out are counted, handles passed in let
// go; a string result goes through the generic calling convention.
template <auto F>
struct GlobalOf;
template <class R, class... A, R (*F)(A...)>
struct GlobalOf<F>
{
  static R Call(A... args)
  {
    if constexpr (std::is_void_v<R>)
    {
      F(Pass<A>(args)...);
      (LetGo(args), ...);
    }
    else
    {
      R result = HandOut<R>(F(Pass<A>(args)...));
      (LetGo(args), ...);
      return result;
    }
  }
  static void CallGeneric(AngelScript::asIScriptGeneric* generic)
  {
    ReturnString(generic,
                 CallWithGenericArguments<A...>(
                     generic, [](auto&&... args) { return std::string(F(args...)); }, std::index_sequence_for<A...>{}));
  }
  static constexpr auto kFunction = []() {
    if constexpr (kIsString<R>)
      return &CallGeneric;
    else
      return &Call;
  }();
  static constexpr AngelScript::asECallConvTypes kConvention =
      kIsString<R> ? AngelScript::asCALL_GENERIC : AngelScript::asCALL_CDECL;
};

// A method of a singleton, called as a global function on the instance its
// getter gives: the handle it returns is counted.
template <auto Getter, auto M>
struct SingletonOf;
template <auto Getter, class C, class R, class... A, R (C::*M)(A...)>
struct SingletonOf<Getter, M>
{
  static R Call(A... args) { return HandOut<R>((Getter()->*M)(Pass<A>(args)...)); }
};
}  // namespace script_live_call

// A method of an engine object, refused through a handle to an object that
// has ended; a handle it returns is counted.
#define SCRIPT_METHOD(Class, Name)                                   \
  asFUNCTION((script_live_call::MethodOf<&Class::Name>::kFunction)), \
      script_live_call::MethodOf<&Class::Name>::kConvention
// The same for one of several overloads.
#define SCRIPT_METHODPR(Class, Name, Params, Ret)                                                       \
  asFUNCTION((script_live_call::MethodOf<static_cast<Ret(Class::*) Params>(&Class::Name)>::kFunction)), \
      script_live_call::MethodOf<static_cast<Ret(Class::*) Params>(&Class::Name)>::kConvention
// A free function taking the object first, refused the same way.
#define SCRIPT_OBJFIRST(Function) \
  asFUNCTION((script_live_call::ObjFirstOf<&Function>::Call)), AngelScript::asCALL_CDECL_OBJFIRST
// A global function whose handles (given out, passed in) are counted.
#define SCRIPT_GLOBAL(Function) \
  asFUNCTION((script_live_call::GlobalOf<&Function>::kFunction)), script_live_call::GlobalOf<&Function>::kConvention
// The same for one of several overloads.
#define SCRIPT_GLOBALPR(Function, Params, Ret)                                                \
  asFUNCTION((script_live_call::GlobalOf<static_cast<Ret(*) Params>(&Function)>::kFunction)), \
      script_live_call::GlobalOf<static_cast<Ret(*) Params>(&Function)>::kConvention
// A singleton's method as a global function, whose handle given out is counted.
#define SCRIPT_SINGLETON(Getter, Class, Name) \
  asFUNCTION((script_live_call::SingletonOf<&Getter, &Class::Name>::Call)), AngelScript::asCALL_CDECL
