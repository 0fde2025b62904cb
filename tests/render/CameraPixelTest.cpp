// Cameras, sprites, text and debug lines drawn on a real device (headless Mesa
// through SDL's offscreen driver); each frame is read back from the back buffer
// and written as a PNG into the build folder.
#include "TestScratch.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/d3d11/D3D11.h"
#include "platform/win32/Win32.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleRenderer.h"
#include "render/DebugLine.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "render/StateDrawing.h"
#include "platform/d3d11/D3DX11Effect.h"
#include "services/AssetManager.h"
#include "PixelTestRenderer.h"

namespace
{

using pixeltest::Pixel;

// A 4:3 window around the 16:9 resolution: 50 pixels per world unit for a
// default orthographic camera, the world origin at pixel (400, 300).
class CameraPixelTest : public pixeltest::PixelSuite
{
protected:
  static constexpr unsigned kWindowWidth = pixeltest::kWindowWidth, kWindowHeight = pixeltest::kWindowHeight;

  void SetUp() override
  {
    if (!Renderer::getInstance()->HasDevice())
      GTEST_SKIP() << "no OpenGL 3.3 device here";
    const Engine* engine = Engine::GetInstance();
    if (engine->WindowWidth != kWindowWidth || engine->WindowHeight != kWindowHeight)
      GTEST_SKIP() << "the window was opened at another size";
    state = new BlankState();
    state->active = true;
    GSM::GetInstance()->PushState(state);
    WriteWhiteTexture();
  }

  void TearDown() override
  {
    if (!state)
      return;
    Renderer* renderer = Renderer::getInstance();
    renderer->mMeshRenderers.clear();
    renderer->mLights.clear();
    renderer->mDebugDraw = false;
    renderer->mDebugLines.clear();
    GSM::GetInstance()->RemoveState(state);
  }

  // A plain white texture, so a sprite shows its tint: colour = 2 x tint.
  void WriteWhiteTexture()
  {
    whiteTexture = TestScratchDir() + "/camera_white.png";
    const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    ASSERT_TRUE(d3d11::WritePNG(whiteTexture.c_str(), 4, 4, white));
  }

  GameObject* MakeObject(const char* name, XMFLOAT3 pos, XMFLOAT3 scale = {1, 1, 1})
  {
    GameObject* o = new GameObject(name, state, false);
    o->transform->position = pos;
    o->transform->scale = scale;
    return o;
  }

  CCamera* AddCamera(XMFLOAT3 pos, int index)
  {
    CCamera* camera = new CCamera();
    GameObject* o = MakeObject("camera", pos);
    o->AddComponent(camera, true, "CCamera");
    camera->mCamIndex = index;
    camera->DispatchClickMessages = false;
    return camera;
  }

  // A sprite of one colour (rgb, alpha) in the given blend mode.
  CMeshRenderer* AddSprite(XMFLOAT3 pos, float size, Color color, int blend)
  {
    CMeshRenderer* sprite = new CMeshRenderer();
    GameObject* o = MakeObject("sprite", pos, {size, size, 1});
    o->AddComponent(sprite, true, "CMeshRenderer");
    sprite->mMaterial.SetTexture(whiteTexture);
    Color tint(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a);
    sprite->mMaterial.ForwardMessage("ChangeColor", &tint);
    sprite->blendState = blend;
    return sprite;
  }

  void DrawAndRead(const char* png)
  {
    state->Update();  // adopts the new objects; cameras update their lens
    Renderer::getInstance()->mMeshRenderers.clear();
    Renderer::getInstance()->mLights.clear();
    state->Draw();
    ASSERT_NO_FATAL_FAILURE(ReadBack());
    SavePNG(png);
  }

  // World (x, y) seen by a camera at the origin, as a window pixel.
  static unsigned PxX(float x) { return static_cast<unsigned>(400.0f + 50.0f * x); }
  static unsigned PxY(float y) { return static_cast<unsigned>(300.0f - 50.0f * y); }

  BlankState* state = nullptr;
  std::string whiteTexture;
};

void ExpectPixel(const Pixel& got, const Pixel& want, const std::string& where)
{
  SCOPED_TRACE(where);
  EXPECT_NEAR(got.r, want.r, 3);
  EXPECT_NEAR(got.g, want.g, 3);
  EXPECT_NEAR(got.b, want.b, 3);
}

const Pixel kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// The gEyePosW an effect holds.
void ExpectEye(Shader* shader, XMFLOAT3 want, const char* who)
{
  SCOPED_TRACE(who);
  ASSERT_TRUE(shader && shader->HasEffect());
  float eye[3] = {};
  EXPECT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName("gEyePosW")->GetRawValue(eye, 0, sizeof(eye))));
  EXPECT_FLOAT_EQ(eye[0], want.x);
  EXPECT_FLOAT_EQ(eye[1], want.y);
  EXPECT_FLOAT_EQ(eye[2], want.z);
}

// Each camera draws into its own texture; the composite adds them up inside the
// resolution and leaves the letter bars of the 4:3 window black.
TEST_F(CameraPixelTest, TwoCamerasAreCompositedInsideTheLetterbox)
{
  CCamera* second = AddCamera({100, 0, -10}, 1);
  CCamera* first = AddCamera({0, 0, -10}, 0);
  AddSprite({-3, 0, 0}, 2, {1, 0, 0, 1}, 0);   // seen by the first camera only
  AddSprite({103, 0, 0}, 2, {0, 1, 0, 1}, 0);  // seen by the second only
  first->mClearColor = Color(0, 0, 0.5f, 1);   // the textures add up: the
  second->mClearColor = Color(0, 0, 0.5f, 1);  // two half blues make full blue

  // The textures cover the resolution plus the letter bar they skip.
  D3D11_TEXTURE2D_DESC desc{};
  ASSERT_NE(first->mCamTargetTexture, nullptr);
  first->mCamTargetTexture->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Height, 525u);
  EXPECT_EQ(desc.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);

  // Gathered in mCamIndex order: index 0 draws first and takes composite slot 0.
  Renderer* renderer = Renderer::getInstance();
  state->Update();
  GatherCameras(*state);
  const std::vector<ID3D11ShaderResourceView*> views = renderer->CollectCameraViews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0], first->mShaderResourceView);
  EXPECT_EQ(views[1], second->mShaderResourceView);
  renderer->mCameras.clear();

  DrawAndRead("camera_two_cameras.png");
  ASSERT_EQ(Renderer::getInstance()->mCameras.size(), 0u);  // forgotten after the frame
  ExpectPixel(At(PxX(-3), PxY(0)), {255, 0, 127}, "red sprite over the second camera's clear");
  ExpectPixel(At(PxX(3), PxY(0)), {0, 255, 127}, "green sprite over the first camera's clear");
  ExpectPixel(At(400, 300), kBlue, "both clears");
  ExpectPixel(At(400, 40), kBlack, "top bar");
  ExpectPixel(At(400, 560), kBlack, "bottom bar");
  EXPECT_EQ(Renderer::getInstance()->GetActiveCamera(), second);  // the last one drawn
}

// Alpha sprites are drawn far to near with the depth test, so a translucent
// near sprite blends over the far one; an additive sprite ignores depth.
TEST_F(CameraPixelTest, OverlappingSpritesBlendFarToNear)
{
  AddCamera({0, 0, -10}, 0);
  // Alpha pair: the near one (added first, smaller id) is half transparent green.
  AddSprite({-4, 0, 1}, 2, {0, 1, 0, 0.5f}, 0);
  AddSprite({-3, 0, 5}, 2, {1, 0, 0, 1}, 0);
  // Additive pair: red and blue add up wherever they overlap.
  AddSprite({3, 0, 2}, 2, {1, 0, 0, 1}, 1);
  AddSprite({4, 0, 3}, 2, {0, 0, 1, 1}, 1);
  // An opaque alpha sprite in front of an additive one hides it.
  AddSprite({0, 3, 5}, 2, {1, 0, 0, 1}, 1);
  AddSprite({0, 3, 1}, 1, {0, 1, 0, 1}, 0);

  DrawAndRead("camera_blend_modes.png");
  ExpectPixel(At(PxX(-3.5f), PxY(0)), {127, 127, 0}, "green at half alpha over red");
  ExpectPixel(At(PxX(-4.5f), PxY(0)), {0, 127, 0}, "green at half alpha over the clear");
  ExpectPixel(At(PxX(-2.5f), PxY(0)), kRed, "far red alone");
  ExpectPixel(At(PxX(3.5f), PxY(0)), {255, 0, 255}, "additive red plus blue");
  ExpectPixel(At(PxX(2.5f), PxY(0)), kRed, "additive red alone");
  ExpectPixel(At(PxX(4.5f), PxY(0)), kBlue, "additive blue alone");
  ExpectPixel(At(PxX(0), PxY(3)), kGreen, "opaque alpha sprite drawn after the additive one");
  ExpectPixel(At(PxX(0.75f), PxY(3)), kRed, "the additive sprite around it");
}

// One line of text in the font atlas; colour escapes switch the glyph colour.
TEST_F(CameraPixelTest, LineOfTextIsDrawnFromTheAtlas)
{
  AddCamera({0, 0, -10}, 0);
  CFontRenderer* font = new CFontRenderer();
  GameObject* o = MakeObject("text", {-4, -1, 0});
  o->AddComponent(font, true, "CFontRenderer");
  font->font_Size = 2.0f;
  font->text.FromStr("\\RH\\GI\\FW");

  DrawAndRead("camera_text.png");
  EXPECT_FLOAT_EQ(font->mTextWidth, 6.0f);

  // Count lit pixels per glyph cell (each 100 x 100 pixels) and outside them.
  struct Cell
  {
    float x0;
    Pixel colour;
  } cells[] = {{-4, kRed}, {-2, kGreen}, {0, {255, 255, 255}}};
  for (const Cell& cell : cells)
  {
    int lit = 0, wrongColour = 0;
    for (unsigned y = PxY(1) + 2; y < PxY(-1) - 2; ++y)
      for (unsigned x = PxX(cell.x0) + 2; x < PxX(cell.x0 + 2) - 2; ++x)
      {
        const Pixel p = At(x, y);
        if (std::max({p.r, p.g, p.b}) <= 128)
          continue;
        ++lit;
        if ((p.r > 128) != (cell.colour.r > 128) || (p.g > 128) != (cell.colour.g > 128) ||
            (p.b > 128) != (cell.colour.b > 128))
          ++wrongColour;
      }
    EXPECT_GT(lit, 400) << "glyph at " << cell.x0;
    EXPECT_EQ(wrongColour, 0) << "glyph at " << cell.x0;
  }
  int stray = 0;
  for (unsigned y = 75; y < 525; ++y)
    for (unsigned x = 0; x < 800; ++x)
    {
      const bool inText = x >= PxX(-4) && x < PxX(2) && y >= PxY(1) && y < PxY(-1);
      const Pixel p = At(x, y);
      if (!inText && p.r + p.g + p.b > 30)
        ++stray;
    }
  EXPECT_EQ(stray, 0);
}

// After "!DebugOn" queued lines are drawn on top of the composite, with the
// axis lines at the origin; after "!DebugOff" nothing is.
TEST_F(CameraPixelTest, DebugLinesAfterDebugOn)
{
  AddCamera({0, 0, -10}, 0);
  AddSprite({0, 2, 0}, 4, {0, 0, 1, 1}, 0);  // the line crosses this sprite
  Renderer* renderer = Renderer::getInstance();
  auto either = [&](Pixel a, Pixel b, Pixel want) {
    auto near = [&](Pixel p) {
      return std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 && std::abs(p.b - want.b) <= 3;
    };
    return near(a) || near(b);
  };

  const bool console = gConsoleEnabled;  // console commands run only with the console on
  gConsoleEnabled = true;
  Log(1, "!DebugOn");
  gConsoleEnabled = console;
  ASSERT_TRUE(renderer->mDebugDraw);
  // y = 2.01 puts the line through the middle of pixel row 199.
  renderer->PushDebugLine({{-6, 2.01f, 0}, {6, 2.01f, 0}, Color(1, 0, 0, 1)});
  DrawAndRead("camera_debug_lines.png");

  ExpectPixel(At(PxX(-5), 199), kRed, "line over the clear");
  ExpectPixel(At(PxX(1), 199), kRed, "line over the sprite");
  ExpectPixel(At(PxX(1), PxY(2.5f)), kBlue, "sprite beside the line");
  // The axes run along pixel edges: one of the two rows (columns) holds them.
  EXPECT_TRUE(either(At(PxX(0.5f), 299), At(PxX(0.5f), 300), {255, 255, 255})) << "x axis, white";
  EXPECT_TRUE(either(At(399, PxY(0.5f)), At(400, PxY(0.5f)), kRed)) << "y axis, red";
  EXPECT_TRUE(renderer->mDebugLines.empty());

  gConsoleEnabled = true;
  Log(1, "!DebugOff");
  gConsoleEnabled = console;
  ASSERT_FALSE(renderer->mDebugDraw);
  DrawAndRead("camera_debug_off.png");
  ExpectPixel(At(PxX(-5), 199), kBlack, "no line after DebugOff");
  ExpectPixel(At(PxX(1), 199), kBlue, "the sprite again");
  EXPECT_FALSE(either(At(PxX(0.5f), 299), At(PxX(0.5f), 300), {255, 255, 255})) << "no axes";
}

// The per-renderer variables as the effect receives them: world, world x
// view-projection, the inverse transpose without translation, and the eye.
// Text is moved by its anchor first. The mesh renderer switches the blend mode
// here; the font renderer leaves that to its Draw.
TEST_F(CameraPixelTest, RendererVariablesReachTheEffect)
{
  CCamera* camera = AddCamera({1, 2, -10}, 0);
  camera->UpdateViewMatrix();
  const XMMATRIX viewProj = [&] {
    const XMFLOAT4X4 vp = camera->GetViewProj();
    return XMLoadFloat4x4(&vp);
  }();
  CMeshRenderer* sprite = AddSprite({3, -1, 4}, 2, {1, 1, 1, 1}, 1);
  CFontRenderer* font = new CFontRenderer();
  MakeObject("text", {-2, 5, 1}, {2, 2, 1})->AddComponent(font, true, "CFontRenderer");
  font->anchor_Point = {0.5f, -1.0f, 0.0f};
  font->blendState = 1;

  struct Case
  {
    CMeshRenderer* renderer;
    XMMATRIX world;
    int blendAfter;
  } cases[] = {
      {sprite, XMMatrixScaling(2, 2, 1) * XMMatrixTranslation(3, -1, 4), 1},
      {font, XMMatrixTranslation(0.5f, -1, 0) * XMMatrixScaling(2, 2, 1) * XMMatrixTranslation(-2, 5, 1), 0},
  };
  Renderer* renderer = Renderer::getInstance();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.renderer->myType);
    c.renderer->gameObject->transform->Update();
    renderer->SetBlendMode(0);
    c.renderer->UpdateShaderVariables(camera);
    EXPECT_EQ(renderer->mBlendMode, c.blendAfter);

    Shader* shader = c.renderer->mMaterial.GetShader();
    ASSERT_TRUE(shader && shader->HasEffect());
    auto read = [&](const char* name) {
      XMFLOAT4X4 m{};
      EXPECT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName(name)->GetRawValue(&m, 0, sizeof(m)))) << name;
      return m;
    };
    XMFLOAT4X4 world, wvp, invT;
    XMStoreFloat4x4(&world, c.world);
    XMStoreFloat4x4(&wvp, c.world * viewProj);
    XMMATRIX linear = c.world;
    linear.r[3] = XMVectorSet(0, 0, 0, 1);
    XMStoreFloat4x4(&invT, XMMatrixTranspose(XMMatrixInverse(nullptr, linear)));
    const XMFLOAT4X4 got[3] = {read("gWorld"), read("gWorldViewProj"), read("gWorldInvTranspose")};
    const XMFLOAT4X4 want[3] = {world, wvp, invT};
    for (int k = 0; k < 3; ++k)
      for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
          EXPECT_NEAR(got[k].m[r][col], want[k].m[r][col], 1e-5f) << k << ": " << r << "," << col;

    float eye[3] = {};
    EXPECT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName("gEyePosW")->GetRawValue(eye, 0, sizeof(eye))));
    EXPECT_FLOAT_EQ(eye[0], 1.0f);
    EXPECT_FLOAT_EQ(eye[1], 2.0f);
    EXPECT_FLOAT_EQ(eye[2], -10.0f);
  }
  renderer->SetBlendMode(0);
}

// A camera that is the child of a player at x 30 (the plain way to follow
// the player) shows the sprites around the player, with a background that
// follows it there, and nothing of what is around the world's origin: its
// view, its culling and the background all take its global position. The
// mesh and particle renderers hand the effects that eye too.
TEST_F(CameraPixelTest, AChildCameraShowsWhatIsAroundItsParent)
{
  GameObject* player = MakeObject("player", {30, 0, 0});
  CCamera* camera = AddCamera({0, 0, -10}, 0);
  camera->gameObject->mParent = player;
  CMeshRenderer* backdrop = AddSprite({0, 0, 50}, 1, {0, 0, 0.5f, 1}, 0);
  backdrop->gameObject->AddComponent(new CBackground(), true, "CBackground");
  CMeshRenderer* red = AddSprite({32, 1, 0}, 2, {1, 0, 0, 1}, 0);
  AddSprite({27, -2, 0}, 2, {0, 1, 0, 1}, 0);
  AddSprite({-5, 3, 0}, 2, {1, 1, 1, 1}, 0);  // by the origin: out of view

  // The background follows the active camera, the one drawn the frame before.
  DrawAndRead("camera_child_first.png");
  DrawAndRead("camera_child.png");
  ExpectPixel(At(PxX(2), PxY(1)), kRed, "the sprite 2 right of and 1 above the player");
  ExpectPixel(At(PxX(-3), PxY(-2)), kGreen, "the sprite 3 left of and 2 below the player");
  const Pixel backdropColour{0, 0, 127};
  ExpectPixel(At(PxX(-5), PxY(3)), backdropColour, "the background where the origin's sprite would be");
  ExpectPixel(At(PxX(6), PxY(-3)), backdropColour, "the background in the view's corner");
  EXPECT_FLOAT_EQ(backdrop->gameObject->transform->position.x, 30.0f);

  const XMFLOAT3 eye{30, 0, -10};
  red->UpdateShaderVariables(camera);
  ExpectEye(red->mMaterial.GetShader(), eye, "mesh renderer");
  CParticleRenderer particles;
  Shader* colour = Renderer::getInstance()->mColorShader.Get();
  particles.UpdateShaderVariables(colour, camera);
  ExpectEye(colour, eye, "particle renderer");
  Renderer::getInstance()->SetBlendMode(0);
}

// A torch: a point light that is the child of a player far from the origin,
// with the camera over the player. The renderer chooses it by where it
// lights from, through its parent, so it lights the sprite beside it; a
// sprite out of its range stays as it is.
TEST_F(CameraPixelTest, ATorchOnAChildLightsTheSpritesBesideIt)
{
  GameObject* player = MakeObject("player", {100, 0, 0});
  AddCamera({100, 0, -10}, 0);
  GameObject* torch = MakeObject("torch", {1, 0, -1});
  torch->mParent = player;
  CLight* light = new CLight();
  torch->AddComponent(light, true, "CLight");
  light->mAmbient = Color(0, 0, 0, 1);
  light->mDiffuse = Color(1, 0, 0, 1);
  light->mRange = 3.0f;
  light->mAtt = XMFLOAT3(0, 0, 0);  // full strength inside the range
  light->mLightType = 1;            // a point light
  const Color grey(0.5f, 0.5f, 0.5f, 1);
  AddSprite({101.5f, 0, 0}, 1, grey, 0);  // 0.5 beside the torch
  AddSprite({96, 0, 0}, 1, grey, 0);      // 5 away

  DrawAndRead("camera_child_torch.png");
  // Lit: the global ambient 1 plus the torch's red 1 doubles the red.
  ExpectPixel(At(PxX(1.5f), PxY(0)), {255, 127, 127}, "the sprite beside the torch");
  ExpectPixel(At(PxX(-4), PxY(0)), {127, 127, 127}, "the sprite out of its range");
}

}  // namespace
