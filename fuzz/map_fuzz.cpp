// Map files from outside: any bytes must load or fail with a log line, leave
// a state on top of the stack, and free everything when the stack is cleared.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/Config.h"
#include "objects/BlankState.h"
#include "objects/GSM.h"
#include "persistence/StateSerializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::string path = "/tmp/brivel_map_fuzz_" + std::to_string(::getpid()) + ".xml";
  gConsoleEnabled = false;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  GSM* gsm = GSM::GetInstance();
  gsm->PushState(new BlankState());
  StateSerializer().LoadState(true, path);
  if (gsm->mStates.empty())
    __builtin_trap();  // the frame always needs a state
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
  std::remove(path.c_str());
  return 0;
}
