// An animated sprite and particles drawn on a real device (headless Mesa
// through SDL's offscreen driver); frames are written as PNGs into the build folder.
#include "AnimTestFiles.h"
#include "TestScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/FrameController.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/d3d11/D3D11.h"
#include "render/CCamera.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/CTextureAnimation.h"
#include "render/Renderer.h"
#include "PixelTestRenderer.h"

namespace
{

using pixeltest::Pixel;

// 50 pixels per world unit for the default camera at (0, 0, -10); the world
// origin is at pixel (400, 300).
class SpriteAndParticlePixelTest : public pixeltest::PixelSuite
{
protected:
  void SetUp() override
  {
    if (!Renderer::getInstance()->HasDevice())
      GTEST_SKIP() << "no OpenGL 3.3 device here";
    const Engine* engine = Engine::GetInstance();
    if (engine->WindowWidth != pixeltest::kWindowWidth || engine->WindowHeight != pixeltest::kWindowHeight)
      GTEST_SKIP() << "the window was opened at another size";
    savedDelta = FrameController::GetInstance()->mDeltaTime;
    state = new BlankState();
    state->active = true;
    GSM::GetInstance()->PushState(state);
    AddCamera();
  }

  void TearDown() override
  {
    if (!state)
      return;
    FrameController::GetInstance()->mDeltaTime = savedDelta;
    Renderer* renderer = Renderer::getInstance();
    renderer->mMeshRenderers.clear();
    renderer->mLights.clear();
    GSM::GetInstance()->RemoveState(state);
  }

  GameObject* MakeObject(const char* name, XMFLOAT3 pos, XMFLOAT3 scale = {1, 1, 1})
  {
    GameObject* o = new GameObject(name, state, false);
    o->transform->position = pos;
    o->transform->scale = scale;
    return o;
  }

  void AddCamera()
  {
    CCamera* camera = new CCamera();
    MakeObject("camera", {0, 0, -10})->AddComponent(camera, true, "CCamera");
    camera->DispatchClickMessages = false;
  }

  // An image of `width` x `height` whose columns are coloured by `colour(x)`.
  static std::string WriteImage(const std::string& name, unsigned width, unsigned height, Pixel (*colour)(unsigned x))
  {
    std::vector<std::uint8_t> rgba;
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
      {
        const Pixel p = colour(x);
        rgba.insert(rgba.end(), {std::uint8_t(p.r), std::uint8_t(p.g), std::uint8_t(p.b), 255});
      }
    const std::string path = TestScratchDir() + "/" + name;
    EXPECT_TRUE(d3d11::WritePNG(path.c_str(), width, height, rgba));
    return path;
  }

  void Frame(float dt, const char* png)
  {
    FrameController::GetInstance()->mDeltaTime = dt;
    state->Update();
    Renderer::getInstance()->mMeshRenderers.clear();
    Renderer::getInstance()->mLights.clear();
    state->Draw();
    ASSERT_NO_FATAL_FAILURE(ReadBack());
    SavePNG(png);
  }

  static unsigned PxX(float x) { return static_cast<unsigned>(400.0f + 50.0f * x); }
  static unsigned PxY(float y) { return static_cast<unsigned>(300.0f - 50.0f * y); }

  BlankState* state = nullptr;
  float savedDelta = 0;
};

void ExpectPixel(const Pixel& got, const Pixel& want, const std::string& where)
{
  SCOPED_TRACE(where);
  EXPECT_NEAR(got.r, want.r, 4);
  EXPECT_NEAR(got.g, want.g, 4);
  EXPECT_NEAR(got.b, want.b, 4);
}

// A two-frame sheet: frame 0 red, frame 1 green, 16 texels each, plus the one
// spare texel column the frame arithmetic counts on.
TEST_F(SpriteAndParticlePixelTest, AnimatedSpriteShowsEachFrameInTurn)
{
  const std::string sheet = WriteImage("pixel_sheet.png", 33, 17, [](unsigned x) {
    return x < 16 ? Pixel{255, 0, 0} : x < 32 ? Pixel{0, 255, 0} : Pixel{0, 0, 255};
  });
  ASSERT_TRUE(WriteTextFile(TestScratchDir() + "/pixel_sheet.anim", AnimFileText({{"Blink", 2, 16, 1, 8}}, {"Blink"})));

  GameObject* sprite = MakeObject("sprite", {0, 0, 0}, {4, 1, 1});
  auto* renderer = new CMeshRenderer();
  sprite->AddComponent(renderer, true, "CMeshRenderer");
  renderer->mMaterial.SetTexture(sheet);
  auto* animation = new CTextureAnimation();
  sprite->AddComponent(animation, true, "CTextureAnimation");
  ASSERT_TRUE(animation->mIsPlaying);

  Frame(0.01f, "anim_frame0.png");
  EXPECT_FLOAT_EQ(sprite->transform->scale.y, 4);  // square frames keep the sprite square
  ExpectPixel(At(PxX(0), PxY(0)), {255, 0, 0}, "frame 0");
  ExpectPixel(At(PxX(-1.5f), PxY(1.5f)), {255, 0, 0}, "frame 0, top left");
  ExpectPixel(At(PxX(0), PxY(2.5f)), {0, 0, 0}, "above the sprite");

  Frame(0.125f, "anim_frame1.png");
  ExpectPixel(At(PxX(0), PxY(0)), {0, 255, 0}, "frame 1");
  ExpectPixel(At(PxX(1.5f), PxY(-1.5f)), {0, 255, 0}, "frame 1, bottom right");
}

// Two emitters whose particles stand still where they are born: one opaque
// red in alpha blending, one blue added over a green sprite.
TEST_F(SpriteAndParticlePixelTest, ParticlesAreDrawnThroughTheCamera)
{
  const std::string white = WriteImage("pixel_white.png", 4, 4, [](unsigned) { return Pixel{255, 255, 255}; });
  auto addEmitter = [&](XMFLOAT3 pos, Color colour, int blend) {
    GameObject* o = MakeObject("emitter", pos);
    auto* emitter = new CParticleEmitter();
    o->AddComponent(emitter, true, "CParticleEmitter");
    auto* renderer = static_cast<CParticleRenderer*>(o->FindComponent("CParticleRenderer", false));
    EXPECT_NE(renderer, nullptr);  // the emitter brings its renderer
    renderer->mMaterial.SetTexture(white);
    renderer->blendState = blend;
    emitter->mParticlesPerSecond = 1000;
    emitter->mMinSpeed = emitter->mMaxSpeed = 0;
    emitter->mMinLifetime = emitter->mMaxLifetime = 100;
    emitter->mStartSize = emitter->mEndSize = 0.5f;  // a quad one unit wide
    emitter->mStartColor = emitter->mEndColor = colour;
    return emitter;
  };
  addEmitter({-3, 0, 0}, Color(1, 0, 0, 1), 0);
  addEmitter({3, 0, 0}, Color(0, 0, 1, 1), 1);
  CParticleEmitter* offscreen = addEmitter({100, 0, 0}, Color(1, 1, 1, 1), 0);

  GameObject* backdrop = MakeObject("backdrop", {3, 0, 5}, {1, 1, 1});
  auto* sprite = new CMeshRenderer();
  backdrop->AddComponent(sprite, true, "CMeshRenderer");
  sprite->mMaterial.SetTexture(white);
  Color green(0, 0.5f, 0, 1);
  sprite->mMaterial.ForwardMessage("ChangeColor", &green);

  Frame(0.01f, "particles_frame.png");
  EXPECT_EQ(offscreen->mCurrentParticleCount, 1);  // simulated, but culled for this camera
  ExpectPixel(At(PxX(-3), PxY(0)), {255, 0, 0}, "red particle");
  ExpectPixel(At(PxX(-3.4f), PxY(0.4f)), {255, 0, 0}, "red particle corner");
  ExpectPixel(At(PxX(-3.7f), PxY(0)), {0, 0, 0}, "beside the red particle");
  ExpectPixel(At(PxX(3), PxY(0)), {0, 255, 255}, "blue added over green");
  ExpectPixel(At(PxX(3), PxY(0.7f)), {0, 0, 0}, "above both");
}

// A sheet of 3 x 3 frames of 16 x 16 texels (plus the spare texel column and
// row), each frame drawn in one colour channel, which differs from those of
// the frames beside, above and below it. A frame's cell is a fraction of a
// texel off its drawing and the filter reads half a texel further, so the
// drawings keep their top two and bottom one texel rows, and their left two
// and right one columns, transparent: then no frame shows a trace of another.
TEST_F(SpriteAndParticlePixelTest, FramesWithTheAdvisedBorderShowNothingOfTheirNeighbours)
{
  static const auto channel = [](unsigned row, unsigned frame) { return (row + frame) % 3; };
  std::vector<std::uint8_t> rgba;
  for (unsigned y = 0; y < 49; ++y)
    for (unsigned x = 0; x < 49; ++x)
    {
      const unsigned fx = x % 16, fy = y % 16;
      const bool drawn = x < 48 && y < 48 && fx >= 2 && fx < 15 && fy >= 2 && fy < 15;
      const unsigned c = channel(y / 16, x / 16);
      rgba.insert(rgba.end(), {std::uint8_t(drawn && c == 0 ? 255 : 0), std::uint8_t(drawn && c == 1 ? 255 : 0),
                               std::uint8_t(drawn && c == 2 ? 255 : 0), std::uint8_t(drawn ? 255 : 0)});
    }
  const std::string sheet = TestScratchDir() + "/bordered_sheet.png";
  ASSERT_TRUE(d3d11::WritePNG(sheet.c_str(), 49, 49, rgba));
  ASSERT_TRUE(
      WriteTextFile(TestScratchDir() + "/bordered_sheet.anim",
                    AnimFileText({{"A", 3, 16, 1, 8}, {"B", 3, 16, 1, 8}, {"C", 3, 16, 1, 8}}, {"A", "B", "C"})));

  for (unsigned row = 0; row < 3; ++row)
  {
    // Eight units square: 25 pixels a texel.
    GameObject* sprite = MakeObject("sprite", {0, 0, 0}, {8, 1, 1});
    auto* renderer = new CMeshRenderer();
    sprite->AddComponent(renderer, true, "CMeshRenderer");
    renderer->mMaterial.SetTexture(sheet);
    auto* animation = new CTextureAnimation();
    sprite->AddComponent(animation, true, "CTextureAnimation");
    animation->PlayAnimation(row);
    for (unsigned frame = 0; frame < 3; ++frame)
    {
      Frame(frame == 0 ? 0.001f : 0.125f, "bordered_frame.png");
      const unsigned own = channel(row, frame);
      int foreign = 0, brightest = 0;
      for (unsigned py = PxY(4); py < PxY(-4); ++py)
        for (unsigned px = PxX(-4); px < PxX(4); ++px)
        {
          const Pixel p = At(px, py);
          const int value[3] = {p.r, p.g, p.b};
          for (unsigned c = 0; c < 3; ++c)
            if (c != own && value[c] > 2)
              ++foreign;
          brightest = std::max(brightest, value[own]);
        }
      EXPECT_EQ(foreign, 0) << "row " << row << " frame " << frame;
      EXPECT_GT(brightest, 250) << "row " << row << " frame " << frame;
    }
    sprite->transform->position = {1000, 0, 0};  // out of sight for the next row
  }
}

}  // namespace
