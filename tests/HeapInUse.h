// The heap in use, for tests and benchmarks that measure what a piece of work
// keeps.
#pragma once

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIVEL_HEAP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRIVEL_HEAP_ASAN 1
#endif
#ifdef BRIVEL_HEAP_ASAN
#include <sanitizer/allocator_interface.h>
#endif

// Bytes handed out and not yet given back (the sanitizer's allocator replaces
// malloc's when it runs, so it is asked instead).
inline double HeapInUse()
{
#ifdef BRIVEL_HEAP_ASAN
  return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
#endif
}
