// Config.ini as the start-up reads it.
#include <cstdio>
#include <ostream>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string path = fuzz::WriteScratch(data, size, ".ini");
  static std::ostream quiet(nullptr);  // the problems told go nowhere
  ReadConfigFrom(path, quiet);
  ResetConfigToDefaults();
  fuzz::QuietLog();
  std::remove(path.c_str());
  return 0;
}
