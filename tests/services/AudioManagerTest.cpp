#include "core/Config.h"
#include "core/GameFile.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "objects/BlankState.h"
#include "objects/ComponentRegistry.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/fmod/Id3Tags.h"
#include "platform/fmod/RecordingBackend.h"
#include "platform/win32/Win32.h"
#include "services/AssetManager.h"
#include "tests/HeapInUse.h"
#include "tests/EndTestTags.h"
#include "tests/FlacTestFiles.h"
#include "tests/Id3TestTags.h"
#include "tests/TestScratch.h"
#include "tests/WaveFile.h"
#include "services/AudioExt.h"
#include "services/AudioManager.h"
#include "services/CSound.h"
#include "services/Sound.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "LogCapture.h"

namespace
{

using brivel::fmod::RecordedCall;
using brivel::fmod::Recording;
using brivel::fmod::RecordingBackend;

std::string SoundPath(const std::string& file) { return std::string(BRIVEL_SOURCE_DIR) + "/Assets/Sounds/" + file; }

// The audio singleton on a recording backend, one state on the stack and an
// object in it for the components.
class AudioFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gConsoleEnabled = true;
    ResetLogForTests();
    AssetManager::GetInstance()->ResetForTests();
    audio = AudioManager::GetInstance();
    audio->ResetForTests();
    rec = RecordingBackend::Install();
    audio->Init();
    savedStates = GSM::GetInstance()->mStates;
    GSM::GetInstance()->mStates = {&level};
    object.mState = &level;
    rec->Clear();
  }
  void TearDown() override
  {
    GSM::GetInstance()->mStates = savedStates;
    AssetManager::GetInstance()->ResetForTests();
    audio->ResetForTests();
    brivel::fmod::SetBackendFactory({});
    ResetLogForTests();
  }

  std::unique_ptr<CSound> MakeSound(const std::string& file)
  {
    auto sound = std::make_unique<CSound>();
    sound->SetDefaults();
    sound->Initialize();
    sound->gameObject = &object;
    sound->SetSound(SoundPath(file));
    return sound;
  }

  static FMOD_CHANNEL* ChannelOf(CSound& c) { return c.mSound.Get()->mChannel; }
  static float ChannelVolume(CSound& c)
  {
    float v = -1.0f;
    FMOD_Channel_GetVolume(ChannelOf(c), &v);
    return v;
  }
  static bool ChannelPaused(CSound& c)
  {
    FMOD_BOOL paused = 0;
    FMOD_Channel_GetPaused(ChannelOf(c), &paused);
    return paused != 0;
  }
  static bool ChannelLive(CSound& c)
  {
    FMOD_BOOL playing = 0;
    return FMOD_Channel_IsPlaying(ChannelOf(c), &playing) == FMOD_OK && playing;
  }
  float LastRecordedVolume() const
  {
    auto volumes = rec->Ops("volume");
    return volumes.empty() ? -1.0f : volumes.back().value;
  }

  AudioManager* audio = nullptr;
  std::shared_ptr<Recording> rec;
  std::vector<BaseState*> savedStates;
  BlankState level;
  GameObject object;
};

TEST_F(AudioFixture, InitOpensAHundredChannels)
{
  AudioManager own;
  own.Init();
  auto opens = rec->Ops("open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].value, 100.0f);
  EXPECT_EQ(own.mResult, FMOD_OK);
  EXPECT_GE(own.mVersion, 0x44413u);
  EXPECT_EQ(own.mNumDrivers, 1);
  EXPECT_EQ(own.mMusicVolume, 1.0f);
  EXPECT_FALSE(own.mSoundMuted);
}

TEST_F(AudioFixture, NoDriverOrNoOutputLeavesTheGameRunningSilent)
{
  rec->drivers = 0;
  AudioManager noDriver;
  ::testing::internal::CaptureStdout();
  noDriver.Init();
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("Error!  No Drivers provided !"), std::string::npos);
  EXPECT_TRUE(rec->Ops("open").empty());

  rec->drivers = 1;
  rec->openFails = true;
  AudioManager noOutput;
  noOutput.Init();
  EXPECT_EQ(noOutput.mResult, FMOD_ERR_OUTPUT_INIT);
  Sound* sound = noOutput.CreateSound(SoundPath("Jump.ogg"), 1.0f);
  EXPECT_EQ(sound->mFmodSound, nullptr);
  EXPECT_EQ(CountLogLines("Could not load sound"), 1);
  noOutput.RemoveSound(sound);
  delete sound;
}

TEST_F(AudioFixture, CreateAndRemoveSound)
{
  AudioManager& am = *audio;
  Sound* a = am.CreateSound(SoundPath("Jump.ogg"), 0.7f);
  Sound* b = am.CreateSound(SoundPath("Coin.ogg"), 1.0f);
  EXPECT_EQ(a->type, TypeSound);
  EXPECT_EQ(a->mName, SoundPath("Jump.ogg"));
  EXPECT_EQ(a->mDefaultVolume, 0.7f);
  EXPECT_NE(a->mFmodSound, nullptr);
  EXPECT_EQ(am.mSounds, (std::vector<Sound*>{a, b}));
  delete a;  // the destructor takes it out of the list and releases it
  EXPECT_EQ(am.mSounds, (std::vector<Sound*>{b}));
  ASSERT_EQ(rec->Ops("free").size(), 1u);
  EXPECT_EQ(rec->Ops("free")[0].path, SoundPath("Jump.ogg"));
  am.RemoveSound(a);  // no longer listed: nothing
  EXPECT_EQ(rec->Ops("free").size(), 1u);
  delete b;
}

TEST_F(AudioFixture, PlaySequenceAndTheVolumeItStartsAt)
{
  struct Row
  {
    float volume;
    float played;
    float late;  // what the channel takes at the next late update
  };
  const Row rows[] = {
      {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.5f, 1.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}};
  for (const Row& r : rows)
  {
    auto sound = MakeSound("Jump.ogg");
    sound->Volume = r.volume;
    sound->LoopCount = 2;
    rec->Clear();
    sound->Play();
    EXPECT_TRUE(sound->GetIsPlaying());
    EXPECT_EQ(rec->Sequence(), "start loops volume resume") << r.volume;
    EXPECT_TRUE(rec->Ops("start")[0].paused) << "created paused, unpaused last";
    EXPECT_EQ(rec->Ops("start")[0].path, SoundPath("Jump.ogg"));
    EXPECT_EQ(rec->Ops("loops")[0].value, 2.0f);
    EXPECT_EQ(rec->Ops("volume")[0].value, r.played) << r.volume;
    sound->LateUpdate();
    EXPECT_EQ(LastRecordedVolume(), r.late) << r.volume;
    EXPECT_EQ(ChannelVolume(*sound), r.late);
  }
}

TEST_F(AudioFixture, LateUpdateVolumeFromGlobalsMutesAndState)
{
  BlankState above;
  struct Row
  {
    bool music;
    float musicVolume, soundVolume;
    bool musicMuted, soundMuted, onTop;
    float own;
    float expected;
  };
  const Row rows[] = {
      {false, 1.0f, 0.5f, false, false, true, 0.8f, 0.4f},  {true, 0.25f, 0.5f, false, false, true, 0.8f, 0.2f},
      {true, 0.5f, 1.0f, true, false, true, 1.0f, 0.0f},     // music muted
      {false, 0.5f, 1.0f, true, false, true, 1.0f, 1.0f},    // only music is muted
      {false, 1.0f, 0.5f, false, true, true, 1.0f, 0.0f},    // effects muted
      {false, 1.0f, 1.0f, false, false, false, 0.5f, 0.1f},  // a state below the top: a fifth
      {true, 2.0f, 1.0f, false, false, true, 0.75f, 1.5f},   // unclamped here, clamped by the channel
  };
  for (const Row& r : rows)
  {
    auto sound = MakeSound("Music.ogg");
    sound->SetIsMusic(r.music);
    sound->Volume = r.own;
    sound->Play();
    audio->mMusicVolume = r.musicVolume;
    audio->mSoundVolume = r.soundVolume;
    audio->mMusicMuted = r.musicMuted;
    audio->mSoundMuted = r.soundMuted;
    GSM::GetInstance()->mStates = r.onTop ? std::vector<BaseState*>{&level} : std::vector<BaseState*>{&level, &above};
    EXPECT_FLOAT_EQ(sound->ComputeLateVolume(), r.expected);
    sound->LateUpdate();
    EXPECT_FLOAT_EQ(LastRecordedVolume(), std::min(r.expected, 1.0f));
  }
  GSM::GetInstance()->mStates.clear();
  auto sound = MakeSound("Hit.ogg");
  audio->mSoundVolume = 1.0f;
  audio->mSoundMuted = false;
  EXPECT_FLOAT_EQ(sound->ComputeLateVolume(), 0.2f) << "an empty stack counts as not on top";
}

// Through the levels' own late update: a sound whose level is pushed under a
// new top level plays on at a fifth of its volume from the next frame.
TEST_F(AudioFixture, LevelPushedUnderANewTopPlaysAtAFifth)
{
  BlankState above;
  auto sound = MakeSound("Music.ogg");
  object.isManaged = false;
  object.RegisterComponent(sound.get(), CSound::ClassName());
  level.AddObject(&object, false);
  level.Update();  // the level takes the new object in
  sound->Volume = 0.5f;
  sound->Play();
  struct Frame
  {
    std::vector<BaseState*> stack;
    float volume;
  };
  const Frame frames[] = {{{&level}, 0.5f}, {{&level, &above}, 0.1f}, {{&level}, 0.5f}};
  for (const Frame& f : frames)
  {
    GSM::GetInstance()->mStates = f.stack;
    rec->Clear();
    for (BaseState* state : GSM::GetInstance()->mStates)
      state->LateUpdate();
    ASSERT_EQ(rec->Ops("volume").size(), 1u) << f.stack.size();
    EXPECT_FLOAT_EQ(LastRecordedVolume(), f.volume) << f.stack.size();
  }
  object.RemoveComponent(sound.get());
  level.EraseFromPropertyTable(sound.get());
  level.RemoveUnmanagedObject(&object);
}

TEST_F(AudioFixture, PauseAllAndResumeAllReachEveryLatestChannel)
{
  auto music = MakeSound("Music.ogg");
  auto jump = MakeSound("Jump.ogg");
  auto never = MakeSound("Coin.ogg");  // never played: a null channel, nothing happens
  music->Play();
  jump->Play();
  jump->Pause();  // a script paused this one
  EXPECT_FALSE(jump->GetIsPlaying());
  rec->Clear();
  audio->PauseAll();
  EXPECT_EQ(rec->Ops("pause").size(), 2u);
  EXPECT_TRUE(ChannelPaused(*music));
  audio->ResumeAll();
  EXPECT_EQ(rec->Ops("resume").size(), 2u);
  EXPECT_FALSE(ChannelPaused(*music));
  EXPECT_FALSE(ChannelPaused(*jump)) << "resumed too";
  EXPECT_FALSE(jump->GetIsPlaying()) << "the component's own record is not touched";
}

// The game window's focus and minimise messages reach every sound's latest
// channel; restoring the size alone resumes nothing, the focus does.
TEST_F(AudioFixture, WindowMessagesPauseAndResumeEverySound)
{
  auto music = MakeSound("Music.ogg");
  auto jump = MakeSound("Jump.ogg");
  music->Play();
  jump->Play();
  jump->Pause();  // a script paused this one
  Engine engine{};
  engine.mAspectRatio = 16.0f / 9.0f;
  struct Step
  {
    const char* name;
    UINT message;
    WPARAM wParam;
    size_t pauses, resumes;
    bool paused;  // both channels afterwards
  };
  const Step steps[] = {
      {"focus lost", WM_KILLFOCUS, 0, 2, 0, true},        {"focus gained", WM_SETFOCUS, 0, 0, 2, false},
      {"minimised", WM_SIZE, SIZE_MINIMIZED, 2, 0, true}, {"minimised again", WM_SIZE, SIZE_MINIMIZED, 0, 0, true},
      {"restored", WM_SIZE, SIZE_RESTORED, 0, 0, true},   {"focus gained", WM_SETFOCUS, 0, 0, 2, false},
  };
  for (const Step& s : steps)
  {
    rec->Clear();
    engine.HandleMessage(nullptr, s.message, s.wParam, MAKELPARAM(640, 360));
    EXPECT_EQ(rec->Ops("pause").size(), s.pauses) << s.name;
    EXPECT_EQ(rec->Ops("resume").size(), s.resumes) << s.name;
    EXPECT_EQ(ChannelPaused(*music), s.paused) << s.name;
    EXPECT_EQ(ChannelPaused(*jump), s.paused) << s.name;
  }
  EXPECT_TRUE(music->GetIsPlaying());
  EXPECT_FALSE(jump->GetIsPlaying()) << "the component's own record is not touched";
}

TEST_F(AudioFixture, ASecondComponentTakesOverTheSharedChannel)
{
  auto first = MakeSound("Jump.ogg");
  auto second = MakeSound("Jump.ogg");
  ASSERT_EQ(first->mSound.Get(), second->mSound.Get());
  first->Play();
  FMOD_CHANNEL* firstChannel = ChannelOf(*first);
  second->Play();
  FMOD_CHANNEL* shared = ChannelOf(*second);
  EXPECT_NE(shared, firstChannel);
  EXPECT_EQ(ChannelOf(*first), shared);

  first->Volume = 0.3f;
  second->Volume = 0.9f;
  first->LateUpdate();
  second->LateUpdate();
  EXPECT_FLOAT_EQ(ChannelVolume(*first), 0.9f) << "the last to update decides";

  rec->Clear();
  first->Stop();
  EXPECT_EQ(rec->Ops("halt").size(), 1u);
  EXPECT_FALSE(ChannelLive(*second));
  EXPECT_TRUE(second->GetIsPlaying()) << "the second still believes it plays";
  FMOD_BOOL playing = 1;
  EXPECT_EQ(FMOD_Channel_IsPlaying(firstChannel, &playing), FMOD_OK) << "the first play goes on untouched";
  EXPECT_TRUE(playing);
}

TEST_F(AudioFixture, UnPauseOnANeverPlayedComponentBlocksPlay)
{
  auto sound = MakeSound("Jump.ogg");
  sound->UnPause();
  EXPECT_TRUE(sound->GetIsPlaying());
  sound->Play();
  EXPECT_TRUE(rec->Ops("start").empty());
  sound->Stop();
  sound->Play();
  EXPECT_EQ(rec->Ops("start").size(), 1u);
}

TEST_F(AudioFixture, StopPauseUnPauseFollowTheComponentRecord)
{
  auto sound = MakeSound("Music.ogg");
  rec->Clear();
  sound->Pause();  // not playing: nothing
  sound->Stop();
  EXPECT_TRUE(rec->calls.empty());
  EXPECT_FALSE(sound->GetIsPlaying());
  sound->Play();
  sound->Pause();
  EXPECT_FALSE(sound->GetIsPlaying());
  EXPECT_TRUE(ChannelPaused(*sound));
  sound->UnPause();
  EXPECT_TRUE(sound->GetIsPlaying());
  EXPECT_FALSE(ChannelPaused(*sound));
  sound->Stop();
  EXPECT_FALSE(sound->GetIsPlaying());
  EXPECT_FALSE(ChannelLive(*sound));
}

TEST_F(AudioFixture, SetSoundSameNameDoesNothingOtherNameStopsAndReleases)
{
  auto sound = MakeSound("Jump.ogg");
  rec->Clear();
  std::uint32_t id = sound->mSound.mId;
  sound->SetSound(SoundPath("Jump.ogg"));
  EXPECT_EQ(sound->mSound.mId, id);
  EXPECT_TRUE(rec->calls.empty());

  sound->Play();
  rec->Clear();
  sound->SetSound(SoundPath("Coin.ogg"));
  EXPECT_FALSE(sound->GetIsPlaying());
  EXPECT_EQ(rec->Sequence(), "halt free load") << "stopped, unloaded with its last use, next loaded";
  EXPECT_EQ(AssetManager::GetInstance()->FindId(SoundPath("Jump.ogg")), -1);
  EXPECT_EQ(sound->mSound.GetName(), SoundPath("Coin.ogg"));
  EXPECT_EQ(audio->mSounds, (std::vector<Sound*>{sound->mSound.Get()})) << "the unloaded sound left the list";

  rec->Clear();
  sound->SetSound(SoundPath("Jump.ogg"));  // asked again: decoded anew
  EXPECT_EQ(rec->Sequence(), "free load");
  ASSERT_NE(sound->mSound.Get(), nullptr);
  EXPECT_NE(sound->mSound.Get()->mFmodSound, nullptr);
}

TEST_F(AudioFixture, MissingSoundIsLoggedAndStaysSilent)
{
  auto sound = MakeSound("NoSuchSound.ogg");
  EXPECT_GE(CountLogLines("NoSuchSound.ogg"), 1);
  ASSERT_NE(sound->mSound.Get(), nullptr);
  EXPECT_EQ(sound->mSound.Get()->mFmodSound, nullptr);
  sound->Play();
  sound->LateUpdate();
  EXPECT_EQ(ChannelOf(*sound), nullptr);
  EXPECT_TRUE(rec->Ops("start").empty());
  EXPECT_TRUE(rec->Ops("volume").empty());
}

// A sound file that cannot be had is read no further than the check: a pipe
// is never waited on, a device never read. Each is logged with its file and
// reason, stays silent and never reports playing.
TEST_F(AudioFixture, UnreadableSoundsAreNamedWithTheirReasonAndNeverPlay)
{
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TestScratchDir()) / "unreadable_sounds";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "Empty.ogg");
  ASSERT_EQ(::mkfifo((dir / "Pipe.ogg").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "Zero.ogg");
  fs::create_directory(dir / "Folder.ogg");
  struct
  {
    const char* file;
    std::string reason;
  } cases[] = {
      {"Missing.ogg", "No such file or directory"},
      {"Pipe.ogg", "not a regular file"},
      {"Zero.ogg", "not a regular file"},
      {"Folder.ogg", "not a regular file"},
      {"Empty.ogg", FMOD_ErrorString(FMOD_ERR_FORMAT)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    ResetLogForTests();
    const std::string path = (dir / c.file).string();
    auto sound = std::make_unique<CSound>();
    sound->SetDefaults();
    sound->Initialize();
    sound->gameObject = &object;
    sound->SetSound(path);
    EXPECT_EQ(CountLogLines("Could not load sound \"" + path + "\": " + c.reason + "; it stays silent"), 1);
    EXPECT_EQ(CountLogLines("stays silent"), 1) << "one line tells it";
    ASSERT_NE(sound->mSound.Get(), nullptr);
    EXPECT_EQ(sound->mSound.Get()->mFmodSound, nullptr);
    sound->Play();
    EXPECT_FALSE(sound->GetIsPlaying());
    sound->Stop();
    sound->UnPause();
    EXPECT_FALSE(sound->GetIsPlaying());
    EXPECT_TRUE(rec->Ops("start").empty());
  }
  fs::remove_all(dir);
}

// Music of any length a game plays loads: a sound up to the whole-read limit
// is read and decoded as before, a larger one is streamed from the file that
// was checked, and only what no sound file can be is refused, with its line.
TEST_F(AudioFixture, LongSoundsStreamUpToTheSoundLimit)
{
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TestScratchDir()) / "long_sounds";
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct
  {
    const char* file;
    std::uintmax_t bytes;
    const char* op;  // what the backend is asked for; empty: refused
  } cases[] = {
      {"Whole.wav", GameFile::kSizeLimit, "load"},
      {"JustPast.wav", GameFile::kSizeLimit + 1, "stream"},
      {"Longest.wav", GameFile::kSoundSizeLimit, "stream"},
      {"TooLong.wav", GameFile::kSoundSizeLimit + 1, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    ResetLogForTests();
    rec->Clear();
    const std::string path = (dir / c.file).string();
    WriteSparseWave(path, c.bytes);
    Sound* sound = audio->CreateSound(path, 1.0f);
    EXPECT_EQ(sound->mFmodSound != nullptr, *c.op != '\0');
    if (*c.op)
    {
      ASSERT_EQ(rec->Sequence(), c.op);
      EXPECT_EQ(rec->calls[0].path, path);
      EXPECT_EQ(CountLogLines("stays silent"), 0);
    }
    else
    {
      EXPECT_EQ(rec->Sequence(), "");
      EXPECT_EQ(CountLogLines("Could not load sound \"" + path + "\": larger than 4096 MiB; it stays silent"), 1);
    }
    delete sound;
    fs::remove(path);
  }
  fs::remove_all(dir);
}

TEST_F(AudioFixture, StaleAndNullChannelsAreIgnored)
{
  auto sound = MakeSound("Jump.ogg");
  rec->Clear();
  sound->Play();
  FMOD_CHANNEL* old = ChannelOf(*sound);
  const int voice = rec->Ops("start")[0].voice;
  rec->Finish(voice);  // the one-shot ends by itself
  FMOD_System_Update(audio->mSystem);
  rec->Clear();
  EXPECT_EQ(FMOD_Channel_SetVolume(old, 0.5f), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(FMOD_Channel_SetPaused(old, 1), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(FMOD_Channel_Stop(old), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(FMOD_Channel_SetVolume(nullptr, 0.5f), FMOD_ERR_INVALID_HANDLE);
  EXPECT_TRUE(rec->calls.empty());
  EXPECT_TRUE(sound->GetIsPlaying()) << "the component's record does not follow the channel";

  // The voice is reused by a new play; the old handle still cannot reach it.
  auto other = MakeSound("Coin.ogg");
  other->Play();
  ASSERT_EQ(rec->Ops("start").back().voice, voice);
  EXPECT_NE(ChannelOf(*other), old);
  rec->Clear();
  EXPECT_EQ(FMOD_Channel_Stop(old), FMOD_ERR_INVALID_HANDLE);
  EXPECT_TRUE(rec->calls.empty());
  EXPECT_TRUE(ChannelLive(*other));
}

TEST_F(AudioFixture, ChannelVolumeIsClamped)
{
  auto sound = MakeSound("Jump.ogg");
  sound->Play();
  const std::pair<float, float> rows[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
  for (auto [asked, got] : rows)
  {
    EXPECT_EQ(FMOD_Channel_SetVolume(ChannelOf(*sound), asked), FMOD_OK);
    EXPECT_EQ(ChannelVolume(*sound), got) << asked;
    EXPECT_EQ(LastRecordedVolume(), got) << asked;
  }
}

TEST_F(AudioFixture, GlobalVolumesThroughAudioExt)
{
  AudioExt::SetMusicVolume(0.5f);
  AudioExt::MuteMusic();
  EXPECT_EQ(AudioExt::GetMusicVolume(), 0.0f);
  AudioExt::UnmuteMusic();
  EXPECT_EQ(AudioExt::GetMusicVolume(), 0.5f);
  AudioExt::SetSoundVolume(3.0f);  // not clamped here
  EXPECT_EQ(AudioExt::GetSoundVolume(), 3.0f);
  AudioExt::MuteSound();
  EXPECT_EQ(AudioExt::GetSoundVolume(), 0.0f);
  EXPECT_EQ(AudioExt::GetMusicVolume(), 0.5f);
  AudioExt::UnmuteSound();
  EXPECT_EQ(AudioExt::GetSoundVolume(), 3.0f);
}

TEST_F(AudioFixture, CloneCopiesTheComponentAndTakesAUse)
{
  auto sound = MakeSound("Jump.ogg");
  sound->Volume = 0.4f;
  sound->LoopCount = -1;
  sound->isMusic = true;
  sound->enabled = false;
  Sound* asset = sound->mSound.Get();
  std::uint32_t uses = asset->mUseCounter;
  std::unique_ptr<CSound> copy(static_cast<CSound*>(sound->Clone()));
  EXPECT_EQ(copy->mSound.Get(), asset);
  EXPECT_EQ(asset->mUseCounter, uses + 1);
  EXPECT_EQ(copy->Volume, 0.4f);
  EXPECT_EQ(copy->LoopCount, -1);
  EXPECT_TRUE(copy->isMusic);
  EXPECT_FALSE(copy->enabled);
  EXPECT_EQ(copy->myType, "CSound");
  copy->Free();
  EXPECT_EQ(asset->mUseCounter, uses);
}

// Copying onto a component that already holds a sound gives that sound's use
// back: the old sound is unloaded once nothing else uses it.
TEST_F(AudioFixture, CopyOntoAComponentWithASoundGivesTheOldUseBack)
{
  auto jump = MakeSound("Jump.ogg");
  auto coin = MakeSound("Coin.ogg");
  Sound* jumpAsset = jump->mSound.Get();
  Sound* coinAsset = coin->mSound.Get();
  const std::uint32_t jumpUses = jumpAsset->mUseCounter;
  const std::uint32_t coinUses = coinAsset->mUseCounter;
  ASSERT_EQ(coinUses, 1u);

  coin->CopyFrom(*jump);
  EXPECT_EQ(coin->mSound.Get(), jumpAsset);
  EXPECT_EQ(jumpAsset->mUseCounter, jumpUses + 1);
  EXPECT_EQ(std::count(audio->mSounds.begin(), audio->mSounds.end(), coinAsset), 0) << "Coin.ogg was unloaded";
  coin->CopyFrom(*coin);  // onto itself: nothing changes
  EXPECT_EQ(jumpAsset->mUseCounter, jumpUses + 1);
}

TEST(CSoundRegistration, CreatedByNameWithThreeProperties)
{
  ComponentRegistry::ResetForTests();
  RegisterCSound();
  std::unique_ptr<Component> made(ComponentRegistry::Create("CSound"));
  ASSERT_NE(dynamic_cast<CSound*>(made.get()), nullptr);
  auto props = GetComponentProperties("CSound");
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(props[0].typeName + " " + props[0].memberName, "float Volume");
  EXPECT_EQ(props[1].typeName + " " + props[1].memberName, "int LoopCount");
  EXPECT_EQ(props[2].typeName + " " + props[2].memberName, "bool isMusic");
  ComponentRegistry::ResetForTests();
}

// Holds the audio thread of every open output while alive: the mixer cannot
// advance a sound, so one just started is still playing when the test looks,
// however long a busy machine takes between two calls. (SDL's device locks
// are recursive, so the mixer's own calls on this thread still get through.)
class HeldOutputs
{
public:
  HeldOutputs()
  {
    for (SDL_AudioDeviceID id = 1; id < 16; ++id)
      if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING)
      {
        SDL_LockAudioDevice(id);
        mHeld.push_back(id);
      }
  }
  ~HeldOutputs()
  {
    for (SDL_AudioDeviceID id : mHeld)
      SDL_UnlockAudioDevice(id);
  }
  HeldOutputs(const HeldOutputs&) = delete;
  HeldOutputs& operator=(const HeldOutputs&) = delete;
  bool Any() const { return !mHeld.empty(); }

private:
  std::vector<SDL_AudioDeviceID> mHeld;
};

// Through SDL2_mixer: a short sound really plays on the (dummy) output and ends.
void PlayUntilEnded(const char* label, const std::string& file = "Jump.ogg")
{
  brivel::fmod::SetBackendFactory({});
  FMOD_SYSTEM* system = nullptr;
  ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
  int drivers = 0;
  ASSERT_EQ(FMOD_System_GetNumDrivers(system, &drivers), FMOD_OK);
  ASSERT_GE(drivers, 1) << label;
  ASSERT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK) << label;

  FMOD_SOUND* missing = reinterpret_cast<FMOD_SOUND*>(1);
  EXPECT_EQ(FMOD_System_CreateSound(system, SoundPath("Missing.ogg").c_str(), FMOD_LOOP_NORMAL, nullptr, &missing),
            FMOD_ERR_FILE_NOTFOUND);
  EXPECT_EQ(missing, nullptr);

  // Private to this process: the test runs once per back end, in parallel.
  const std::string junk = TestScratchDir() + "/not_a_sound.ogg";
  std::ofstream(junk) << "these bytes are not an Ogg stream";
  FMOD_SOUND* undecodable = reinterpret_cast<FMOD_SOUND*>(1);
  EXPECT_EQ(FMOD_System_CreateSound(system, junk.c_str(), FMOD_LOOP_NORMAL, nullptr, &undecodable), FMOD_ERR_FORMAT);
  EXPECT_EQ(undecodable, nullptr);
  std::remove(junk.c_str());

  FMOD_SOUND* sound = nullptr;
  ASSERT_EQ(FMOD_System_CreateSound(system, SoundPath(file).c_str(), FMOD_LOOP_NORMAL | FMOD_2D, nullptr, &sound),
            FMOD_OK)
      << file;
  FMOD_CHANNEL* channel = nullptr;
  ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 1, &channel), FMOD_OK);
  EXPECT_EQ(FMOD_Channel_SetLoopCount(channel, 0), FMOD_OK);
  EXPECT_EQ(FMOD_Channel_SetVolume(channel, 0.5f), FMOD_OK);
  FMOD_BOOL playing = 0;
  {
    const HeldOutputs held;
    EXPECT_TRUE(held.Any()) << label;
    EXPECT_EQ(FMOD_Channel_SetPaused(channel, 0), FMOD_OK);
    ASSERT_EQ(FMOD_Channel_IsPlaying(channel, &playing), FMOD_OK);
    EXPECT_TRUE(playing);
  }

  // The sounds last about 0.2 s and the driver plays them in real time; a
  // minute at least (steps of 10 ms or more) before calling one stuck, so a
  // busy machine that starves the audio thread is not taken for a stuck sound.
  bool ended = false;
  for (int i = 0; i < 6000 && !ended; ++i)
  {
    FMOD_System_Update(system);
    ended = FMOD_Channel_IsPlaying(channel, &playing) != FMOD_OK;
    if (!ended)
      SDL_Delay(10);
  }
  EXPECT_TRUE(ended) << label << " " << file;
  EXPECT_EQ(FMOD_Channel_SetVolume(channel, 1.0f), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

// Both formats the game ships: Ogg Vorbis and MP3.
TEST(MixerBackend, ASoundPlaysAndEnds)
{
  for (const char* file : {"Jump.ogg", "Step.mp3"})
    PlayUntilEnded("configured driver", file);
}

TEST(MixerBackend, AnUnusableDriverFallsBackToTheSilentOne)
{
  const char* before = std::getenv("SDL_AUDIODRIVER");
  std::string saved = before ? before : "";
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  PlayUntilEnded("fallback");
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (before)
  {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  }
  else
  {
    unsetenv("SDL_AUDIODRIVER");
  }
}

}  // namespace

// A WAV file whose lengths say more than it holds (the file's own and the
// samples' chunk, as a recorder that was cut off leaves them, or as a hostile
// file claims 4 GB) plays what it holds; the sound fuzz target's seeds keep the
// decoder from allocating what the header claims.
TEST(MixerBackend, AWaveWhoseLengthsLieLoadsWhatItHolds)
{
  brivel::fmod::SetBackendFactory({});
  FMOD_SYSTEM* system = nullptr;
  ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
  ASSERT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  auto le32 = [](std::uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  };
  const std::string format = std::string("fmt ") + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(8000) +
                             le32(8000) + std::string("\x01\x00\x08\x00", 4);
  const std::string samples(64, '\x80');
  for (std::uint32_t claimed : {64u, 1000u, 0xF8280040u, 0xFFFFFFFFu})
  {
    SCOPED_TRACE(claimed);
    const std::string wav =
        "RIFF" + le32(claimed == 64u ? 4 + 24 + 8 + 64 : claimed) + "WAVE" + format + "data" + le32(claimed) + samples;
    FMOD_CREATESOUNDEXINFO info;
    info.length = static_cast<unsigned int>(wav.size());
    FMOD_SOUND* sound = nullptr;
    EXPECT_EQ(FMOD_System_CreateSound(system, wav.data(), FMOD_OPENMEMORY, &info, &sound), FMOD_OK);
    if (sound)
      FMOD_Sound_Release(sound);
  }
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

// FLAC files the mixer's FLAC reader would leak on: one whose header
// describes its stream twice, or whose header is cut short after the
// description, is refused before the reader sees it, also
// behind the ID3v2 tags FLAC's own reader skips (this mixer takes a file that
// starts with a tag for MP3, but a reader that looks past the tags would find
// the FLAC); one only FLAC's library finds damaged (a comment block that
// claims more than it holds) fails in the reader, whose leak tools/lsan.supp
// names. Each fails with one line naming the file, from memory and as a
// stream; a sound of the same shape that is whole loads, also behind a tag
// the mixer gets the audio after.
TEST(MixerBackend, FlacFilesTheMixersReaderWouldLeakOnFailWithTheirLine)
{
  auto block = [](unsigned char type, const std::string& body, bool last) {
    const std::size_t n = body.size();
    return std::string{char(type | (last ? 0x80 : 0)), char(n >> 16), char(n >> 8), char(n)} + body;
  };
  // 4096-sample blocks, 44.1 kHz, 2 channels, 16 bits.
  const std::string streamInfo = std::string("\x10\x00\x10\x00", 4) + std::string(6, '\0') +
                                 std::string("\x0a\xc4\x42\xf0\x00\x00\x00\x00", 8) + std::string(16, '\0');
  const std::string tag = std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');
  const std::string twice = "fLaC" + block(0, streamInfo, false) + block(0, streamInfo, true);
  const std::string plainTag = id3test::Tag(4, 0, id3test::Frame4("TXXX", id3test::Plain(200), std::string(200, '\0')));
  const std::string tone = id3test::FileBytes(std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/tone.flac");
  std::string toneSaysStereo = tone;
  toneSaysStereo[8 + 12] = static_cast<char>((toneSaysStereo[8 + 12] & ~0x0e) | 0x02);
  // A comment block's body: the vendor and the comments, each length first
  // in four little-endian bytes.
  auto commentBlock = [](std::vector<std::string> texts) {
    auto word = [](std::size_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
    std::string body = word(6) + "tagger" + word(texts.size());
    for (const std::string& text : texts)
      body += word(text.size()) + text;
    return body;
  };
  struct
  {
    const char* file;
    std::string bytes;
    bool loads;
    const char* reason;
  } cases[] = {
      {"Twice.flac", twice, false, "describes the stream more than once"},
      {"TaggedTwice.flac", tag + tag + twice, false, "describes the stream more than once"},
      {"BadComment.flac", "fLaC" + block(0, streamInfo, false) + block(4, std::string(8, '\xff'), true), false,
       "Could not decode sound"},
      {"Whole.flac", "fLaC" + block(0, streamInfo, true), true, ""},
      {"CutShort.flac", "fLaC" + block(0, streamInfo, false) + block(4, std::string(64, '\0'), true).substr(0, 20),
       false, "its FLAC header is cut short"},
      // Behind a tag the mixer's tag reader is not given (a v2.4 frame size
      // written as a plain number): the mixer gets the FLAC, checked alike.
      {"PlainTaggedTwice.flac", plainTag + twice, false, "describes the stream more than once"},
      {"PlainTaggedWhole.flac", plainTag + "fLaC" + block(0, streamInfo, true), true, ""},
      // A comment of no bytes, which the decoder hands the mixer as a null
      // text: refused; comments as taggers write them load.
      {"EmptyComment.flac", "fLaC" + block(0, streamInfo, false) + block(4, commentBlock({"TITLE=Step", ""}), true),
       false, "its FLAC header holds an empty comment"},
      {"Commented.flac", "fLaC" + block(0, streamInfo, false) + block(4, commentBlock({"TITLE=Step"}), true), true, ""},
      // A mono tone as the flac tool wrote it, described as stereo: the
      // mixer would read a second channel its frames do not have.
      {"Tone.flac", tone, true, ""},
      {"ToneSaysStereo.flac", toneSaysStereo, false,
       "its FLAC audio holds a frame of another number of channels than its header"},
  };
  brivel::fmod::SetBackendFactory({});
  FMOD_SYSTEM* system = nullptr;
  ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
  ASSERT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;
  for (const auto& c : cases)
  {
    const std::string path = TestScratchDir() + "/" + c.file;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    for (const bool stream : {false, true})
    {
      SCOPED_TRACE(std::string(c.file) + (stream ? " as a stream" : " from memory"));
      ResetLogForTests();
      FMOD_CREATESOUNDEXINFO info;
      info.name = c.file;
      std::string why;
      if (stream)
        info.fileDescriptor = GameFile::OpenRegular(path, why);
      else
        info.length = static_cast<unsigned int>(c.bytes.size());
      FMOD_SOUND* sound = nullptr;
      const FMOD_RESULT result =
          stream ? FMOD_System_CreateSound(system, path.c_str(), FMOD_2D | FMOD_CREATESTREAM, &info, &sound)
                 : FMOD_System_CreateSound(system, c.bytes.data(), FMOD_2D | FMOD_OPENMEMORY, &info, &sound);
      EXPECT_EQ(result == FMOD_OK, c.loads);
      EXPECT_EQ(sound != nullptr, c.loads);
      if (sound)
        FMOD_Sound_Release(sound);
      if (!c.loads)
      {
        EXPECT_EQ(CountLogLines(std::string("Could not decode sound ") + c.file), 1);
        EXPECT_EQ(CountLogLines(c.reason), 1);
      }
    }
    std::remove(path.c_str());
  }
  gConsoleEnabled = console;
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

namespace
{
int OpenDescriptors()
{
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}
}  // namespace

// Through SDL2_mixer: a sound past the whole-read limit plays as a stream
// read from the descriptor that was checked, its lying lengths cut to the
// file; loading it holds next to nothing of it. The mixer has one stream, so
// a second one ends the first; each file is closed with its sound.
TEST(MixerBackend, ALargeSoundStreamsFromItsCheckedFile)
{
  brivel::fmod::SetBackendFactory({});
  FMOD_SYSTEM* system = nullptr;
  ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
  ASSERT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  const std::string path = TestScratchDir() + "/long_song.wav";
  constexpr std::uintmax_t kBytes = GameFile::kSizeLimit + (std::uintmax_t(1) << 20);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << WaveHeader(kBytes - 44, 0xFFFFFFFF, 0xFFFFFFFF);
  std::filesystem::resize_file(path, kBytes);

  const int descriptorsBefore = OpenDescriptors();
  const double heapBefore = HeapInUse();
  FMOD_SOUND* sounds[2] = {};
  for (FMOD_SOUND*& sound : sounds)
  {
    std::string why;
    FMOD_CREATESOUNDEXINFO info;
    info.fileDescriptor = GameFile::OpenRegular(path, why);
    ASSERT_GE(info.fileDescriptor, 0) << why;
    ASSERT_EQ(FMOD_System_CreateSound(system, path.c_str(), FMOD_2D | FMOD_CREATESTREAM, &info, &sound), FMOD_OK);
  }
  EXPECT_LT(HeapInUse() - heapBefore, kBytes / 16.0) << "a stream is not held whole";

  FMOD_CHANNEL* first = nullptr;
  FMOD_CHANNEL* second = nullptr;
  FMOD_BOOL playing = 0;
  ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sounds[0], 0, &first), FMOD_OK);
  ASSERT_EQ(FMOD_Channel_IsPlaying(first, &playing), FMOD_OK);
  EXPECT_TRUE(playing);
  ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sounds[1], 1, &second), FMOD_OK);
  ASSERT_EQ(FMOD_Channel_SetPaused(second, 0), FMOD_OK);
  FMOD_System_Update(system);
  EXPECT_EQ(FMOD_Channel_IsPlaying(first, &playing), FMOD_ERR_INVALID_HANDLE) << "one stream at a time";
  ASSERT_EQ(FMOD_Channel_IsPlaying(second, &playing), FMOD_OK);
  EXPECT_TRUE(playing);
  EXPECT_EQ(FMOD_Channel_SetPaused(second, 1), FMOD_OK);
  ASSERT_EQ(FMOD_Channel_IsPlaying(second, &playing), FMOD_OK);
  EXPECT_TRUE(playing) << "paused is not ended";

  for (FMOD_SOUND* sound : sounds)
    EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
  std::remove(path.c_str());
}

namespace
{
// What the mixer put out, counted as it mixes: a sound of one constant level
// is heard exactly in the frames where a sample is not 0.
std::atomic<long> gHeardFrames{0};
std::atomic<long> gMixes{0};
int gOutputChannels = 2;

void CountHeard(void*, Uint8* stream, int bytes)
{
  const auto* samples = reinterpret_cast<const Sint16*>(stream);
  const int frames = bytes / (2 * gOutputChannels);
  long heard = 0;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < gOutputChannels; ++c)
      if (samples[i * gOutputChannels + c] != 0)
      {
        ++heard;
        break;
      }
  gHeardFrames += heard;
  ++gMixes;
}

// The mixer on the (dummy) output, what it puts out counted by CountHeard.
void OpenCountedMixer(FMOD_SYSTEM*& system, int& rate)
{
  brivel::fmod::SetBackendFactory({});
  ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
  ASSERT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &gOutputChannels), 0);
  ASSERT_EQ(format, AUDIO_S16SYS);
  Mix_SetPostMix(&CountHeard, nullptr);
}

// `frames` frames of one level, 16-bit stereo at 44.1 kHz.
void WriteLevelWave(const std::string& path, std::uint32_t frames)
{
  std::string samples;
  for (std::uint32_t i = 0; i < frames * 2; ++i)
    samples += std::string("\xA0\x0F", 2);  // 4000
  std::ofstream(path, std::ios::binary | std::ios::trunc) << WaveHeader(samples.size()) << samples;
}
}  // namespace

// Through SDL2_mixer: a channel's loop count plays its sound that many times
// more (0 once, 2 three times) and -1 until it is stopped, for a sound decoded
// whole and for one streamed from its file alike. Counted in frames mixed,
// not in time, so a slow machine counts the same.
TEST(MixerBackend, TheLoopCountRepeatsDecodedAndStreamedSoundsAlike)
{
  FMOD_SYSTEM* system = nullptr;
  int rate = 0;
  OpenCountedMixer(system, rate);
  if (HasFatalFailure())
    return;
  constexpr std::uint32_t kFrames = 4410;  // 0.1 s
  const double heardPerPlay = double(kFrames) * rate / 44100.0;
  const std::string path = TestScratchDir() + "/level.wav";
  WriteLevelWave(path, kFrames);

  for (bool stream : {false, true})
    for (int loops : {0, 2, -1})
    {
      SCOPED_TRACE(std::string(stream ? "streamed" : "decoded") + ", loop count " + std::to_string(loops));
      FMOD_SOUND* sound = nullptr;
      FMOD_CREATESOUNDEXINFO info;
      std::string why;
      if (stream)
        info.fileDescriptor = GameFile::OpenRegular(path, why);
      const FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_2D | (stream ? FMOD_CREATESTREAM : 0);
      ASSERT_EQ(FMOD_System_CreateSound(system, path.c_str(), mode, &info, &sound), FMOD_OK) << why;
      // As CSound plays: started paused, the count set, then resumed.
      FMOD_CHANNEL* channel = nullptr;
      ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 1, &channel), FMOD_OK);
      ASSERT_EQ(FMOD_Channel_SetLoopCount(channel, loops), FMOD_OK);
      gHeardFrames = 0;
      ASSERT_EQ(FMOD_Channel_SetPaused(channel, 0), FMOD_OK);
      // Five plays heard is past what any finite count here plays; a minute
      // at least before calling a sound stuck on a starved audio thread.
      bool ended = false;
      for (int i = 0; i < 6000 && !ended && gHeardFrames < 5 * heardPerPlay; ++i)
      {
        FMOD_System_Update(system);
        FMOD_BOOL playing = 0;
        ended = FMOD_Channel_IsPlaying(channel, &playing) != FMOD_OK;
        if (!ended)
          SDL_Delay(10);
      }
      if (loops < 0)
      {
        EXPECT_FALSE(ended) << gHeardFrames << " frames heard";
        EXPECT_GE(gHeardFrames, 5 * heardPerPlay);
        FMOD_Channel_Stop(channel);
      }
      else
      {
        ASSERT_TRUE(ended) << gHeardFrames << " frames heard";
        // The mix that ended it has been counted once two more have begun.
        const long mixes = gMixes;
        for (int i = 0; i < 6000 && gMixes < mixes + 2; ++i)
          SDL_Delay(10);
        EXPECT_NEAR(double(gHeardFrames), (loops + 1) * heardPerPlay, heardPerPlay / 4);
      }
      EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
    }
  Mix_SetPostMix(nullptr, nullptr);
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
  std::remove(path.c_str());
}

// The leak of the mixer's FLAC reader that the test above reaches is named in
// tools/lsan.supp by a frame inside FLAC's library, which only a whole
// allocation stack shows (SDL keeps no frame pointers, and the fast unwinder
// stops there). This program draws nothing, so the slow unwinder is safe here;
// in a program that runs Mesa's JIT it deadlocks (the JIT registers its
// unwind tables under the unwinder's own lock, and allocates while it does).
// ASAN_OPTIONS, which the sanitizer suite sets, keeps the other options.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace
{
// Plays the file once, decoded whole or streamed from the file, and counts
// the frames heard (see CountHeard); -1 when it does not load.
long HeardWhenPlayed(FMOD_SYSTEM* system, const std::string& path, const char* name, bool stream)
{
  FMOD_CREATESOUNDEXINFO info;
  info.name = name;
  std::string why;
  if (stream)
    info.fileDescriptor = GameFile::OpenRegular(path, why);
  FMOD_SOUND* sound = nullptr;
  if (FMOD_System_CreateSound(system, path.c_str(), FMOD_2D | (stream ? FMOD_CREATESTREAM : 0), &info, &sound) !=
      FMOD_OK)
    return -1;
  FMOD_CHANNEL* channel = nullptr;
  gHeardFrames = 0;
  EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 0, &channel), FMOD_OK);
  // A minute at least before calling a sound stuck on a starved audio thread.
  bool ended = false;
  for (int i = 0; i < 6000 && !ended; ++i)
  {
    FMOD_System_Update(system);
    FMOD_BOOL playing = 0;
    ended = FMOD_Channel_IsPlaying(channel, &playing) != FMOD_OK;
    if (!ended)
      SDL_Delay(10);
  }
  EXPECT_TRUE(ended);
  // The mix that ended it has been counted once two more have begun.
  const long mixes = gMixes;
  for (int i = 0; i < 6000 && gMixes < mixes + 2; ++i)
    SDL_Delay(10);
  const long heard = gHeardFrames;
  EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
  return heard;
}
}  // namespace

// Through SDL2_mixer: a sound behind ID3v2 tags as taggers write them plays
// all it holds, decoded whole and streamed: sizes in 7-bit bytes or plain in
// a v2.4 tag, an unsynchronised v2.3 tag, several tags in a row, a title the
// mixer's own tag reader would copy past its buffer, a tag in front of an
// Ogg file. Likewise behind the tags at the end: APE, Lyrics3, ID3v1 and
// MusicMatch as taggers write them, an APE title the mixer's reader would
// end past its buffer (that tag is cut off) and a Lyrics3 tag whose size
// lies (its footer is cut off: the reader would refuse the file and lose the
// text of the other tags). A file that holds only a
// tag, or whose tag claims more than the file holds, is refused with a line
// that says so. The fuzz stage's input that crashed the mixer's tag reader is
// skipped: what follows its tag is no sound the mixer knows.
TEST(MixerBackend, TaggedSoundsPlayAllTheyHoldAndATagWithoutAudioIsTold)
{
  using namespace id3test;
  using endtest::Ape;
  using endtest::ApeItem;
  using namespace std::string_literals;
  FMOD_SYSTEM* system = nullptr;
  int rate = 0;
  OpenCountedMixer(system, rate);
  if (HasFatalFailure())
    return;
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;

  const std::string step = FileBytes(SoundPath("Step.mp3"));
  const std::string jump = FileBytes(SoundPath("Jump.ogg"));
  const std::string title = Frame4("TIT2", Synchsafe(6), "\x03Step\0"s);
  const std::string comment = "\0"s + std::string(199, 'c');  // Latin-1
  // "Step" in UTF-16 after its byte order mark, and the tag's bytes after
  // unsynchronisation (a 0 after each 0xff), which the frame's size does not
  // count.
  const std::string unsynchronised =
      Tag(3, kUnsynchronisedFlag, "TIT2"s + Plain(11) + "\0\0\x01\xff\0\xfeS\0t\0e\0p\0"s);
  const std::string several =
      Tag(4, kFooterFlag, title) + Tag(3, 0, Frame4("TALB", Plain(5), "\0Foot"s)) + Tag(2, 0, "TT2\0\0\x05\0Step"s);
  std::string brokenPile = step;
  for (int i = 0; i < 4097; ++i)
    brokenPile += "LYRICSEND";
  struct
  {
    const char* file;
    std::string bytes;
    const char* sameAs;  // the untagged sound it plays as, or null
    const char* reason;
  } cases[] = {
      {"TaggedSynchsafe.mp3", Tag(4, 0, Frame4("TXXX", Synchsafe(200), comment)) + step, "Step.mp3", ""},
      {"TaggedPlain.mp3", Tag(4, 0, Frame4("TXXX", Plain(200), comment)) + step, "Step.mp3", ""},
      {"Unsynchronised.mp3", unsynchronised + step, "Step.mp3", ""},
      {"SeveralTags.mp3", several + step, "Step.mp3", ""},
      {"SeveralTagsOnePlain.mp3", several + Tag(4, 0, Frame4("TXXX", Plain(200), comment)) + step, "Step.mp3", ""},
      {"LongTitle.mp3", Tag(3, 0, Frame4("TIT2", Plain(100000), "\0"s + std::string(99999, 't'))) + step, "Step.mp3",
       ""},
      {"TaggedJump.ogg", Tag(4, 0, Frame4("TXXX", Plain(200), comment)) + jump, "Jump.ogg", ""},
      {"EndTags.mp3", step + Ape({ApeItem("Title", "Step")}) + endtest::Lyrics3v2() + endtest::Id3v1(), "Step.mp3", ""},
      {"MusicMatch.mp3", step + endtest::MusicMatch() + endtest::Id3v1(), "Step.mp3", ""},
      {"ApeLongTitle.mp3", step + Ape({ApeItem("Title", std::string(250, 't'))}) + endtest::Id3v1(), "Step.mp3", ""},
      {"ApeV1LongTitle.mp3", step + Ape({ApeItem("Album", std::string(248, 'a'))}, endtest::kApeV1), "Step.mp3", ""},
      {"ApeLongTitleBehindId3.mp3", several + step + Ape({ApeItem("Title", std::string(250, 't'))}), "Step.mp3", ""},
      {"BrokenLyrics.mp3", several + step + endtest::Lyrics3v2("IND0000200", "999999") + endtest::Id3v1(), "Step.mp3",
       ""},
      // Titles as taggers write them: the mixer is given a Latin-1 one's tag
      // (without its text) and the audio after a UTF-16 one's.
      {"Latin1Title.mp3", Tag(3, 0, Frame4("TIT2", Plain(5), "\0Step"s)) + step, "Step.mp3", ""},
      {"Utf16Title.mp3", Tag(3, 0, Frame4("TIT2", Plain(11), "\x01\xff\xfeS\0t\0e\0p\0"s)) + step, "Step.mp3", ""},
      {"OnlyATag.mp3", Tag(4, 0, title + std::string(100, '\0')), nullptr, "it holds only an ID3 tag, no audio"},
      {"BrokenTags.mp3", brokenPile, nullptr, "it ends in more than 4096 broken tags"},
      {"TagPastTheEnd.mp3", (Tag(4, 0, title + std::string(100, '\0')) + step).substr(0, 60), nullptr,
       "its ID3 tag claims more bytes than the file holds"},
      {"id3_frame_past_its_tag.mp3",
       FileBytes(std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/id3_frame_past_its_tag.mp3"), nullptr, ""},
      // What follows the tag the mixer would take for a tracker module, one
      // its module library decodes into gigabytes.
      {"id3_then_a_song_without_end.mp3",
       FileBytes(std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/id3_then_a_song_without_end.mp3"), nullptr,
       "its first bytes are not those of a WAV, AIFF, Ogg, FLAC, MP3 or MIDI file"},
      {"Module.ogg", std::string(1080, '\0') + "M.K." + std::string(1024, '\0'), nullptr,
       "its first bytes are not those of a WAV, AIFF, Ogg, FLAC, MP3 or MIDI file"},
  };
  for (const bool stream : {false, true})
  {
    const long steps = HeardWhenPlayed(system, SoundPath("Step.mp3"), "Step.mp3", stream);
    const long jumps = HeardWhenPlayed(system, SoundPath("Jump.ogg"), "Jump.ogg", stream);
    ASSERT_GT(steps, 0);
    ASSERT_GT(jumps, 0);
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(c.file) + (stream ? " as a stream" : " decoded whole"));
      const std::string path = TestScratchDir() + "/" + c.file;
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
      ResetLogForTests();
      const long heard = HeardWhenPlayed(system, path, c.file, stream);
      if (c.sameAs)
      {
        const long expected = std::string(c.sameAs) == "Step.mp3" ? steps : jumps;
        EXPECT_NEAR(heard, expected, expected / 50.0) << "plays as " << c.sameAs;
      }
      else
      {
        EXPECT_EQ(heard, -1);
        EXPECT_EQ(CountLogLines("Could not decode sound "), 1);
        EXPECT_EQ(CountLogLines(std::string(c.file) + ": " + c.reason), 1);
      }
      std::remove(path.c_str());
    }
  }
  gConsoleEnabled = console;
  Mix_SetPostMix(nullptr, nullptr);
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

// Through SDL2_mixer: which WAV encodings play, decoded whole (sounds up to
// 64 MiB) and streamed (larger ones), as sox writes them (fuzz/corpus/sound/
// wav_*.wav, and tone.wav for 16-bit PCM; wav_mp3inwav.wav is MP3 data in a
// WAV, as Windows' tools write it). The two readers differ: the whole-sound
// one decodes ADPCM and not 64-bit float, the stream one the other way
// round. What does not play is told with the reader's own reason.
TEST(MixerBackend, TheWaveEncodingsThatPlay)
{
  FMOD_SYSTEM* system = nullptr;
  int rate = 0;
  OpenCountedMixer(system, rate);
  if (HasFatalFailure())
    return;
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;
  const char* const plays = nullptr;
  const struct
  {
    const char* file;
    const char* whole;     // why it does not play decoded whole; null: it plays
    const char* streamed;  // the same, streamed
  } cases[] = {
      {"tone.wav", plays, plays},  // 16-bit PCM
      {"wav_u8.wav", plays, plays},
      {"wav_s24.wav", plays, plays},  // in WAVE_FORMAT_EXTENSIBLE, as sox writes more than 16 bits
      {"wav_s32.wav", plays, plays},
      {"wav_f32.wav", plays, plays},
      {"wav_alaw.wav", plays, plays},
      {"wav_mulaw.wav", plays, plays},
      {"wav_ima.wav", plays, "Unknown WAVE data format"},
      {"wav_ms.wav", plays, "Unknown WAVE data format"},
      {"wav_f64.wav", "64-bit IEEE floating-point format not supported", plays},
      {"wav_gsm.wav", "Unknown WAVE format tag: 0x0031", "Unknown WAVE data format"},
      {"wav_mp3inwav.wav", "MPEG formats not supported", "Unknown WAVE data format"},
  };
  for (const auto& c : cases)
    for (const bool stream : {false, true})
    {
      SCOPED_TRACE(std::string(c.file) + (stream ? " streamed" : " decoded whole"));
      const char* why = stream ? c.streamed : c.whole;
      ResetLogForTests();
      const long heard =
          HeardWhenPlayed(system, std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/" + c.file, c.file, stream);
      if (why == plays)
        EXPECT_GT(heard, rate / 10) << "a fifth of a second of a tone";
      else
      {
        EXPECT_EQ(heard, -1);
        EXPECT_EQ(CountLogLines("Could not decode sound "), 1);
        EXPECT_EQ(CountLogLines(std::string(c.file) + ": " + why), 1);
      }
    }
  gConsoleEnabled = console;
  Mix_SetPostMix(nullptr, nullptr);
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

// Through SDL2_mixer: an ID3v2 tag the mixer's tag reader reads well (v2.3,
// or v2.4 with or without a footer) in front of an Ogg, a FLAC or a WAV
// file, as id3v2 or mutagen's ID3 class write one, plays all the sound holds,
// decoded whole and streamed. The mixer takes every file that starts with a
// tag for an MP3; what follows the tag decides. The sounds were written by
// sox, and the "tagged_by_id3v2" files tagged by the id3v2 tool.
TEST(MixerBackend, AReadableTagInFrontOfAnOggFlacOrWavePlaysTheSoundBehindIt)
{
  using namespace id3test;
  using namespace std::string_literals;
  FMOD_SYSTEM* system = nullptr;
  int rate = 0;
  OpenCountedMixer(system, rate);
  if (HasFatalFailure())
    return;
  const std::string corpus = std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/";
  // Padded, as taggers leave room to grow.
  const std::string v23 =
      Tag(3, 0, Frame4("TIT2", Plain(5), "\0Tone"s) + Frame4("TPE1", Plain(7), "\0Brivel"s) + std::string(64, '\0'));
  const std::string v24 = Tag(4, 0, Frame4("TIT2", Synchsafe(6), "\x03Tone\0"s));
  const std::string v24Footer = Tag(4, kFooterFlag, Frame4("TIT2", Synchsafe(6), "\x03Tone\0"s));
  const struct
  {
    const char* untagged;  // the sound's path
    const char* tagged;    // a file the id3v2 tool tagged
  } sounds[] = {
      {"Assets/Sounds/Jump.ogg", "fuzz/corpus/sound/tagged_by_id3v2.ogg"},
      {"fuzz/corpus/sound/tone.flac", "fuzz/corpus/sound/tagged_by_id3v2.flac"},
      {"fuzz/corpus/sound/tone.wav", "fuzz/corpus/sound/tagged_by_id3v2.wav"},
  };
  for (const auto& sound : sounds)
  {
    const std::string untagged = std::string(BRIVEL_SOURCE_DIR) + "/" + sound.untagged;
    const std::string bytes = FileBytes(untagged);
    const std::string extension = untagged.substr(untagged.rfind('.'));
    const std::pair<std::string, std::string> files[] = {
        {"v2.3" + extension, v23 + bytes},
        {"v2.4" + extension, v24 + bytes},
        {"v2.4footer" + extension, v24Footer + bytes},
        {"id3v2tool" + extension, FileBytes(std::string(BRIVEL_SOURCE_DIR) + "/" + sound.tagged)},
    };
    for (const bool stream : {false, true})
    {
      const long expected = HeardWhenPlayed(system, untagged, sound.untagged, stream);
      ASSERT_GT(expected, 0) << sound.untagged;
      for (const auto& [name, content] : files)
      {
        SCOPED_TRACE(name + (stream ? " as a stream" : " decoded whole"));
        SDL_RWops* memory = SDL_RWFromConstMem(content.data(), static_cast<int>(content.size()));
        const brivel::fmod::Id3Tags tags = brivel::fmod::Id3Tags::Read(memory);
        SDL_RWclose(memory);
        ASSERT_TRUE(tags.readable && tags.end > 0) << "a tag the mixer would read itself";
        const std::string path = TestScratchDir() + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        EXPECT_NEAR(HeardWhenPlayed(system, path, name.c_str(), stream), expected, expected / 50.0);
        std::remove(path.c_str());
      }
    }
  }
  Mix_SetPostMix(nullptr, nullptr);
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

// Through SDL2_mixer: a FLAC with a frame of other channels than its header
// anywhere (frames of genuine mono and stereo files spliced, each whole, its
// check sums right) is refused with its line, decoded whole and as a stream,
// before the mixer reads a frame: a mono frame longer than the frames before
// it crashed the mixer (stereo, then longer mono frames; a byte the decoder
// skips, then mono frames; frame 200 of 300). Files of many frames as the
// flac tool and FLAC's encoder write them play all their samples (also with
// their frames numbered as in a stream of variable block sizes), and so
// does one with a mono frame cut short between its stereo frames, which the
// decoder skips, and one with a frame of another sample size or rate. Audio
// packed with mono frame headers has more than can be checked.
TEST(MixerBackend, AFlacWithFramesOfOtherChannelsIsRefusedAndGenuineOnesPlay)
{
  using flactest::Encode;
  using flactest::Tone;
  FMOD_SYSTEM* system = nullptr;
  int rate = 0;
  OpenCountedMixer(system, rate);
  if (HasFatalFailure())
    return;
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;
  auto frames = [](const flactest::Encoded& file, std::size_t from, std::size_t to) {
    std::string bytes;
    for (std::size_t i = from; i < to; ++i)
      bytes += file.frames[i];
    return bytes;
  };
  const auto stereoShort = Encode(Tone(2, 16, 44100, 16, 16 * 4));
  const auto stereo = Encode(Tone(2, 16, 44100, 4096, 4096 * 4));
  const auto mono = Encode(Tone(1, 16, 44100, 4096, 4096 * 4));
  const auto stereoLong = Encode(Tone(2, 16, 44100, 1024, 1024 * 300));
  const std::string tag = std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');
  const std::string corpus = std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/sound/";
  const char* const other = "its FLAC audio holds a frame of another number of channels than its header";
  struct
  {
    const char* file;
    std::string bytes;
    long samples;  // a channel's, at `inRate`, when it plays
    unsigned inRate;
  } cases[] = {
      {"StereoThenLongerMono.flac", stereoShort.metadata + stereoShort.frames[0] + frames(mono, 1, 4), 0, 0},
      {"JunkThenMono.flac", stereo.metadata + '\0' + frames(mono, 0, 4), 0, 0},
      {"Frame200Of300Mono.flac",
       stereoLong.metadata + frames(stereoLong, 0, 200) + mono.frames[1] + frames(stereoLong, 201, 300), 0, 0},
      {"TaggedStereoThenLongerMono.flac", tag + stereoShort.metadata + stereoShort.frames[0] + frames(mono, 1, 4), 0,
       0},
      {"StereoFrameInMono.flac", mono.metadata + frames(mono, 0, 2) + stereo.frames[2] + mono.frames[3], 0, 0},
      {"flac_stereo_then_longer_mono_frames.flac",
       id3test::FileBytes(corpus + "flac_stereo_then_longer_mono_frames.flac"), 0, 0},
      {"flac_junk_byte_then_mono_frames.flac", id3test::FileBytes(corpus + "flac_junk_byte_then_mono_frames.flac"), 0,
       0},
      {"flac_tool_stereo_16_frames.flac", id3test::FileBytes(corpus + "flac_tool_stereo_16_frames.flac"), 960, 44100},
      {"flac_tool_mono_192_frames.flac", id3test::FileBytes(corpus + "flac_tool_mono_192_frames.flac"), 2880, 22050},
      {"flac_tool_24bit_seektable.flac", id3test::FileBytes(corpus + "flac_tool_24bit_seektable.flac"), 1728, 44100},
      {"Mono16Samples.flac", Encode(Tone(1, 16, 44100, 16, 16 * 300)).Whole(), 16 * 300, 44100},
      {"ThreeChannels.flac", Encode(Tone(3, 16, 32000, 1152, 1152 * 4 + 7)).Whole(), 1152 * 4 + 7, 32000},
      {"SixChannels20Bit.flac", Encode(Tone(6, 20, 44100, 576, 576 * 9)).Whole(), 576 * 9, 44100},
      {"VariableBlocks.flac",
       flactest::VariableBlocks({Encode(Tone(2, 16, 44100, 1152, 1152 * 4)), Encode(Tone(2, 16, 44100, 576, 576 * 4))}),
       1728 * 4, 44100},
      // The mixer reads these frames by the header's sample size and rate.
      {"Frame24BitIn16.flac",
       stereo.metadata + frames(stereo, 0, 2) + Encode(Tone(2, 24, 44100, 4096, 4096 * 4)).frames[2] + stereo.frames[3],
       4096 * 4, 44100},
      {"Frame48kIn44k.flac",
       stereo.metadata + frames(stereo, 0, 2) + Encode(Tone(2, 16, 48000, 4096, 4096 * 4)).frames[2] + stereo.frames[3],
       4096 * 4, 44100},
      {"MonoFrameCutShort.flac",
       stereo.metadata + frames(stereo, 0, 2) + mono.frames[2].substr(0, 100) + frames(stereo, 2, 4), 4096 * 4, 44100},
  };
  for (const bool stream : {false, true})
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(c.file) + (stream ? " as a stream" : " decoded whole"));
      const std::string path = TestScratchDir() + "/" + c.file;
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
      ResetLogForTests();
      const long heard = HeardWhenPlayed(system, path, c.file, stream);
      if (c.samples > 0)
      {
        const double expected = double(c.samples) * rate / c.inRate;
        EXPECT_NEAR(heard, expected, expected / 50.0);
      }
      else
      {
        EXPECT_EQ(heard, -1);
        EXPECT_EQ(CountLogLines("Could not decode sound "), 1);
        EXPECT_EQ(CountLogLines(std::string(c.file) + ": " + other), 1);
      }
      std::remove(path.c_str());
    }
  // Audio of nothing but mono frame headers: more than the engine reads.
  std::string packed = stereo.metadata;
  for (int i = 0; i < 2000; ++i)
    packed += mono.frames[1].substr(0, 6);
  const std::string path = TestScratchDir() + "/PackedMonoHeaders.flac";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << packed;
  for (const bool stream : {false, true})
  {
    ResetLogForTests();
    EXPECT_EQ(HeardWhenPlayed(system, path, "PackedMonoHeaders.flac", stream), -1);
    EXPECT_EQ(CountLogLines("PackedMonoHeaders.flac: its FLAC audio holds more frame headers of another number of "
                            "channels than can be checked"),
              1);
  }
  std::remove(path.c_str());
  gConsoleEnabled = console;
  Mix_SetPostMix(nullptr, nullptr);
  EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}
