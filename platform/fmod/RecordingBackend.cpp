/*
 * A silent test backend: each backend call appends a RecordedCall to a Recording shared with the
 * test, and Ops and Sequence let the test filter or list those calls in order. A loaded sound is a
 * heap string holding its label. Start copies that label into its record, and FreeSound records it
 * and deletes the string. Start marks a voice in the sounding map and Halt clears it, which is
 * what IsPlaying reads. Install sets a factory so every backend it makes writes into the one
 * Recording it returns.
 */
#include "platform/fmod/RecordingBackend.h"

#include <unistd.h>

#include <string>

namespace brivel::fmod
{

std::vector<RecordedCall> Recording::Ops(const std::string& op) const
{
  std::vector<RecordedCall> out;
  for (const RecordedCall& call : calls)
  {
    if (call.op == op)
      out.push_back(call);
  }
  return out;
}

std::string Recording::Sequence() const
{
  std::string out;
  for (const RecordedCall& call : calls)
  {
    if (!out.empty())
      out += ' ';
    out += call.op;
  }
  return out;
}

const char* RecordingBackend::DriverName(int) { return "Recording"; }

bool RecordingBackend::Open(int voices)
{
  // The voice count is kept in value as a float, and the call is recorded even when openFails
  // makes Open report failure.
  Add({"open", -1, static_cast<float>(voices), false, ""});
  return !mRec->openFails;
}

void RecordingBackend::Close() { Add({"close", -1, 0.0f, false, ""}); }

void* RecordingBackend::LoadSound(const void* data, std::size_t size, const char* name)
{
  // Without a name the label shows the size, e.g. 512 bytes gives "(512 bytes)".
  const std::string label = name ? std::string(name) : "(" + std::to_string(size) + " bytes)";
  Add({"load", -1, 0.0f, false, label});
  // The load is recorded before this check, so a failed load still shows in the sequence.
  if (!data || size == 0)
    return nullptr;
  return new std::string(label);
}

void* RecordingBackend::OpenStream(int fd, std::size_t size, const char* name)
{
  const std::string label = name ? std::string(name) : "(" + std::to_string(size) + " bytes)";
  Add({"stream", -1, 0.0f, false, label});
  if (fd < 0)
    return nullptr;
  ::close(fd);
  return new std::string(label);
}

// Expects a handle returned by LoadSound or OpenStream, since it is read as a string and deleted.
void RecordingBackend::FreeSound(void* sound)
{
  auto* path = static_cast<std::string*>(sound);
  Add({"free", -1, 0.0f, false, *path});
  delete path;
}

void RecordingBackend::Start(int voice, void* sound, int loops, bool paused)
{
  Add({"start", voice, static_cast<float>(loops), paused, *static_cast<std::string*>(sound)});
  mRec->sounding[voice] = true;
}

void RecordingBackend::SetLoopCount(int voice, int loops)
{
  Add({"loops", voice, static_cast<float>(loops), false, ""});
}

void RecordingBackend::SetPaused(int voice, bool paused) { Add({paused ? "pause" : "resume", voice, 0.0f, false, ""}); }

void RecordingBackend::SetVolume(int voice, float volume) { Add({"volume", voice, volume, false, ""}); }

void RecordingBackend::Halt(int voice)
{
  Add({"halt", voice, 0.0f, false, ""});
  mRec->sounding[voice] = false;
}

bool RecordingBackend::IsPlaying(int voice)
{
  auto it = mRec->sounding.find(voice);
  // A voice that was never started counts as not playing.
  return it != mRec->sounding.end() && it->second;
}

std::shared_ptr<Recording> RecordingBackend::Install()
{
  auto recording = std::make_shared<Recording>();
  // The lambda holds a shared_ptr, so the Recording outlives the test's copy for as long as the
  // factory exists.
  SetBackendFactory([recording] { return std::make_unique<RecordingBackend>(recording); });
  return recording;
}

}  // namespace brivel::fmod
