#pragma once
// A silent backend that records what the layer asks of it, for tests.
#include "platform/fmod/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brivel::fmod
{

struct RecordedCall
{
  // "open", "close", "load", "stream", "free", "start", "loops", "pause", "resume", "volume", "halt"
  std::string op;
  int voice = -1;
  float value = 0.0f;   // volume, or the loop count of "start" and "loops"
  bool paused = false;  // of "start"
  std::string path;     // file of "load"/"stream"/"free", or of the sound a "start" plays
};

// Shared between the test and the backends the systems own.
struct Recording
{
  std::vector<RecordedCall> calls;
  std::map<int, bool> sounding;  // voice -> started and not ended
  int drivers = 1;
  bool openFails = false;

  std::vector<RecordedCall> Ops(const std::string& op) const;
  // Names of the recorded ops in order, e.g. "start loops volume resume".
  std::string Sequence() const;
  void Clear() { calls.clear(); }
  // The sound on a voice ends by itself, as a one-shot does.
  void Finish(int voice) { sounding[voice] = false; }
};

class RecordingBackend : public AudioBackend
{
public:
  explicit RecordingBackend(std::shared_ptr<Recording> recording) : mRec(std::move(recording)) {}
  int DriverCount() override { return mRec->drivers; }
  const char* DriverName(int id) override;
  bool Open(int voices) override;
  void Close() override;
  // Null when the file cannot be opened, as a missing file gives.
  void* LoadSound(const void* data, std::size_t size, const char* name) override;
  // Takes the descriptor and closes it; null when it is none.
  void* OpenStream(int fd, std::size_t size, const char* name) override;
  void FreeSound(void* sound) override;
  void Start(int voice, void* sound, int loops, bool paused) override;
  void SetLoopCount(int voice, int loops) override;
  void SetPaused(int voice, bool paused) override;
  void SetVolume(int voice, float volume) override;
  void Halt(int voice) override;
  bool IsPlaying(int voice) override;

  // Installs a factory whose backends all record into one Recording.
  static std::shared_ptr<Recording> Install();

private:
  void Add(RecordedCall call) { mRec->calls.push_back(std::move(call)); }
  std::shared_ptr<Recording> mRec;
};

}  // namespace brivel::fmod
