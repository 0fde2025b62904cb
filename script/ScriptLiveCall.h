#pragma once
// How engine functions and methods are bound for scripts, so that handles
// stay honest:
// - a method called through a handle to an object that has ended raises the
//   script exception "Object no longer exists" instead of running;
// - a handle the engine hands out counts as one the script holds (the
//   script engine lets it go when the script is done with it);
// - a handle a script passes in is let go once the function has used it.
// Each costs a load and a branch per call.
//
// Rows of the registration tables use the macros at the end instead of
// asMETHOD / asFUNCTION and their calling convention.

#include <angelscript.h>

#include <type_traits>
#include <utility>

#include "script/ScriptHeader.h"

// Raises "Object no longer exists" in the calling script.
void RefuseGoneObject();

namespace script_live_call
{
template <class T>
inline constexpr bool kIsHandle = std::is_pointer_v<T>&& std::is_base_of_v<IRegisterable, std::remove_pointer_t<T>>;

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

template <class R>
R Refused()
{
  RefuseGoneObject();
  if constexpr (!std::is_void_v<R>)
    return std::remove_cv_t<R>();
}

template <class C, class R, class... A>
struct Method
{
  template <R (C::*M)(A...)>
  static R Call(C* self, A... args)
  {
    if (IsGoneForScripts(self)) [[unlikely]]
      return Refused<R>();
    return HandOut<R>((self->*M)(std::forward<A>(args)...));
  }
  template <R (C::*M)(A...) const>
  static R CallConst(C* self, A... args)
  {
    if (IsGoneForScripts(self)) [[unlikely]]
      return Refused<R>();
    return HandOut<R>((self->*M)(std::forward<A>(args)...));
  }
};
template <class C, class... A>
struct Method<C, void, A...>
{
  template <void (C::*M)(A...)>
  static void Call(C* self, A... args)
  {
    if (IsGoneForScripts(self)) [[unlikely]]
      return Refused<void>();
    (self->*M)(std::forward<A>(args)...);
  }
  template <void (C::*M)(A...) const>
  static void CallConst(C* self, A... args)
  {
    if (IsGoneForScripts(self)) [[unlikely]]
      return Refused<void>();
    (self->*M)(std::forward<A>(args)...);
  }
};

template <auto M>
struct MethodOf;
template <class C, class R, class... A, R (C::*M)(A...)>
struct MethodOf<M>
{
  static constexpr auto kCall = &Method<C, R, A...>::template Call<M>;
};
template <class C, class R, class... A, R (C::*M)(A...) const>
struct MethodOf<M>
{
  static constexpr auto kCall = &Method<C, R, A...>::template CallConst<M>;
};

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
      F(self, std::forward<A>(args)...);
    else
      return HandOut<R>(F(self, std::forward<A>(args)...));
  }
};

// A global function: handles given out are counted, handles passed in let go.
template <auto F>
struct GlobalOf;
template <class R, class... A, R (*F)(A...)>
struct GlobalOf<F>
{
  static R Call(A... args)
  {
    if constexpr (std::is_void_v<R>)
    {
      F(args...);
      (LetGo(args), ...);
    }
    else
    {
      R result = HandOut<R>(F(args...));
      (LetGo(args), ...);
      return result;
    }
  }
};

// A method of a singleton, called as a global function on the instance its
// getter gives: the handle it returns is counted.
template <auto Getter, auto M>
struct SingletonOf;
template <auto Getter, class C, class R, class... A, R (C::*M)(A...)>
struct SingletonOf<Getter, M>
{
  static R Call(A... args) { return HandOut<R>((Getter()->*M)(std::forward<A>(args)...)); }
};
}  // namespace script_live_call

// A method of an engine object, refused through a handle to an object that
// has ended; a handle it returns is counted.
#define SCRIPT_METHOD(Class, Name) \
  asFUNCTION((script_live_call::MethodOf<&Class::Name>::kCall)), AngelScript::asCALL_CDECL_OBJFIRST
// The same for one of several overloads.
#define SCRIPT_METHODPR(Class, Name, Params, Ret)                                                   \
  asFUNCTION((script_live_call::MethodOf<static_cast<Ret(Class::*) Params>(&Class::Name)>::kCall)), \
      AngelScript::asCALL_CDECL_OBJFIRST
// A free function taking the object first, refused the same way.
#define SCRIPT_OBJFIRST(Function) \
  asFUNCTION((script_live_call::ObjFirstOf<&Function>::Call)), AngelScript::asCALL_CDECL_OBJFIRST
// A global function whose handles (given out, passed in) are counted.
#define SCRIPT_GLOBAL(Function) asFUNCTION((script_live_call::GlobalOf<&Function>::Call)), AngelScript::asCALL_CDECL
// The same for one of several overloads.
#define SCRIPT_GLOBALPR(Function, Params, Ret) \
  asFUNCTION((script_live_call::GlobalOf<static_cast<Ret(*) Params>(&Function)>::Call)), AngelScript::asCALL_CDECL
// A singleton's method as a global function, whose handle given out is counted.
#define SCRIPT_SINGLETON(Getter, Class, Name) \
  asFUNCTION((script_live_call::SingletonOf<&Getter, &Class::Name>::Call)), AngelScript::asCALL_CDECL
