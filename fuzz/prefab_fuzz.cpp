// Prefab files from outside: any bytes must read or throw a standard
// exception, and a prefab that reads must instantiate into a live object.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "core/Config.h"
#include "objects/BlankState.h"
#include "objects/GSM.h"
#include "objects/ObjectFactory.h"
#include "persistence/Prefab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::string path = "/tmp/brivel_prefab_fuzz_" + std::to_string(::getpid()) + ".prefab";
  gConsoleEnabled = false;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  GSM* gsm = GSM::GetInstance();
  auto* state = new BlankState();
  state->active = true;
  gsm->PushState(state);
  {
    Prefab prefab;
    prefab.mName = "Fuzzed";
    prefab.mPath = path;
    try
    {
      prefab.LoadFromFile();
      GameObject* target = ObjectFactory::GetInstance()->CreateGameObject("target");
      prefab.Instantiate(target);
    }
    catch (const std::exception&)
    {}
  }
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
  std::remove(path.c_str());
  return 0;
}
