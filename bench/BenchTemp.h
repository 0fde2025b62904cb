#pragma once
// The one folder this benchmark program writes to: brivel_bench_<pid> in the
// system's temporary folder, made on first use and shared with the children
// the program starts (through BRIVEL_BENCH_TMP), removed when the runs end.

#include <filesystem>

namespace benchtemp
{

// The folder, made if need be.
const std::filesystem::path& Folder();
// Removes the folder and all in it, if this process made it; the working
// folder moves out of it first.
void RemoveFolder();

}  // namespace benchtemp
