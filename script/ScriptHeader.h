#pragma once
// The IRegisterable part of an object a script handle points to.

#include <type_traits>

#include "core/IRegisterable.h"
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

// Parts (ScriptHandles) are held through their whole.
template <class T>
inline constexpr bool kScriptPart = requires
{
  T::kScriptPart;
};

template <class T>
auto* ScriptHeader(T* object)
{
  using Header = std::conditional_t<std::is_const_v<T>, const IRegisterable, IRegisterable>;
  if constexpr (kScriptPart<std::remove_cv_t<T>>)
    return static_cast<Header*>(ScriptHandles::WholeOf(object));
  else if constexpr (std::is_same_v<std::remove_cv_t<T>, IRegisterable>)
    return ScriptHandles::ResolvePart(object);  // a part cast up still counts on its whole
  else if constexpr (kKeptForScripts<std::remove_cv_t<T>>)
    return reinterpret_cast<Header*>(object);
  else
    return static_cast<Header*>(object);
}

// True when the object a handle points to has ended, or the whole a part
// belongs to (always false for the types that are never kept).
template <class T>
bool IsGoneForScripts(T* object)
{
  if constexpr (kKeptForScripts<std::remove_cv_t<T>> || kScriptPart<std::remove_cv_t<T>> ||
                std::is_same_v<std::remove_cv_t<T>, IRegisterable>)
    return ScriptHandles::IsGone(ScriptHeader(object));
  else
    return false;
}
