#pragma once
// A scratch folder private to this test process. ctest runs the tests of one
// program in parallel processes, so fixture files written under a shared name
// would be truncated by one test while another reads them.
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::string TestScratchDir()
{
  static const std::string dir = [] {
    std::filesystem::path p = std::filesystem::path(BRIVEL_BINARY_DIR) / "scratch" / ("p" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return dir;
}
