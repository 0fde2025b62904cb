#pragma once
// Owns the FMOD-shaped sound system, creates every Sound, pauses and resumes
// all sounds with the window's focus and holds the global music and effect
// volumes that scripts set through AudioExt.
#include "core/ISingleton.h"
#include "platform/fmod/Fmod.h"

#include <string>
#include <vector>

class Sound;

class AudioManager : public ISingleton
{
public:
  static AudioManager* GetInstance();

  // Test-owned managers are fine; the engine uses GetInstance.
  AudioManager();
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  // Sets the sound system up; a failure with no way on ends the process.
  void Init();
  Sound* CreateSound(std::string path, float volume);
  void RemoveSound(Sound* sound);
  void PauseAll();
  void ResumeAll();

  // Releases the sound system and forgets every sound, back to the state
  // GetInstance made (tests only).
  void ResetForTests();

  // Global volume for a class of sound: 0 while muted.
  float EffectiveVolume(bool music) const;

  FMOD_SYSTEM* mSystem = nullptr;
  FMOD_RESULT mResult = FMOD_OK;
  int mSpeakerMode = 0;
  unsigned int mCaps = 0;
  unsigned int mVersion = 0;
  int mNumDrivers = 0;
  char mDriverName[256] = {};
  std::vector<Sound*> mSounds;
  float mSoundVolume = 1.0f;
  float mMusicVolume = 1.0f;
  bool mMusicMuted = false;
  bool mSoundMuted = false;
};
