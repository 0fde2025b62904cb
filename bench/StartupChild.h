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
// Run after the report, so untimed: true when the first frame shows what it drew.
using ChildCheck = bool (*)();

// Registers a start-up path and its check under a name (at static initialisation).
bool RegisterChild(const char* name, ChildMain run, ChildCheck check);

// In the child: runs the named path, reports success to the parent, runs the
// check, and returns the process's exit code.
int RunChild(const char* name);

// In the parent: one timed start of the named path per iteration (manual
// time); the run fails when a child fails or its check does.
void TimeChild(benchmark::State& state, const char* name);

}  // namespace startup
