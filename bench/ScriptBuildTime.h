#pragma once
// A module built straight through the script builder and the compiler, past
// the engine's section check, timed in the building thread's processor time
// (which other work on a busy machine disturbs less than the clock's): how
// the script benchmarks measure the compiler itself.

#include <string>

namespace scriptbuildtime
{

// Builds `text` as the one section of a module named `name`, then discards
// it; the seconds it took go to `seconds`. False when it did not build.
bool BuildPastTheCheck(const std::string& name, const std::string& text, double& seconds);

}  // namespace scriptbuildtime
