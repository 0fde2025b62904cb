#pragma once

#include <string>

#include "objects/Component.h"
#include "platform/dxmath/DirectXMath.h"

class Material;
class SpriteAnimation;
class SpriteAnimationSet;

// Plays sprite-sheet animations on its object's mesh renderer: the sheet is
// the material's texture, one animation per row of equally wide frames, read
// from the ".anim" file next to the texture (same folder and stem). Each frame
// written sets the material's texture offset and scale, and keeps the object's
// y scale in the proportion of one frame.
class CTextureAnimation : public Component
{
public:
  static const char* ClassName() { return "CTextureAnimation"; }

  CTextureAnimation();
  ~CTextureAnimation() override;
  CTextureAnimation(const CTextureAnimation&) = delete;
  CTextureAnimation& operator=(const CTextureAnimation&) = delete;

  void Initialize() override;
  void SetDefaults() override;
  void Update() override;
  void Free() override;
  Component* Clone() override;
  // Playing flag, material, time scale, frame, enabled and type; no animations.
  virtual void CopyFrom(const CTextureAnimation& other);

  // Script methods.
  void ChangeCurrentAnimation(std::string animationSetName);
  void ChangeCurrentAnimation(unsigned int index);
  void PlayAnimation(std::string AnimationName);
  void PlayAnimation(unsigned int animIndex);
  void PauseCurrentAnimation();
  void StopCurrentAnimation();
  void FlipHorizontal(bool flip);
  void FlipVertical(bool flip);

  // Writes the current frame's texture offset and scale into the material.
  void ApplyFrameUV();
  // The animation file of a texture file: same folder and stem, ".anim".
  static std::string AnimationFilePath(const std::string& texturePath);
  // Reads an animation file into set for a sprite sheet of the given size;
  // true when set holds the file's animations. The archive reader stands above
  // the renderer: start-up sets it. None: no file is read.
  using AnimationFileReader = bool (*)(const std::string& path, unsigned sheetWidth, unsigned sheetHeight,
                                       SpriteAnimationSet& set);
  static void SetAnimationFileReader(AnimationFileReader reader);

  float mAnimationTimeScale = 1.0f;
  XMFLOAT2 mFrameOffset{0.0f, 0.0f};             // texture-coordinate offset last written
  Material* mMaterial = nullptr;                 // the material of the object's mesh renderer
  SpriteAnimationSet* mAnimationSet = nullptr;   // owned
  SpriteAnimation* mCurrentAnimation = nullptr;  // an animation of the set
  bool mIsPlaying = false;
  unsigned mCurrentFrame = 0;
  float mFrameTimer = 0.0f;  // seconds accumulated toward the next frame
  bool mFlipHorizontal = false;
  bool mFlipVertical = false;
  bool mPlayForward = true;  // direction of ping-pong playback

private:
  // The line for an animation asked for (`asked`: the quoted name or the
  // index) that the set lacks: the object and the names it has.
  void ReportMissing(const std::string& asked) const;
  void LoadAnimationFile();
  void AdvanceFrame();
};

// Registers the class and its editable members with the component registry.
void RegisterCTextureAnimation();
