#pragma once
// The narrow interface the FMOD-shaped layer plays through. A voice is one of
// the output's channels (0..voices-1); sounds are opaque decoded samples. The
// layer forwards each channel call as it comes, so a backend sees the same
// sequence the engine made.
#include <cstddef>
#include <functional>
#include <memory>

namespace brivel::fmod
{

class AudioBackend
{
public:
  virtual ~AudioBackend() = default;
  // Number of output drivers; 0 when the sound system cannot start at all.
  virtual int DriverCount() = 0;
  virtual const char* DriverName(int id) = 0;
  // Opens the output with that many voices; false when not even a silent
  // output could be had.
  virtual bool Open(int voices) = 0;
  virtual void Close() = 0;
  // The sound in `size` bytes of a file, decoded; null when it cannot be.
  // `name`, when given, is the file the bytes came from, for the log.
  virtual void* LoadSound(const void* data, std::size_t size, const char* name) = 0;
  // A sound read from the file open on `fd` while it plays (the first `size`
  // bytes of it), never held whole; the backend owns the descriptor from the
  // call on and closes it, also when it returns null.
  virtual void* OpenStream(int fd, std::size_t size, const char* name) = 0;
  // Frees a sound of LoadSound or OpenStream.
  virtual void FreeSound(void* sound) = 0;
  // A new play on the voice, replacing what it played. loops: -1 forever,
  // n plays n + 1 times. A paused start makes no sound until resumed.
  virtual void Start(int voice, void* sound, int loops, bool paused) = 0;
  virtual void SetLoopCount(int voice, int loops) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  virtual void SetVolume(int voice, float volume) = 0;  // 0..1
  virtual void Halt(int voice) = 0;
  // Started (paused or not) and not yet ended.
  virtual bool IsPlaying(int voice) = 0;
};

// Backend factory used by FMOD_System_Create; the system owns what it returns.
// An empty factory restores SDL2_mixer.
using BackendFactory = std::function<std::unique_ptr<AudioBackend>()>;
void SetBackendFactory(BackendFactory factory);

std::unique_ptr<AudioBackend> MakeMixerBackend();

}  // namespace brivel::fmod
