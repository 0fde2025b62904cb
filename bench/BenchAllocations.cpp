/*
 * Counts each thread's allocations by replacing global operator new, which bumps a thread-local
 * counter before taking memory from malloc; Count reads it.
 */
#include "bench/BenchAllocations.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long gAllocations = 0;
}  // namespace

long benchalloc::Count() { return gAllocations; }

void* operator new(std::size_t size)
{
  ++gAllocations;
  // A request for zero bytes asks malloc for one, so new still returns a usable pointer.
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
