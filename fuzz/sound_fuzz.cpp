// Sound files: as the engine loads one (read through the game-file check,
// decoded by the mixer from the bytes read, or streamed from the checked
// descriptor as a large one is) and released again.
//
// A FLAC is mostly frames, each under its own check sums: a changed byte
// breaks its frame, so byte mutations rarely reach the frames after the
// first as frames. Half the mutations of an input that holds frames move
// whole frames instead (drop, copy, swap, bytes put between them), and a
// cross-over splices whole frames of another input into it, such as the
// mono seeds' frames into a stereo file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/GameFile.h"
#include "platform/fmod/FlacFrames.h"
#include "platform/fmod/Fmod.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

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

// Where the frame headers of the bytes stand, and their end as the last.
std::vector<size_t> FrameBounds(const uint8_t* data, size_t size)
{
  std::vector<size_t> bounds;
  for (const uint8_t* p = data; size > 0 && (p = static_cast<const uint8_t*>(std::memchr(p, 0xff, size - (p - data))));
       ++p)
    if (brivel::fmod::FlacFrames::HeaderChannels(p, size - (p - data)) != 0)
      bounds.push_back(static_cast<size_t>(p - data));
  bounds.push_back(size);
  return bounds;
}

// The `k`th frame of the bytes whose frame bounds are `bounds`.
std::string Frame(const uint8_t* data, const std::vector<size_t>& bounds, size_t k)
{
  return std::string(reinterpret_cast<const char*>(data) + bounds[k], bounds[k + 1] - bounds[k]);
}
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
  std::minstd_rand random(seed);
  const std::vector<size_t> bounds = FrameBounds(data, size);
  const size_t frames = bounds.size() - 1;
  if (frames < 2 || random() % 2 == 0)
    return LLVMFuzzerMutate(data, size, maxSize);
  const size_t k = random() % frames, j = random() % frames;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string frame = Frame(data, bounds, k);
  switch (random() % 4)
  {
    case 0:  // drop one
      bytes.erase(bounds[k], frame.size());
      break;
    case 1:  // copy one before another
      bytes.insert(bounds[j], frame);
      break;
    case 2:  // a few bytes between two
      bytes.insert(bounds[j], std::string(1 + random() % 3, static_cast<char>(random())));
      break;
    default:  // swap two
    {
      const size_t first = std::min(k, j), second = std::max(k, j);
      if (first != second)
        bytes = bytes.substr(0, bounds[first]) + Frame(data, bounds, second) +
                bytes.substr(bounds[first + 1], bounds[second] - bounds[first + 1]) + Frame(data, bounds, first) +
                bytes.substr(bounds[second + 1]);
    }
  }
  if (bytes.size() > maxSize)
    return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, bytes.data(), bytes.size());
  return bytes.size();
}

// The first input with frames of the second put in before one of its own
// (or anywhere, when it has none).
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* first, size_t firstSize, const uint8_t* second,
                                            size_t secondSize, uint8_t* out, size_t maxOutSize, unsigned int seed)
{
  std::minstd_rand random(seed);
  const std::vector<size_t> into = FrameBounds(first, firstSize), from = FrameBounds(second, secondSize);
  const size_t at = into.size() > 1 ? into[random() % (into.size() - 1)] : random() % (firstSize + 1);
  // Whole frames of the second when it has them, any bytes of it when not.
  size_t begin = random() % (secondSize + 1);
  size_t end = begin + random() % (secondSize - begin + 1);
  if (from.size() > 1)
  {
    const size_t b = random() % (from.size() - 1);
    begin = from[b];
    end = from[b + 1 + random() % (from.size() - 1 - b)];
  }
  std::string bytes = std::string(reinterpret_cast<const char*>(first), at) +
                      std::string(reinterpret_cast<const char*>(second) + begin, end - begin) +
                      std::string(reinterpret_cast<const char*>(first) + at, firstSize - at);
  bytes.resize(std::min(bytes.size(), maxOutSize));
  std::memcpy(out, bytes.data(), bytes.size());
  return bytes.size();
}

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
