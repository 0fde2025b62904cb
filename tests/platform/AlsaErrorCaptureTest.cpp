// ALSA's error lines around the opening of the sound device: kept quiet where
// the engine says what happened itself, printed as ALSA prints them otherwise.
// The device opened is one no machine has, so the open fails with a sound card
// or without one.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "TextCount.h"
#include "platform/fmod/AlsaErrorCapture.h"
#include "platform/fmod/AudioBackend.h"

namespace
{
using brivel::fmod::AlsaErrorCapture;

constexpr const char* kNoSuchDevice = "brivel_no_such_device";

// ALSA's library, loaded as SDL's ALSA driver loads it, and a call that makes
// it report an error.
class AlsaLibrary : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mLibrary = dlopen("libasound.so.2", RTLD_NOW);
    if (!mLibrary)
      GTEST_SKIP() << "no ALSA library here";
    mOpen = reinterpret_cast<OpenPcm>(dlsym(mLibrary, "snd_pcm_open"));
    ASSERT_NE(mOpen, nullptr);
  }
  void TearDown() override
  {
    if (mLibrary)
      dlclose(mLibrary);
  }
  // Opens a device no machine has: ALSA reports that it does not know it.
  void OpenMissingDevice()
  {
    void* pcm = nullptr;
    EXPECT_LT(mOpen(&pcm, kNoSuchDevice, 0, 0), 0);
  }

  using OpenPcm = int (*)(void**, const char*, int, int);
  void* mLibrary = nullptr;
  OpenPcm mOpen = nullptr;
};

TEST_F(AlsaLibrary, CaptureKeepsTheLinesAndPrintsThemUnlessDiscarded)
{
  // Without a capture ALSA prints, with it the lines are kept; a capture
  // discarded prints nothing, one that is not prints them at its end.
  testing::internal::CaptureStderr();
  OpenMissingDevice();
  const std::string alone = testing::internal::GetCapturedStderr();
  ASSERT_GE(CountOf(alone, "ALSA lib "), 1) << alone;
  ASSERT_GE(CountOf(alone, kNoSuchDevice), 1) << alone;

  for (bool discard : {true, false})
  {
    SCOPED_TRACE(discard ? "discarded" : "kept");
    testing::internal::CaptureStderr();
    std::string inside;
    {
      AlsaErrorCapture capture;
      EXPECT_TRUE(capture.Active());
      OpenMissingDevice();
      ASSERT_FALSE(capture.Lines().empty());
      EXPECT_EQ(capture.Lines().front().rfind("ALSA lib ", 0), 0u) << capture.Lines().front();
      if (discard)
        capture.Discard();
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(printed, "ALSA lib "), discard ? 0 : CountOf(alone, "ALSA lib ")) << printed;
    if (!discard)
    {
      EXPECT_EQ(printed, alone);
    }
  }

  // ALSA's own handler is back.
  testing::internal::CaptureStderr();
  OpenMissingDevice();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), alone);
}

// The game's sound layer on ALSA with a device that cannot be opened: it says
// it runs silent, and ALSA's lines do not come before that.
TEST_F(AlsaLibrary, AFailedOpenSaysRunningSilentWithoutAlsaLines)
{
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", kNoSuchDevice, 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || std::string(SDL_GetCurrentAudioDriver()) != "alsa")
  {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unsetenv("AUDIODEV");
    unsetenv("SDL_AUDIODRIVER");
    GTEST_SKIP() << "SDL has no ALSA driver here";
  }
  testing::internal::CaptureStderr();
  {
    std::unique_ptr<brivel::fmod::AudioBackend> backend = brivel::fmod::MakeMixerBackend();
    EXPECT_TRUE(backend->Open(8));
    backend->Close();
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  unsetenv("AUDIODEV");
  unsetenv("SDL_AUDIODRIVER");
  // No log hook in this program: the layer's report goes to standard error.
  EXPECT_EQ(CountOf(printed, "running silent"), 1) << printed;
  EXPECT_EQ(CountOf(printed, "ALSA lib "), 0) << printed;
}
}  // namespace
