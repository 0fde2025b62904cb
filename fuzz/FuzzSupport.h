#pragma once
// Helpers shared by the fuzz targets: a per-process scratch file for readers
// that take a path, and a log that stays quiet and small over long runs.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "core/Config.h"
#include "core/Log.h"

namespace fuzz
{

// Writes the input to /tmp/brivel_fuzz_<pid><suffix> and returns the path.
inline std::string WriteScratch(const uint8_t* data, size_t size, const std::string& suffix)
{
  std::string path = "/tmp/brivel_fuzz_" + std::to_string(getpid()) + suffix;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

// Forgets the history each input, so memory stays flat however long the run.
inline void QuietLog()
{
  gConsoleEnabled = false;
  ResetLogForTests();
}

}  // namespace fuzz
