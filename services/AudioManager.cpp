#include "services/AudioManager.h"

#include "core/GameFile.h"
#include "core/Log.h"
#include "services/Sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr unsigned int kRequiredVersion = 0x44413;
constexpr int kChannels = 100;
// The sound mode every sound is created with: looping allowed, 2D, hardware.
constexpr FMOD_MODE kSoundMode = FMOD_LOOP_NORMAL | FMOD_2D | FMOD_HARDWARE;

// A set-up call that fails leaves no way on: report it and end the process.
void ErrorExit(FMOD_RESULT result)
{
  if (result == FMOD_OK)
    return;
  std::printf("FMOD error! (%d) %s\n", static_cast<int>(result), FMOD_ErrorString(result));
  std::fflush(stdout);
  std::exit(-1);
}

}  // namespace

AudioManager* AudioManager::GetInstance()
{
  static AudioManager* instance = new AudioManager();  // lives until the process exits
  return instance;
}

AudioManager::AudioManager() = default;

AudioManager::~AudioManager()
{
  if (mSystem)
    FMOD_System_Release(mSystem);
  mSystem = nullptr;
  mSounds.clear();
}

void AudioManager::Init()
{
  ErrorExit(mResult = FMOD_System_Create(&mSystem));
  ErrorExit(mResult = FMOD_System_GetVersion(mSystem, &mVersion));
  if (mVersion < kRequiredVersion)
  {
    std::printf("Error!  You are using an old version of FMOD %08x.  This program requires %08x\n", mVersion,
                kRequiredVersion);
    return;
  }
  ErrorExit(mResult = FMOD_System_GetNumDrivers(mSystem, &mNumDrivers));
  if (mNumDrivers == 0)
  {
    std::printf("Error!  No Drivers provided !\n");
    return;
  }
  FMOD_CAPS caps = 0;
  FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
  ErrorExit(mResult = FMOD_System_GetDriverCaps(mSystem, 0, &caps, nullptr, &speakerMode));
  mCaps = caps;
  mSpeakerMode = speakerMode;
  ErrorExit(mResult = FMOD_System_SetSpeakerMode(mSystem, speakerMode));
  if (mCaps & FMOD_CAPS_HARDWARE_EMULATED)
  {
    FMOD_System_SetDSPBufferSize(mSystem, 1024, 10);
    FMOD_System_GetDriverInfo(mSystem, 0, mDriverName, sizeof(mDriverName), nullptr);
  }
  if (std::strstr(mDriverName, "SigmaTel"))
  {
    FMOD_System_SetSoftwareFormat(mSystem, 48000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 0, FMOD_DSP_RESAMPLER_LINEAR);
  }
  mResult = FMOD_System_Init(mSystem, kChannels, FMOD_INIT_NORMAL, nullptr);
  if (mResult == FMOD_ERR_OUTPUT_CREATEBUFFER)
  {
    ErrorExit(mResult = FMOD_System_SetSpeakerMode(mSystem, FMOD_SPEAKERMODE_STEREO));
    ErrorExit(mResult = FMOD_System_Init(mSystem, kChannels, FMOD_INIT_NORMAL, nullptr));
  }
  mMusicVolume = mSoundVolume = 1.0f;
  mMusicMuted = mSoundMuted = false;
}

namespace
{
// Sounds up to this size are read whole and decoded, as they always were;
// larger ones play as streams from their file, which holds only what the
// mixer reads ahead instead of the samples of hours of music.
constexpr std::uintmax_t kWholeSoundLimit = GameFile::kSizeLimit;

// The sound of the checked file: a stream when it is large, else decoded
// from the bytes read; the reason when there is none.
FMOD_RESULT CreateChecked(FMOD_SYSTEM* system, GameFile::Descriptor& file, const std::string& path, FMOD_SOUND** made,
                          std::string& why)
{
  std::uintmax_t size = 0;
  if (!GameFile::SizeWithin(file.Get(), GameFile::kSoundSizeLimit, size, why))
    return FMOD_ERR_FILE_NOTFOUND;
  FMOD_CREATESOUNDEXINFO info;
  info.name = path.c_str();
  if (size > kWholeSoundLimit)
  {
    info.fileDescriptor = file.Release();  // the stream reads the file that was checked
    return FMOD_System_CreateSound(system, path.c_str(), kSoundMode | FMOD_CREATESTREAM, &info, made);
  }
  std::string bytes;
  if (!GameFile::ReadOpened(file.Get(), bytes, why, kWholeSoundLimit))
    return FMOD_ERR_FILE_NOTFOUND;
  info.length = static_cast<unsigned int>(bytes.size());  // within the whole-read limit
  return FMOD_System_CreateSound(system, bytes.data(), kSoundMode | FMOD_OPENMEMORY, &info, made);
}
}  // namespace

Sound* AudioManager::CreateSound(std::string path, float volume)
{
  auto* sound = new Sound();
  // A missing, unreadable or undecodable file leaves mFmodSound null; playing
  // it is silent. The file is opened through the game-file check, so a pipe
  // or a device is refused rather than waited on, and the decoder sees only
  // the file that was checked.
  std::string why;
  GameFile::Descriptor file(GameFile::OpenRegular(path, why));
  if (file.Get() >= 0)
  {
    const FMOD_RESULT result = CreateChecked(mSystem, file, path, &sound->mFmodSound, why);
    if (result != FMOD_OK && why.empty())
      why = FMOD_ErrorString(result);
  }
  if (!sound->mFmodSound)
    Log(3, "Could not load sound \"" + path + "\": " + why + "; it stays silent");
  sound->mDefaultVolume = volume;
  sound->mName = path;
  mSounds.push_back(sound);
  return sound;
}

void AudioManager::RemoveSound(Sound* sound)
{
  auto it = std::find(mSounds.begin(), mSounds.end(), sound);
  if (it == mSounds.end())
    return;
  FMOD_Sound_Release(sound->mFmodSound);
  mSounds.erase(it);
}

void AudioManager::PauseAll()
{
  for (Sound* sound : mSounds)
    FMOD_Channel_SetPaused(sound->mChannel, 1);
}

void AudioManager::ResumeAll()
{
  for (Sound* sound : mSounds)
    FMOD_Channel_SetPaused(sound->mChannel, 0);
}

void AudioManager::ResetForTests()
{
  if (mSystem)
    FMOD_System_Release(mSystem);
  for (Sound* sound : mSounds)
    sound->mFmodSound = nullptr;  // released with the system
  mSystem = nullptr;
  mResult = FMOD_OK;
  mSounds.clear();
  mSoundVolume = mMusicVolume = 1.0f;
  mMusicMuted = mSoundMuted = false;
}

float AudioManager::EffectiveVolume(bool music) const
{
  if (music)
    return mMusicMuted ? 0.0f : mMusicVolume;
  return mSoundMuted ? 0.0f : mSoundVolume;
}
