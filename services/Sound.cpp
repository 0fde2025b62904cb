/*
 * Marks the asset as a sound and, on destruction, removes it from the audio manager.
 */
#include "services/Sound.h"

#include "services/AudioManager.h"

Sound::Sound() { type = TypeSound; }

Sound::~Sound() { AudioManager::GetInstance()->RemoveSound(this); }
