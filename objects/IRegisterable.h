#pragma once

#include <cstdint>

// Base of every script-visible engine class. `as_ref_count` only starts at 1
// and the script bindings keep it there: the engine alone decides when its
// objects end. What scripts hold is counted apart, in `as_script_handles`
// (see ScriptHandles), so that an object scripts still hold when it ends
// leaves behind storage that says so instead of freed memory.
class IRegisterable
{
public:
  IRegisterable() = default;
  // A copy is a new object: no script holds it yet.
  IRegisterable(const IRegisterable& other) : as_ref_count(other.as_ref_count) {}
  IRegisterable& operator=(const IRegisterable& other)
  {
    as_ref_count = other.as_ref_count;
    return *this;
  }
  virtual ~IRegisterable() = default;

  int as_ref_count = 1;
  // Script handles to this object, with two flags in the high bits
  // (ScriptHandles). It fills what was padding: no engine object grows.
  std::uint32_t as_script_handles = 0;
};
