#pragma once
// Counts this thread's heap allocations, for the benchmarks' allocation
// counters. The replacement of operator new serves the whole benchmark
// program; like the library's own it takes its memory from malloc, so every
// benchmark pays one increment more.

namespace benchalloc
{

// Allocations made by this thread so far.
long Count();

}  // namespace benchalloc
