#include "services/CSound.h"

#include "objects/ComponentRegistry.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "services/AssetManager.h"
#include "services/AudioManager.h"

CSound::CSound() = default;

// The handle gives its use back when it is destroyed.
CSound::~CSound() = default;

// A loaded isPlaying never starts a sound; only Play does.
void CSound::Initialize() { isPlaying = false; }

void CSound::SetDefaults()
{
  isMusic = false;
  Volume = 1.0f;
  LoopCount = 0;
  myType = ClassName();
}

void CSound::Update() {}

float CSound::ComputeLateVolume() const
{
  float volume = Volume * AudioManager::GetInstance()->EffectiveVolume(isMusic);
  BaseState* top = GSM::GetInstance()->GetTopState();
  BaseState* mine = gameObject ? gameObject->mState : nullptr;
  if (!top || top != mine)
    volume *= kBackgroundFactor;
  return volume;
}

void CSound::LateUpdate()
{
  if (Sound* sound = mSound.Get())
    FMOD_Channel_SetVolume(sound->mChannel, ComputeLateVolume());
}

void CSound::Free()
{
  if (mSound.mId != 0)
    AssetManager::GetInstance()->Release(mSound);
}

Component* CSound::Clone() { return CloneComponent(*this); }

void CSound::CopyFrom(const CSound& other)
{
  if (&other == this)
    return;
  // Assigning a handle keeps its old use: give it back before re-pointing.
  if (mSound.mId != 0)
    AssetManager::GetInstance()->Release(mSound);
  mSound = other.mSound;
  Volume = other.Volume;
  LoopCount = other.LoopCount;
  isPlaying = other.isPlaying;
  isMusic = other.isMusic;
  enabled = other.enabled;
  myType = other.myType;
}

void CSound::Play()
{
  if (isPlaying)
    return;
  if (Sound* sound = mSound.Get())
  {
    FMOD_SYSTEM* system = AudioManager::GetInstance()->mSystem;
    FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound->mFmodSound, 1, &sound->mChannel);
    FMOD_Channel_SetLoopCount(sound->mChannel, LoopCount);
    float volume = (Volume > 0.0f && Volume <= 1.0f) ? Volume : sound->mDefaultVolume;
    FMOD_Channel_SetVolume(sound->mChannel, volume);
    FMOD_Channel_SetPaused(sound->mChannel, 0);
  }
  isPlaying = true;
}

void CSound::Stop()
{
  if (!isPlaying)
    return;
  if (Sound* sound = mSound.Get())
    FMOD_Channel_Stop(sound->mChannel);
  isPlaying = false;
}

void CSound::Pause()
{
  if (!isPlaying)
    return;
  if (Sound* sound = mSound.Get())
    FMOD_Channel_SetPaused(sound->mChannel, 1);
  isPlaying = false;
}

void CSound::UnPause()
{
  if (isPlaying)
    return;
  if (Sound* sound = mSound.Get())
    FMOD_Channel_SetPaused(sound->mChannel, 0);
  isPlaying = true;
}

void CSound::SetSound(const std::string& soundFile)
{
  if (soundFile == mSound.GetName())
    return;
  if (isPlaying)
  {
    if (Sound* sound = mSound.Get())
      FMOD_Channel_Stop(sound->mChannel);
    isPlaying = false;
  }
  AssetManager* assets = AssetManager::GetInstance();
  if (mSound.mId != 0)
    assets->Release(mSound);
  // A sound that cannot be loaded was told once, with its file and reason,
  // when it was read.
  mSound = assets->GetSound(soundFile);
}

void CSound::SetIsMusic(bool music) { isMusic = music; }

// A sound that could not be loaded stays silent, so it never reports playing;
// isPlaying itself keeps the component's own record for Play and Stop.
bool CSound::GetIsPlaying()
{
  const Sound* sound = mSound.Get();
  return isPlaying && sound && sound->mFmodSound;
}

void RegisterCSound()
{
  static const ComponentProperty kProperties[] = {
      {"float", "Volume", COMPONENT_MEMBER_OFFSET(CSound, Volume), sizeof(float)},
      {"int", "LoopCount", COMPONENT_MEMBER_OFFSET(CSound, LoopCount), sizeof(int)},
      {"bool", "isMusic", COMPONENT_MEMBER_OFFSET(CSound, isMusic), sizeof(bool)},
  };
  RegisterComponentClass<CSound>(kProperties);
}
