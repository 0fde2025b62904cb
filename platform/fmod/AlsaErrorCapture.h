#pragma once
// ALSA's library prints its errors to standard error through one handler for
// the whole process. While an AlsaErrorCapture lives, those lines are kept
// instead; when it ends, ALSA's own handler is back and the lines kept are
// printed as ALSA would have printed them, unless Discard was called because
// the caller reports what happened itself. Without ALSA's library in the
// process (another sound driver, or none), nothing changes. ALSA is reached
// through the loader, so the engine does not link it.

#include <string>
#include <vector>

namespace brivel::fmod
{

class AlsaErrorCapture
{
public:
  AlsaErrorCapture();
  ~AlsaErrorCapture();
  AlsaErrorCapture(const AlsaErrorCapture&) = delete;
  AlsaErrorCapture& operator=(const AlsaErrorCapture&) = delete;

  // The caller tells the user what went wrong: the lines are not printed.
  void Discard() { mDiscarded = true; }
  // The lines kept so far, each as ALSA prints it, without the line break.
  std::vector<std::string> Lines() const;
  // False when ALSA's library is not in the process.
  bool Active() const { return mLibrary != nullptr; }

private:
  void* mLibrary = nullptr;
  bool mDiscarded = false;
};

}  // namespace brivel::fmod
