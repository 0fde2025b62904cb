#pragma once
// Plays one sound asset for its game object; every late update sets the
// channel's volume from its own volume, the global volume of its class and
// whether its state is the active one.
#include "objects/Component.h"
#include "services/AssetHandle.h"
#include "services/Sound.h"

#include <string>

class CSound : public Component
{
public:
  static const char* ClassName() { return "CSound"; }

  CSound();
  ~CSound() override;

  void Initialize() override;
  void SetDefaults() override;
  void Update() override;
  void LateUpdate() override;
  void Free() override;
  Component* Clone() override;
  virtual void CopyFrom(const CSound& other);

  // Script methods.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void SetSound(const std::string& soundFile);
  void SetIsMusic(bool music);
  bool GetIsPlaying();

  // Volume that the late update sends, before the channel clamps it.
  float ComputeLateVolume() const;

  bool isPlaying = false;
  AssetHandle<Sound> mSound;
  float Volume = 1.0f;
  int LoopCount = 0;
  bool isMusic = false;

  // Factor for a component whose state is not the top of the stack.
  static constexpr float kBackgroundFactor = 0.2f;
};

// Registers CSound and its property descriptors with the component registry.
void RegisterCSound();
