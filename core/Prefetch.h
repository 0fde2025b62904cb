#pragma once

#include <cstddef>
#include <cstdint>

// Cache hints for walks over objects that lie apart on the heap. Neither ever
// faults, whatever the address.
//
// The hint is an asm statement the optimiser must keep: GCC counts a bare
// __builtin_prefetch as free of effects, so a helper made only of them, when
// not inlined, is taken for a function without effects and its calls are
// dropped.
inline void PrefetchLine(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
  __builtin_prefetch(p);
#endif
}

// Every 64-byte line that the `bytes` from p on touch: heap blocks start on
// 16 bytes, not on a line.
inline void PrefetchLines(const void* p, size_t bytes)
{
  const auto first = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{63};
  const auto end = reinterpret_cast<std::uintptr_t>(p) + bytes;
  for (std::uintptr_t line = first; line < end; line += 64)
    PrefetchLine(reinterpret_cast<const void*>(line));
}
