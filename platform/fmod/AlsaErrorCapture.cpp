#include "platform/fmod/AlsaErrorCapture.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace brivel::fmod
{
namespace
{
// ALSA's snd_lib_error_handler_t and the two functions used.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetHandler = int (*)(ErrorHandler handler);
using ErrorText = const char* (*)(int err);

// One handler for the process, so one store: the sound thread may report
// while the main thread reads.
std::mutex sMutex;
std::vector<std::string> sLines;
ErrorText sErrorText = nullptr;

// The line ALSA's default handler prints: "ALSA lib file:line:(function) text[: error]".
void Keep(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
  va_end(args);
  std::string kept = std::string("ALSA lib ") + (file ? file : "") + ":" + std::to_string(line) + ":(" +
                     (function ? function : "") + ") " + text;
  if (err != 0 && sErrorText)
    kept += std::string(": ") + sErrorText(err);
  std::lock_guard<std::mutex> lock(sMutex);
  sLines.push_back(std::move(kept));
}

SetHandler HandlerSetter(void* library)
{
  return library ? reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")) : nullptr;
}
}  // namespace

AlsaErrorCapture::AlsaErrorCapture()
{
  // Only a library already loaded (by SDL's ALSA driver): loading it here
  // would start ALSA in a process that does not use it.
  mLibrary = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  SetHandler set = HandlerSetter(mLibrary);
  if (!set)
  {
    if (mLibrary)
      dlclose(mLibrary);
    mLibrary = nullptr;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(sMutex);
    sLines.clear();
    sErrorText = reinterpret_cast<ErrorText>(dlsym(mLibrary, "snd_strerror"));
  }
  set(&Keep);
}

AlsaErrorCapture::~AlsaErrorCapture()
{
  if (!mLibrary)
    return;
  HandlerSetter(mLibrary)(nullptr);  // ALSA's own handler again
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(sMutex);
    lines.swap(sLines);
  }
  if (!mDiscarded)
    for (const std::string& line : lines)
      std::fprintf(stderr, "%s\n", line.c_str());
  dlclose(mLibrary);
}

std::vector<std::string> AlsaErrorCapture::Lines() const
{
  std::lock_guard<std::mutex> lock(sMutex);
  return sLines;
}

}  // namespace brivel::fmod
