/*
 * Plays sprite-sheet animations by rewriting the texture offset and scale of the object's
 * mesh-renderer material. Initialize finds or adds the renderer, creates the owned animation set
 * and loads the ".anim" file beside the material's texture through one reader shared by every
 * instance. A successful load selects animation 0 and starts playing. Each Update adds scaled
 * time, steps at most one frame once a frame's duration has passed, applies the loop rule at the
 * row's end, and then writes that frame's rectangle into the material. Script calls switch, pause,
 * stop or flip the animation between updates.
 */
#include "render/CTextureAnimation.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "core/FrameController.h"
#include "core/Log.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "render/CMeshRenderer.h"
#include "render/Material.h"
#include "render/SpriteAnimationSet.h"
#include "services/Texture2D.h"

CTextureAnimation::CTextureAnimation() { enabled = true; }

// mCurrentAnimation points into this set and is never deleted on its own.
CTextureAnimation::~CTextureAnimation() { delete mAnimationSet; }

void CTextureAnimation::SetDefaults()
{
  mIsPlaying = false;
  mCurrentFrame = 0;
  mFrameTimer = 0.0f;
  mAnimationTimeScale = 1.0f;
  // The set is owned: a second SetDefaults must not leak it.
  delete mAnimationSet;
  mAnimationSet = nullptr;
  mCurrentAnimation = nullptr;
  mPlayForward = true;
  myType = ClassName();
}

void CTextureAnimation::Initialize()
{
  if (!gameObject)
    return;
  // When no renderer is found, one is added, so the material pointer below always has a renderer
  // to come from.
  Component* filed = gameObject->FindComponent(CMeshRenderer::ClassName(), false);
  auto* renderer = ComponentCast<CMeshRenderer>(filed);
  if (!filed)
    renderer = gameObject->AddComponent<CMeshRenderer>();
  // The set is created before the renderer check, so it exists even without a renderer;
  // LoadAnimationFile swaps the file's animations into it.
  if (!mAnimationSet)
    mAnimationSet = new SpriteAnimationSet();
  if (!renderer)
    return;
  // This points into the renderer's member, so it is valid only as long as that renderer exists.
  mMaterial = &renderer->mMaterial;
  LoadAnimationFile();
}

namespace
{
// While this is null, LoadAnimationFile returns without reading, and the component has no
// animations.
CTextureAnimation::AnimationFileReader gAnimationFileReader = nullptr;
}

void CTextureAnimation::SetAnimationFileReader(AnimationFileReader reader) { gAnimationFileReader = reader; }

std::string CTextureAnimation::AnimationFilePath(const std::string& texturePath)
{
  const std::filesystem::path path(texturePath);
  // Example: "art/hero.png" gives "art/hero.anim".
  return path.parent_path().string() + "/" + path.stem().string() + ".anim";
}

void CTextureAnimation::LoadAnimationFile()
{
  Texture2D* texture = mMaterial->GetTexture();
  // A material without a texture file has no animations.
  if (!texture || texture->mFileID.path.empty() || texture->mFileID.path == "UNASSIGNED")
    return;
  const std::string path = AnimationFilePath(texture->mFileID.path);

  // The file is read into a local set and swapped in only on success, so a failed read keeps the
  // earlier animations; the replaced maps end up in this local and are destroyed on return.
  SpriteAnimationSet loaded;
  if (!gAnimationFileReader || !gAnimationFileReader(path, texture->mWidth, texture->mHeight, loaded))
    return;
  mAnimationSet->mAnimations.swap(loaded.mAnimations);
  mAnimationSet->mAnimationsByIndex.swap(loaded.mAnimationsByIndex);
  // The current animation belonged to the map just replaced.
  mCurrentAnimation = nullptr;
  // Selects the animation listed first; with an empty list it only logs the missing index 0.
  ChangeCurrentAnimation(0u);
  mIsPlaying = true;
  mAnimationSet->RebuildIndices();
}

void CTextureAnimation::Update()
{
  if (!mIsPlaying || !mMaterial || !mCurrentAnimation)
    return;
  // A frame lasts 1 / animationSpeed seconds of scaled time: speed 10 with time scale 2 steps a
  // frame every 0.05 real seconds.
  mFrameTimer += FrameController::GetInstance()->GetDeltaTime() * mAnimationTimeScale;
  if (mFrameTimer >= 1.0f / mCurrentAnimation->animationSpeed)
  {
    // The timer restarts at zero instead of keeping the surplus, so even a long delta advances
    // only one frame.
    mFrameTimer = 0.0f;
    AdvanceFrame();
  }
  // The UV is written on every update, not only on a frame step, so flips and texture size changes
  // show at once.
  if (mCurrentAnimation)
    ApplyFrameUV();
}

// Ping-pong example with 4 frames: forward 0, 1, 2, 3; the step to 4 reaches the end, turns
// backward and lands on 2; then 1, 0; from 0 the direction turns forward at frame 1, giving 0 1 2
// 3 2 1 0 1 2.
void CTextureAnimation::AdvanceFrame()
{
  if (mPlayForward)
    ++mCurrentFrame;
  else if (mCurrentFrame == 0)
  {
    mPlayForward = true;
    mCurrentFrame = 1;
  }
  else
    --mCurrentFrame;

  const unsigned frameCount = mCurrentAnimation->frameCount;
  if (mCurrentFrame < frameCount)
    return;
  switch (mCurrentAnimation->loopType)
  {
    case LoopRepeat:
      mCurrentFrame = 0;
      break;
    case LoopPingPong:
      mPlayForward = !mPlayForward;
      // A row of fewer than two frames has nowhere to turn back to.
      mCurrentFrame = frameCount >= 2 ? frameCount - 2 : 0;
      break;
    case LoopChain:
      mCurrentFrame = 0;
      // The frame is reset first; if the chained animation is the current one, the change returns
      // early, and the row restarts at 0 still playing.
      ChangeCurrentAnimation(mCurrentAnimation->nextAnimationIndex);
      break;
    default:
      // A finished one-shot row rests on its last frame.
      mIsPlaying = false;
      mCurrentFrame = frameCount > 0 ? frameCount - 1 : 0;
      break;
  }
}

void CTextureAnimation::ApplyFrameUV()
{
  if (!mMaterial || !mCurrentAnimation)
    return;
  // Material reports 1 when no node answers the size messages, and the check below turns that
  // away.
  const float width = static_cast<float>(mMaterial->GetTextureWidth(0));
  const float height = static_cast<float>(mMaterial->GetTextureHeight(0));
  // A sheet needs two texels a side for the frame arithmetic below.
  if (width < 2.0f || height < 2.0f)
    return;
  const size_t listed = mAnimationSet ? mAnimationSet->mAnimationsByIndex.size() : 0;
  // Each listed animation gets an equal share of the sheet's height: 4 animations give fh = 0.25.
  const float rows = static_cast<float>(std::max<size_t>(listed, 1));
  const SpriteAnimation& animation = *mCurrentAnimation;
  // A frame set from outside (archive, script) never points past the row.
  const unsigned frame = animation.frameCount > 0 ? std::min(mCurrentFrame, animation.frameCount - 1) : 0;

  // fw is the frame's width as a share of width - 1 texels.
  const float fw = animation.frameWidth / (width - 1.0f);
  const float fh = 1.0f / rows;
  XMFLOAT2 offset(static_cast<float>(frame) * fw + 1.0f, static_cast<float>(animation.rowIndex) * fh + 1.0f);
  XMFLOAT2 scale(fw, fh);
  // The offset moves to the frame's right edge and the scale turns negative, so u runs right to
  // left across the same frame.
  if (mFlipHorizontal)
  {
    offset.x = static_cast<float>(frame + 1) * fw;
    scale.x = -fw;
  }
  if (mFlipVertical)
  {
    // Mirrored inside the same row, as the horizontal flip is inside its frame.
    offset.y = static_cast<float>(animation.rowIndex + 1) * fh;
    scale.y = -fh;
  }
  mMaterial->SetTextureScale(scale, 0);
  mMaterial->SetTextureOffset(offset, 0);
  mFrameOffset = offset;

  // This equals frameWidth texels, since fw was frameWidth / (width - 1).
  const float frameTexelsWide = (width - 1.0f) * fw;
  if (gameObject && gameObject->transform && frameTexelsWide > 0.0f)
  {
    XMFLOAT3& s = gameObject->transform->scale;
    // Keeps the shape of one frame: a 257-texel-tall sheet with 4 rows gives 64 texels per frame,
    // and with frameWidth 32 the y scale becomes twice the x scale.
    s.y = ((height - 1.0f) * fh) / frameTexelsWide * s.x;
  }
}

void CTextureAnimation::Free() {}

Component* CTextureAnimation::Clone() { return CloneComponent(*this); }

// The copy gets no set and no current animation, so its Update returns early; mMaterial still
// points at the source's material.
void CTextureAnimation::CopyFrom(const CTextureAnimation& other)
{
  if (&other == this)
    return;
  mIsPlaying = other.mIsPlaying;
  mMaterial = other.mMaterial;
  mAnimationTimeScale = other.mAnimationTimeScale;
  mCurrentFrame = other.mCurrentFrame;
  enabled = other.enabled;
  myType = other.myType;
  delete mAnimationSet;
  mAnimationSet = nullptr;
  mCurrentAnimation = nullptr;
}

namespace
{
// A sheet may hold a row per texel of its height: the line names this many.
constexpr std::size_t kNamesListed = 20;
}  // namespace

// Example: a set of 25 names lists the first 20 and ends with " and 5 more".
void CTextureAnimation::ReportMissing(const std::string& asked) const
{
  std::string line = "Animation doesn't exist: " + asked + " on object \"" +
                     (gameObject ? gameObject->GetName() : std::string()) + "\" (";
  const std::vector<std::string> none;
  const std::vector<std::string>& names = mAnimationSet ? mAnimationSet->mAnimationsByIndex : none;
  if (names.empty())
    line += "it has no animations";
  else
    line += "it has ";
  for (std::size_t i = 0; i < names.size() && i < kNamesListed; ++i)
    line += (i ? ", \"" : "\"") + names[i] + "\"";
  if (names.size() > kNamesListed)
    line += " and " + std::to_string(names.size() - kNamesListed) + " more";
  Log(3, line + ")");
}

void CTextureAnimation::ChangeCurrentAnimation(std::string animationSetName)
{
  SpriteAnimation* animation = mAnimationSet ? mAnimationSet->GetAnimation(animationSetName) : nullptr;
  if (!animation)
  {
    ReportMissing("\"" + animationSetName + "\"");
    return;
  }
  // Asking for the running animation keeps its frame; PlayAnimation sets the playing flag itself
  // because this early return leaves a paused animation paused.
  if (animation == mCurrentAnimation)
    return;
  mCurrentAnimation = animation;
  mCurrentFrame = 0;
  mIsPlaying = true;
}

void CTextureAnimation::ChangeCurrentAnimation(unsigned int index)
{
  // An out-of-range index is logged as "index N" and leaves the current animation unchanged.
  if (!mAnimationSet || index >= mAnimationSet->mAnimationsByIndex.size())
  {
    ReportMissing("index " + std::to_string(index));
    return;
  }
  ChangeCurrentAnimation(mAnimationSet->mAnimationsByIndex[index]);
}

void CTextureAnimation::PlayAnimation(std::string AnimationName)
{
  ChangeCurrentAnimation(AnimationName);
  mIsPlaying = true;
}

void CTextureAnimation::PlayAnimation(unsigned int animIndex)
{
  ChangeCurrentAnimation(animIndex);
  mIsPlaying = true;
}

void CTextureAnimation::PauseCurrentAnimation() { mIsPlaying = false; }

void CTextureAnimation::StopCurrentAnimation()
{
  // Update skips a component that is not playing, so frame 0 is written here directly.
  mCurrentFrame = 0;
  mIsPlaying = false;
  if (mCurrentAnimation)
    ApplyFrameUV();
}

void CTextureAnimation::FlipHorizontal(bool flip) { mFlipHorizontal = flip; }

void CTextureAnimation::FlipVertical(bool flip) { mFlipVertical = flip; }

void RegisterCTextureAnimation()
{
  // Only the time scale is registered as an editable member, by its offset and size.
  static const ComponentProperty properties[] = {
      {"float", "mAnimationTimeScale", COMPONENT_MEMBER_OFFSET(CTextureAnimation, mAnimationTimeScale), sizeof(float)},
  };
  RegisterComponentClass<CTextureAnimation>(properties);
}
