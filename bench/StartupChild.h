#pragma once
// Start-up is timed in a fresh process of this program: the parent starts
// "brivel_bench --startup-child=NAME", and the child runs the start-up
// registered under NAME and reports once its first frame is on screen. The
// time from spawning to that report is the figure.

#include <benchmark/benchmark.h>

namespace startup
{

// A start-up path: returns true once its first frame was presented and
// finished.
using ChildMain = bool (*)();

// Registers a start-up path under a name (at static initialisation).
bool RegisterChild(const char* name, ChildMain run);

// In the child: runs the named path, reports success to the parent, and
// returns the process's exit code.
int RunChild(const char* name);

// In the parent: one timed start of the named path per iteration (manual
// time); an error is reported on the state when a child fails.
void TimeChild(benchmark::State& state, const char* name);

}  // namespace startup
