// Sound files: as the engine loads one (read through the game-file check,
// decoded by the mixer from the bytes read, or streamed from the checked
// descriptor as a large one is) and released again.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/GameFile.h"
#include "platform/fmod/Fmod.h"

namespace
{
FMOD_SYSTEM* System()
{
  static FMOD_SYSTEM* system = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // silent unless told otherwise
    FMOD_SYSTEM* made = nullptr;
    if (FMOD_System_Create(&made) != FMOD_OK || FMOD_System_Init(made, 8, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
      return static_cast<FMOD_SYSTEM*>(nullptr);
    return made;  // kept for the whole run
  }();
  return system;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = fuzz::WriteScratch(data, size, ".ogg");
  std::string bytes, why;
  if (System() && GameFile::Read(path, bytes, why))
  {
    FMOD_CREATESOUNDEXINFO info;
    info.length = static_cast<unsigned int>(bytes.size());
    info.name = path.c_str();
    FMOD_SOUND* sound = nullptr;
    if (FMOD_System_CreateSound(System(), bytes.data(), FMOD_LOOP_NORMAL | FMOD_2D | FMOD_OPENMEMORY, &info, &sound) ==
        FMOD_OK)
      FMOD_Sound_Release(sound);
  }
  // The stream reads the file itself; it is opened and its header read here.
  std::string problem;
  const int fd = System() ? GameFile::OpenRegular(path, problem) : -1;
  if (fd >= 0)
  {
    FMOD_CREATESOUNDEXINFO info;
    info.name = path.c_str();
    info.fileDescriptor = fd;  // taken by the call
    FMOD_SOUND* sound = nullptr;
    if (FMOD_System_CreateSound(System(), path.c_str(), FMOD_LOOP_NORMAL | FMOD_2D | FMOD_CREATESTREAM, &info,
                                &sound) == FMOD_OK)
      FMOD_Sound_Release(sound);
  }
  std::remove(path.c_str());
  fuzz::QuietLog();
  return 0;
}
