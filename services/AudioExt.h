#pragma once
// Script-facing global volume functions; each acts on the AudioManager.
class AudioExt
{
public:
  static void SetMusicVolume(float volume);
  static void SetSoundVolume(float volume);
  static float GetMusicVolume();
  static float GetSoundVolume();
  static void MuteMusic();
  static void MuteSound();
  static void UnmuteMusic();
  static void UnmuteSound();
};
