// Config.ini as the start-up reads it.
#include <cstdio>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string path = fuzz::WriteScratch(data, size, ".ini");
  ReadConfigFrom(path);
  ResetConfigToDefaults();
  fuzz::QuietLog();
  std::remove(path.c_str());
  return 0;
}
