// SDL2_mixer backend: every sound is decoded whole into a chunk and played on
// one of the mixer's channels. Without a sound device it falls back to SDL's
// dummy driver so the game runs silent.
#include "platform/fmod/AudioBackend.h"

#include "platform/PlatformLog.h"
#include "platform/fmod/AlsaErrorCapture.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace brivel::fmod
{
namespace
{

struct Voice
{
  Mix_Chunk* chunk = nullptr;
  int loops = 0;
  int volume = MIX_MAX_VOLUME;
  bool started = false;  // handed to the mixer (a paused start waits)
  bool paused = false;
};

std::uint32_t ReadLE32(const unsigned char* p)
{
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void WriteLE32(unsigned char* p, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The WAV reader allocates what a chunk's length says before it reads the
// chunk, so a 100-byte file claiming 4 GB of samples would take 4 GB. Each
// length (the file's own included) is cut to the bytes that are there, which
// also keeps a file cut short playable, as the reader allows.
void FitWaveChunks(std::vector<unsigned char>& wav)
{
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
    return;
  if (ReadLE32(wav.data() + 4) > wav.size() - 8)
    WriteLE32(wav.data() + 4, static_cast<std::uint32_t>(wav.size() - 8));
  std::size_t at = 12;
  while (at + 8 <= wav.size())
  {
    const std::size_t room = wav.size() - at - 8;
    std::uint32_t length = ReadLE32(wav.data() + at + 4);
    if (length > room)
    {
      length = static_cast<std::uint32_t>(room);
      WriteLE32(wav.data() + at + 4, length);
    }
    at += 8 + static_cast<std::size_t>(length) + (length & 1);  // chunks are padded to even lengths
  }
}

class MixerBackend : public AudioBackend
{
public:
  ~MixerBackend() override { Close(); }

  int DriverCount() override
  {
    if (!StartAudio())
      return 0;
    int devices = SDL_GetNumAudioDevices(0);
    return devices > 0 ? devices : 1;  // the default (or dummy) output
  }

  const char* DriverName(int id) override
  {
    const char* name = StartAudio() ? SDL_GetAudioDeviceName(id, 0) : nullptr;
    if (name)
      return name;
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
  }

  bool Open(int voices) override
  {
    if (mOpen)
      return true;
    if (!StartAudio())
      return false;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    AlsaErrorCapture alsa;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
    {
      // This line says what happened; ALSA's own lines on the failed open
      // (no card, no such device) would only come before it as noise.
      alsa.Discard();
      PlatformLog(2, std::string("Sound device could not be opened (") + Mix_GetError() + "), running silent");
      if (!SwitchToDummy() || Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
      {
        PlatformLog(3, std::string("No sound output available: ") + Mix_GetError());
        return false;
      }
    }
    mVoices.assign(static_cast<size_t>(voices), Voice());
    Mix_AllocateChannels(voices);
    mOpen = true;
    return true;
  }

  void Close() override
  {
    if (!mOpen)
      return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    mVoices.clear();
    mOpen = false;
  }

  void* LoadSound(const void* data, std::size_t size, const char* name) override
  {
    if (!mOpen || !data || size == 0 || size > static_cast<std::size_t>(INT32_MAX))
      return nullptr;
    // The decoder reads the bytes it is given and nothing else: the chunk
    // holds its own samples, so the bytes may go once it returns.
    // Closed here: some of the mixer's failure paths do not close a stream
    // they were told to.
    std::vector<unsigned char> copy;
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
    {
      copy.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
      FitWaveChunks(copy);
      data = copy.data();
    }
    SDL_RWops* bytes = SDL_RWFromConstMem(data, static_cast<int>(size));
    Mix_Chunk* chunk = bytes ? Mix_LoadWAV_RW(bytes, 0) : nullptr;
    if (bytes)
      SDL_RWclose(bytes);
    if (!chunk && name)
      PlatformLog(3, std::string("Could not decode sound ") + name + ": " + Mix_GetError());
    return chunk;
  }

  void FreeSound(void* sound) override
  {
    auto* chunk = static_cast<Mix_Chunk*>(sound);
    // The mixer must not be reading a chunk while it is freed.
    for (size_t i = 0; i < mVoices.size(); ++i)
    {
      if (mVoices[i].chunk == chunk)
        Halt(static_cast<int>(i));
    }
    Mix_FreeChunk(chunk);
  }

  void Start(int voice, void* sound, int loops, bool paused) override
  {
    Voice* v = Find(voice);
    if (!v)
      return;
    Mix_HaltChannel(voice);
    *v = Voice();
    v->chunk = static_cast<Mix_Chunk*>(sound);
    v->loops = loops;
    v->paused = paused;
    if (!paused)
      Begin(voice, *v);
  }

  void SetLoopCount(int voice, int loops) override
  {
    // The mixer fixes the count when playing starts; later changes are kept
    // for a play that has not begun.
    if (Voice* v = Find(voice))
      v->loops = loops;
  }

  void SetPaused(int voice, bool paused) override
  {
    Voice* v = Find(voice);
    if (!v || !v->chunk)
      return;
    v->paused = paused;
    if (!v->started)
    {
      if (!paused)
        Begin(voice, *v);
    }
    else if (paused)
    {
      Mix_Pause(voice);
    }
    else
    {
      Mix_Resume(voice);
    }
  }

  void SetVolume(int voice, float volume) override
  {
    Voice* v = Find(voice);
    if (!v)
      return;
    v->volume = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
    Mix_Volume(voice, v->volume);
  }

  void Halt(int voice) override
  {
    Voice* v = Find(voice);
    if (!v)
      return;
    Mix_HaltChannel(voice);
    *v = Voice();
  }

  bool IsPlaying(int voice) override
  {
    Voice* v = Find(voice);
    if (!v || !v->chunk)
      return false;
    return !v->started || Mix_Playing(voice) != 0;
  }

private:
  Voice* Find(int voice)
  {
    if (!mOpen || voice < 0 || voice >= static_cast<int>(mVoices.size()))
      return nullptr;
    return &mVoices[static_cast<size_t>(voice)];
  }

  static void Begin(int voice, Voice& v)
  {
    Mix_Volume(voice, v.volume);
    Mix_PlayChannel(voice, v.chunk, v.loops);
    v.started = true;
  }

  static bool StartAudio()
  {
    if (SDL_WasInit(SDL_INIT_AUDIO))
      return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
      return true;
    PlatformLog(2, std::string("Sound system could not start (") + SDL_GetError() + "), trying the silent driver");
    return SwitchToDummy();
  }

  static bool SwitchToDummy()
  {
    if (SDL_WasInit(SDL_INIT_AUDIO))
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Override: a driver named in the environment must not win over the fallback.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }

  std::vector<Voice> mVoices;
  bool mOpen = false;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeMixerBackend() { return std::make_unique<MixerBackend>(); }

}  // namespace brivel::fmod
