/*
 * Script-side volume controls that read and write the AudioManager singleton's global music and
 * effect settings directly.
 */
#include "services/AudioExt.h"

#include "services/AudioManager.h"

// The volume is stored as given, with no clamping. Muting never changes it, so unmuting returns to
// this value.
void AudioExt::SetMusicVolume(float volume) { AudioManager::GetInstance()->mMusicVolume = volume; }
void AudioExt::SetSoundVolume(float volume) { AudioManager::GetInstance()->mSoundVolume = volume; }
// This reads the effective value, so a muted class reports 0 even though its stored volume is
// kept.
float AudioExt::GetMusicVolume() { return AudioManager::GetInstance()->EffectiveVolume(true); }
float AudioExt::GetSoundVolume() { return AudioManager::GetInstance()->EffectiveVolume(false); }
void AudioExt::MuteMusic() { AudioManager::GetInstance()->mMusicMuted = true; }
void AudioExt::MuteSound() { AudioManager::GetInstance()->mSoundMuted = true; }
void AudioExt::UnmuteMusic() { AudioManager::GetInstance()->mMusicMuted = false; }
void AudioExt::UnmuteSound() { AudioManager::GetInstance()->mSoundMuted = false; }
