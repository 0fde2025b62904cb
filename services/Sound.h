#pragma once
// A sound asset: the decoded sound and the channel of its latest play. The
// channel is shared by every sound component holding this asset.
#include "platform/fmod/Fmod.h"
#include "services/Asset.h"

class Sound : public Asset
{
public:
  Sound();
  ~Sound() override;

  FMOD_SOUND* mFmodSound = nullptr;  // null when the file was missing or unreadable
  FMOD_CHANNEL* mChannel = nullptr;  // latest play; stale handles are harmless
  float mDefaultVolume = 0.0f;
};
