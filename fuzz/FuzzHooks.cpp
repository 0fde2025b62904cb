// Linked into every fuzz target: the engine's hooks are installed once, as
// start-up installs them, so each reader runs with the layers it reaches in
// the game (the engine's log, the asset manager's render assets, ...).
#include "core/startup/EngineHooks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  InstallEngineHooks();
  return 0;
}
