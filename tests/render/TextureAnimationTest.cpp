/*
 * Tests of the sprite-sheet animation component. Each case writes a grey PNG sheet, and when asked
 * an ".anim" file, into the scratch folder, then gives one fixture-owned object a mesh renderer
 * showing that sheet and a CTextureAnimation. It then drives the component through Frames with
 * chosen frame times and checks its frame, its play state, the UV node of its material, the
 * object's scale and its log lines. The global frame time is saved in SetUp and restored in
 * TearDown. Tests that loop over cases call TearDown themselves, so each case starts from fresh
 * components on the same object. MakeSheet must run before Frames or UV, since both dereference
 * the animation pointer.
 */
#include "AnimTestFiles.h"
#include "LogCapture.h"
#include "TestComponents.h"
#include "TestScratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/FrameController.h"
#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "platform/d3d11/D3D11.h"
#include "render/CMeshRenderer.h"
#include "render/CTextureAnimation.h"
#include "render/SpriteAnimationSet.h"
#include "render/UVTransformNode.h"
#include "tests/render/ScopedAssetRegistry.h"

namespace
{

// A sprite sheet of the given size in the scratch folder, with its ".anim"
// beside it when rows are given; the animation component is added to an
// object whose mesh renderer shows the sheet.
class TextureAnimationTest : public ::testing::Test
{
protected:
  // Frames overwrites the engine-wide delta time, so the value found here is put back in TearDown
  // for the tests that run later.
  void SetUp() override { savedDelta = FrameController::GetInstance()->mDeltaTime; }
  void TearDown() override
  {
    FrameController::GetInstance()->mDeltaTime = savedDelta;
    // Also takes away the transform, which is why MakeSheet adds one back when it is missing.
    DeleteComponents(object);
  }

  // Every byte of the PNG is 200, so the picture is a plain grey with alpha 200; only its size
  // matters to these tests.
  void MakeSheet(const std::string& stem, unsigned width, unsigned height, const std::string& anim)
  {
    const std::string base = TestScratchDir() + "/" + stem;
    ASSERT_TRUE(
        d3d11::WritePNG((base + ".png").c_str(), width, height, std::vector<std::uint8_t>(width * height * 4, 200)));
    // A sheet left over from an earlier run under the same stem must not be read, so an empty
    // `anim` really means no file.
    std::filesystem::remove(base + ".anim");
    if (!anim.empty())
    {
      ASSERT_TRUE(WriteTextFile(base + ".anim", anim));
    }

    // The existing comment explains why a transform may be missing here.
    if (!object.transform)
      object.AddTransform();  // a case before this one deleted it
    auto* renderer = new CMeshRenderer();
    object.AddComponent(renderer, true, "CMeshRenderer");
    renderer->mMaterial.SetTexture(base + ".png");
    // An x scale of 3 shows how the animation rewrites y, which becomes 3 for square frames.
    object.transform->scale = XMFLOAT3(3, 1, 1);
    animation = new CTextureAnimation();
    object.AddComponent(animation, true, "CTextureAnimation");
  }

  // Each update runs on the component directly, with no state, and records the frame shown
  // afterwards. In the cases the fifth row field is 8, so a frame lasts 0.125 s and one update at
  // dt 0.125 moves exactly one frame.
  std::vector<unsigned> Frames(int updates, float dt)
  {
    FrameController::GetInstance()->mDeltaTime = dt;
    std::vector<unsigned> frames;
    for (int i = 0; i < updates; ++i)
    {
      animation->Update();
      frames.push_back(animation->mCurrentFrame);
    }
    return frames;
  }

  // The static_cast assumes the material carries a node named "uvTransform" of this type once the
  // animation is added.
  UVTransformNode& UV()
  {
    return *static_cast<UVTransformNode*>(animation->mMaterial->mMaterialData.FindNode("uvTransform"));
  }

  ScopedAssetRegistry registry;
  float savedDelta = 0;
  // The object belongs to no state, so nothing but these tests updates or draws it.
  GameObject object{"sprite", nullptr, false};
  CTextureAnimation* animation = nullptr;
};

TEST_F(TextureAnimationTest, FrameSequencesOfEachLoopType)
{
  struct Case
  {
    const char* what;
    AnimRow row;
    std::vector<unsigned> frames;
    bool playingAfter;
  };
  const Case cases[] = {
      {"loop", {"A", 4, 16, 1, 8}, {1, 2, 3, 0, 1, 2}, true},
      {"ping-pong", {"A", 4, 16, 2, 8}, {1, 2, 3, 2, 1, 0, 1, 2, 3, 2}, true},
      {"ping-pong of one frame stays on it", {"A", 1, 16, 2, 8}, {0, 0, 0, 0}, true},
      {"once rests on its last frame", {"A", 3, 16, 0, 8}, {1, 2, 2, 2}, false},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TearDown();
    // 65 x 17 is four 16-texel frames in one row, plus the spare texel column and row that the
    // frame arithmetic counts on.
    MakeSheet("loops" + std::to_string(n++), 65, 17, AnimFileText({c.row}, {"A"}));
    ASSERT_TRUE(animation->mIsPlaying);
    ASSERT_EQ(animation->mCurrentFrame, 0u);
    EXPECT_EQ(Frames(static_cast<int>(c.frames.size()), 0.125f), c.frames);
    EXPECT_EQ(animation->mIsPlaying, c.playingAfter);
  }
}

TEST_F(TextureAnimationTest, ChainedRowGoesOnToTheNextRow)
{
  // Row type 3 names row 1 as the next row, so the second update already lands on frame 0 of
  // "Land".
  MakeSheet("chain", 65, 33, AnimFileText({{"Jump", 2, 16, 3, 8, 1}, {"Land", 3, 16, 1, 8}}, {"Jump", "Land"}));
  EXPECT_EQ(animation->mCurrentAnimation->name, "Jump");
  EXPECT_EQ(Frames(2, 0.125f), (std::vector<unsigned>{1, 0}));
  EXPECT_EQ(animation->mCurrentAnimation->name, "Land");
  EXPECT_EQ(Frames(2, 0.125f), (std::vector<unsigned>{1, 2}));
}

TEST_F(TextureAnimationTest, FramesAdvanceWithTheScaledFrameTime)
{
  MakeSheet("timing", 65, 17, AnimFileText({{"A", 4, 16, 1, 8}}, {"A"}));
  // 0.05 s steps reach 0.125 s on the third; the excess is dropped.
  EXPECT_EQ(Frames(6, 0.05f), (std::vector<unsigned>{0, 0, 1, 1, 1, 2}));
  // One frame an update at most, however long the update.
  EXPECT_EQ(Frames(2, 10.0f), (std::vector<unsigned>{3, 0}));
  animation->mAnimationTimeScale = 0;
  EXPECT_EQ(Frames(3, 1.0f), (std::vector<unsigned>{0, 0, 0}));
  // 2 × 0.0625 s is one 0.125 s frame a step.
  animation->mAnimationTimeScale = 2;
  EXPECT_EQ(Frames(2, 0.0625f), (std::vector<unsigned>{1, 2}));
}

TEST_F(TextureAnimationTest, FrameOffsetScaleAndFlipsOnTheMaterial)
{
  // 257 texels wide, two rows: frames 64 / 256 = 0.25 wide, rows 0.5 high.
  MakeSheet("uv", 257, 129, AnimFileText({{"A", 4, 64, 1, 8}, {"B", 4, 64, 1, 8}}, {"A", "B"}));
  animation->PlayAnimation("B");
  Frames(2, 0.125f);  // frame 2 of row 1
  EXPECT_FLOAT_EQ(UV().mTextureScale.x, 0.25f);
  EXPECT_FLOAT_EQ(UV().mTextureScale.y, 0.5f);
  // Frame 2 starts at u = 2 × 0.25 and row 1 at v = 0.5; the material's offsets add a whole unit
  // on each axis.
  EXPECT_FLOAT_EQ(UV().mTextureOffset.x, 2 * 0.25f + 1);
  EXPECT_FLOAT_EQ(UV().mTextureOffset.y, 0.5f + 1);
  EXPECT_FLOAT_EQ(animation->mFrameOffset.x, 1.5f);
  // A frame is 64 x 64 texels: the object keeps its width and becomes square.
  EXPECT_FLOAT_EQ(object.transform->scale.y, 3);

  animation->FlipHorizontal(true);
  animation->FlipVertical(true);
  EXPECT_FLOAT_EQ(UV().mTextureScale.x, 0.25f);  // not before the next frame written
  Frames(1, 0.125f);                             // frame 3
  // Flipped, the offset sits at the right edge of frame 3: 3 × 0.25 + 0.25 = 1, and no whole unit
  // is added.
  EXPECT_FLOAT_EQ(UV().mTextureScale.x, -0.25f);
  EXPECT_FLOAT_EQ(UV().mTextureOffset.x, 4 * 0.25f);
  EXPECT_FLOAT_EQ(UV().mTextureScale.y, -0.5f);
  EXPECT_FLOAT_EQ(UV().mTextureOffset.y, 1.0f);  // mirrored within row 1: v runs 1 down to 0.5

  animation->StopCurrentAnimation();  // frame 0 is shown at once
  EXPECT_FALSE(animation->mIsPlaying);
  // The flips are still on, so frame 0 is read from its right edge, 0.25.
  EXPECT_FLOAT_EQ(UV().mTextureOffset.x, 0.25f);
}

// While it plays, the animation writes the object's y scale from its x scale
// in every update, whatever a script wrote there: frames 16 wide and
// (49 - 1) / 2 = 24 high make the y scale 1.5 times the x scale.
TEST_F(TextureAnimationTest, TheYScaleFollowsTheXScaleWhilePlaying)
{
  // 49 texels high holds two 24-texel rows plus the spare row. Every step below is followed by one
  // update at 0.01 s, shorter than a frame.
  MakeSheet("shape", 65, 49, AnimFileText({{"A", 4, 16, 1, 8}, {"B", 4, 16, 1, 8}}, {"A", "B"}));
  XMFLOAT3& scale = object.transform->scale;
  struct Step
  {
    const char* what;
    std::function<void()> act;
    float y;  // after one update
  };
  const Step steps[] = {
      {"a y scale of its own is replaced", [&] { scale.y = 5; }, 4.5f},
      {"the x scale leads", [&] { scale.x = 2; }, 3},
      {"also when time stands still",
       [&] {
         animation->mAnimationTimeScale = 0;
         scale.y = 5;
       },
       3},
      {"a paused animation leaves it",
       [&] {
         animation->mAnimationTimeScale = 1;
         animation->PauseCurrentAnimation();
         scale.y = 5;
       },
       5},
      {"playing again", [&] { animation->PlayAnimation("A"); }, 3},
      {"a negative x scale makes it negative", [&] { scale.x = -2; }, -3},
      {"stopping writes it once more",
       [&] {
         scale.y = 5;
         animation->StopCurrentAnimation();
       },
       -3},
      {"a stopped one leaves it", [&] { scale.y = 5; }, 5},
  };
  // The steps share the animation, so each one starts from the state the previous one left.
  for (const Step& s : steps)
  {
    s.act();
    Frames(1, 0.01f);
    EXPECT_FLOAT_EQ(scale.y, s.y) << s.what;
  }
}

TEST_F(TextureAnimationTest, ChangingAndPlayingAnimations)
{
  // Rows are indexed in the listed order "B", "A", so index 1 below names "A".
  MakeSheet("change", 65, 33, AnimFileText({{"A", 4, 16, 1, 8}, {"B", 4, 16, 1, 8}}, {"B", "A"}));
  EXPECT_EQ(animation->mCurrentAnimation->name, "B");  // the first listed row
  Frames(2, 0.125f);
  animation->PauseCurrentAnimation();
  // Paused, time passes but the frame stays where two updates left it.
  EXPECT_EQ(Frames(2, 0.125f), (std::vector<unsigned>{2, 2}));
  animation->PlayAnimation("B");  // already current: keeps its frame, plays on
  EXPECT_TRUE(animation->mIsPlaying);
  EXPECT_EQ(animation->mCurrentFrame, 2u);
  animation->ChangeCurrentAnimation(1u);
  EXPECT_EQ(animation->mCurrentAnimation->name, "A");
  EXPECT_EQ(animation->mCurrentFrame, 0u);

  // Only the lines logged while `log` lives are counted.
  LogCapture log;
  animation->PlayAnimation("C");
  animation->ChangeCurrentAnimation(2u);
  // Neither failed request moves off "A".
  EXPECT_EQ(log.Count("Animation doesn't exist"), 2);
  EXPECT_EQ(animation->mCurrentAnimation->name, "A");
}

// A name or index the sheet lacks: the line keeps its old words first, then
// says what was asked for, on which object, and which names there are.
TEST_F(TextureAnimationTest, MissingAnimationLineNamesTheRequestTheObjectAndTheNames)
{
  // The names are zero-padded R00 to R21. The expected line lists the first twenty and counts the
  // other two.
  std::vector<AnimRow> many;
  std::vector<std::string> manyNames;
  for (int i = 0; i < 22; ++i)
  {
    manyNames.push_back("R" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    many.push_back({manyNames.back(), 1, 16, 1, 8});
  }
  std::string firstTwenty;
  for (int i = 0; i < 20; ++i)
    firstTwenty += (i ? ", \"" : "\"") + manyNames[static_cast<std::size_t>(i)] + "\"";
  struct Case
  {
    const char* what;
    std::string anim;
    std::function<void(CTextureAnimation&)> ask;
    std::string line;
  };
  const std::string twoRows = AnimFileText({{"Idle", 4, 16, 1, 8}, {"Run", 4, 16, 1, 8}}, {"Run", "Idle"});
  const Case cases[] = {
      {"a name", twoRows, [](CTextureAnimation& a) { a.PlayAnimation("Jump"); },
       "Animation doesn't exist: \"Jump\" on object \"sprite\" (it has \"Run\", \"Idle\")"},
      {"a name in the wrong case", twoRows, [](CTextureAnimation& a) { a.ChangeCurrentAnimation(std::string("idle")); },
       "Animation doesn't exist: \"idle\" on object \"sprite\" (it has \"Run\", \"Idle\")"},
      {"an index past the rows", twoRows, [](CTextureAnimation& a) { a.PlayAnimation(2u); },
       "Animation doesn't exist: index 2 on object \"sprite\" (it has \"Run\", \"Idle\")"},
      {"the largest index", twoRows, [](CTextureAnimation& a) { a.ChangeCurrentAnimation(4294967295u); },
       "Animation doesn't exist: index 4294967295 on object \"sprite\" (it has \"Run\", \"Idle\")"},
      {"a sheet without a file", "", [](CTextureAnimation& a) { a.PlayAnimation(""); },
       "Animation doesn't exist: \"\" on object \"sprite\" (it has no animations)"},
      {"a sheet of many rows", AnimFileText(many, manyNames), [](CTextureAnimation& a) { a.PlayAnimation("Jump"); },
       "Animation doesn't exist: \"Jump\" on object \"sprite\" (it has " + firstTwenty + " and 2 more)"},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TearDown();
    MakeSheet("missing" + std::to_string(n++), 65, 33, c.anim);
    // Kept to show that a failed request leaves the current animation pointer unchanged.
    const SpriteAnimation* before = animation->mCurrentAnimation;
    LogCapture log;
    c.ask(*animation);
    EXPECT_EQ(CountLogLinesEndingWith(c.line), 1) << log.All();
    EXPECT_EQ(log.Count("Animation doesn't exist"), 1) << log.All();
    EXPECT_EQ(animation->mCurrentAnimation, before);
  }
}

TEST_F(TextureAnimationTest, SheetsWithoutAUsableFileHaveNoAnimations)
{
  {
    LogCapture log;
    // 64 is no multiple of 16 plus a spare texel, but with no file there are no rows to check
    // against it.
    MakeSheet("plain", 64, 64, "");  // no file: nothing said
    EXPECT_EQ(log.Count(".anim"), 0);
    EXPECT_EQ(log.Count("ERROR: Problem loading"), 0);
  }
  ASSERT_NE(animation->mAnimationSet, nullptr);
  EXPECT_TRUE(animation->mAnimationSet->mAnimations.empty());
  EXPECT_FALSE(animation->mIsPlaying);
  EXPECT_EQ(animation->mCurrentAnimation, nullptr);
  // This only has to run through without a current animation; nothing is checked afterwards.
  Frames(2, 0.5f);  // nothing to play

  TearDown();
  LogCapture log;
  // Eight frames of 16 texels need 128 texels, twice the sheet's width, so the row is refused and
  // the set stays empty.
  MakeSheet("toowide", 64, 64, AnimFileText({{"A", 8, 16, 1, 8}}, {"A"}));
  EXPECT_EQ(log.Count("toowide.anim(11): \"A\": 8 frames do not fit a sheet 64 texels wide"), 1) << log.All();
  EXPECT_TRUE(animation->mAnimationSet->mAnimations.empty());
  EXPECT_EQ(animation->mCurrentAnimation, nullptr);
}

TEST_F(TextureAnimationTest, CopyHasNoAnimationsUntilInitialised)
{
  MakeSheet("copy", 65, 17, AnimFileText({{"A", 4, 16, 1, 8}}, {"A"}));
  Frames(1, 0.125f);
  animation->mAnimationTimeScale = 0.5f;
  // The copy keeps frame, time scale and play flag, but not the animation set or the current
  // animation.
  Component* copy = animation->Clone();
  auto* c = static_cast<CTextureAnimation*>(copy);
  EXPECT_EQ(c->mAnimationSet, nullptr);
  EXPECT_EQ(c->mCurrentAnimation, nullptr);
  EXPECT_EQ(c->mCurrentFrame, 1u);
  EXPECT_FLOAT_EQ(c->mAnimationTimeScale, 0.5f);
  EXPECT_TRUE(c->mIsPlaying);
  // With no current animation the playing flag alone does nothing.
  c->Update();  // no current animation: nothing happens
  delete copy;
}

}  // namespace
