/*
 * Makes the benchmarks' scratch folder once per process, passes its path to child processes
 * through an environment variable, and removes it only in the process that made it.
 */
#include "bench/BenchTemp.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace benchtemp
{
namespace
{
constexpr const char kVariable[] = "BRIVEL_BENCH_TMP";
bool gMadeHere = false;
}  // namespace

const std::filesystem::path& Folder()
{
  static const std::filesystem::path folder = [] {
    // A child writes into its parent's folder.
    if (const char* inherited = std::getenv(kVariable); inherited != nullptr && *inherited != '\0')
      return std::filesystem::path(inherited);
    std::filesystem::path made =
        std::filesystem::temp_directory_path() / ("brivel_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    // Overwrites the variable so that children started later write into this folder.
    setenv(kVariable, made.c_str(), 1);
    gMadeHere = true;
    return made;
  }();
  return folder;
}

void RemoveFolder()
{
  if (!gMadeHere)
    return;
  // Each filesystem call below reports into error instead of throwing.
  std::error_code error;
  const std::filesystem::path& folder = Folder();
  const std::filesystem::path here = std::filesystem::current_path(error);
  // rfind at position 0 tests whether the working path starts with the folder's path, as a plain
  // string prefix.
  if (!error && here.string().rfind(folder.string(), 0) == 0)
    std::filesystem::current_path(folder.parent_path(), error);
  std::filesystem::remove_all(folder, error);
}

}  // namespace benchtemp
