#pragma once
// The IRegisterable part of an object a script handle points to.

#include <type_traits>

#include "objects/IRegisterable.h"
#include "objects/ScriptHandles.h"

// Types whose storage outlives them while scripts hold it declare
// kKeptForScripts. Their IRegisterable part opens the storage, and is found
// without a cast through the class, which an object that has ended no
// longer is.
template <class T>
inline constexpr bool kKeptForScripts = requires
{
  T::kKeptForScripts;
};

template <class T>
auto* ScriptHeader(T* object)
{
  using Header = std::conditional_t<std::is_const_v<T>, const IRegisterable, IRegisterable>;
  if constexpr (kKeptForScripts<std::remove_cv_t<T>>)
    return reinterpret_cast<Header*>(object);
  else
    return static_cast<Header*>(object);
}

// True when the object a handle points to has ended (always false for the
// types that are never kept).
template <class T>
bool IsGoneForScripts(T* object)
{
  if constexpr (kKeptForScripts<std::remove_cv_t<T>>)
    return ScriptHandles::IsGone(ScriptHeader(object));
  else
    return false;
}
