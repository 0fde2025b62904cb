// The renderer on a real device (headless Mesa through SDL's offscreen
// driver): frames read back from the back buffer at chosen points, and the
// light block as the effect receives it.
#include "LogCapture.h"
#include "TestScratch.h"
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/D3DX11Effect.h"
#include "platform/win32/Win32.h"
#include "render/CCamera.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/MatAttribNode.h"
#include "render/Renderer.h"
#include "render/PixelTestRenderer.h"
#include "render/ScopedAssetRegistry.h"
#include "render/Shader.h"
#include "services/AssetManager.h"
#include "services/Texture2D.h"

namespace
{

using pixeltest::Pixel;

// A window pixel and the colour it should have.
struct Spot
{
  unsigned x, y;
  Pixel want;
  const char* where;
};

void ExpectPixel(const Pixel& got, const Pixel& want, const char* where)
{
  SCOPED_TRACE(where);
  EXPECT_NEAR(got.r, want.r, 2);
  EXPECT_NEAR(got.g, want.g, 2);
  EXPECT_NEAR(got.b, want.b, 2);
}

// One renderer for the whole program: a 4:3 window around a 16:9 resolution.
class RendererPixelTest : public pixeltest::PixelSuite
{
protected:
  static constexpr unsigned kWindowWidth = pixeltest::kWindowWidth, kWindowHeight = pixeltest::kWindowHeight;

  void SetUp() override
  {
    if (!Renderer::getInstance()->HasDevice())
      GTEST_SKIP() << "no OpenGL 3.3 device here";
  }

  void TearDown() override
  {
    Renderer* renderer = Renderer::getInstance();
    renderer->mMeshRenderers.clear();
    renderer->mLights.clear();
    renderer->mCameras.clear();
  }

  // The state's frame, then the per-frame lists emptied as the present step does.
  static void DrawFrame(BlankState* state)
  {
    state->Draw();
    Renderer::getInstance()->mMeshRenderers.clear();
    Renderer::getInstance()->mLights.clear();
  }

  void ExpectPixels(const std::vector<Spot>& spots) const
  {
    for (const Spot& s : spots)
      ExpectPixel(At(s.x, s.y), s.want, s.where);
  }
  // A new active state on top of the stack; each test removes its own.
  static BlankState* PushActiveState()
  {
    BlankState* state = new BlankState();
    state->active = true;
    GSM::GetInstance()->PushState(state);
    return state;
  }

  // A camera 10 units in front of the origin that dispatches no clicks.
  static CCamera* AddCamera(BlankState* state)
  {
    GameObject* object = new GameObject("camera", state, false);
    object->transform->position = XMFLOAT3(0, 0, -10);
    CCamera* camera = new CCamera();
    object->AddComponent(camera, true, "CCamera");
    camera->DispatchClickMessages = false;
    return camera;
  }

  // A mesh renderer with the default material, size x size units at the origin.
  static CMeshRenderer* AddSprite(BlankState* state, float size)
  {
    GameObject* sprite = new GameObject("sprite", state, false);
    sprite->transform->scale = XMFLOAT3(size, size, 1);
    CMeshRenderer* meshRenderer = new CMeshRenderer();
    sprite->AddComponent(meshRenderer, true, "CMeshRenderer");
    return meshRenderer;
  }
};

// Records its object's name each time the scene pass calls Draw on it.
class DrawProbe : public Component
{
public:
  explicit DrawProbe(std::vector<std::string>* calls) : mCalls(calls) {}
  void SetDefaults() override {}
  void Update() override {}
  void Free() override {}
  Component* Clone() override { return new DrawProbe(mCalls); }
  void Draw() override { mCalls->push_back(gameObject->mName); }

private:
  std::vector<std::string>* mCalls;
};

}  // namespace

TEST_F(RendererPixelTest, ClearColourInsideTheResolutionAndBlackLetterBars)
{
  Renderer* renderer = Renderer::getInstance();
  EXPECT_EQ(renderer->mViewport.TopLeftX, 0.0f);
  EXPECT_EQ(renderer->mViewport.TopLeftY, 75.0f);  // (600 - 450) / 2
  EXPECT_EQ(renderer->mViewport.Width, 800.0f);
  EXPECT_EQ(renderer->mViewport.Height, 450.0f);

  BlankState* state = PushActiveState();

  // No camera has ever been seen: the frame is black.
  renderer->mActiveCamera = nullptr;
  DrawFrame(state);
  ReadBack();
  ExpectPixel(At(400, 300), {0, 0, 0}, "centre, no camera");

  CCamera* camera = AddCamera(state);  // defaults, then the render texture
  camera->mClearColor = Color(0.2f, 0.4f, 0.8f, 1.0f);
  ASSERT_NE(camera->mCamRenderTargetView, nullptr);
  state->Update();  // adopts the new object

  DrawFrame(state);
  ReadBack();
  SavePNG("renderer_letterbox.png");

  const Pixel clear{51, 102, 204};
  const Pixel black{0, 0, 0};
  ExpectPixels({
      {400, 10, black, "top bar"},
      {400, 74, black, "last row of the top bar"},
      {400, 75, clear, "first row of the resolution"},
      {400, 300, clear, "centre"},
      {0, 300, clear, "left edge"},
      {799, 300, clear, "right edge"},
      {400, 524, clear, "last row of the resolution"},
      {400, 525, black, "first row of the bottom bar"},
      {10, 590, black, "bottom bar"},
  });
  EXPECT_EQ(renderer->GetActiveCamera(), camera);

  // Leaving the stack frees the camera, and the renderer forgets it.
  GSM::GetInstance()->RemoveState(state);
  EXPECT_EQ(renderer->GetActiveCamera(), nullptr);
}

TEST_F(RendererPixelTest, ResizeCentresTheViewportAndRebuildsCameraTextures)
{
  Renderer* renderer = Renderer::getInstance();
  Engine* engine = Engine::GetInstance();
  BlankState* below = new BlankState();
  BlankState* top = new BlankState();
  GSM::GetInstance()->PushState(below);
  GSM::GetInstance()->PushState(top);
  CCamera* cameras[2] = {new CCamera(), new CCamera()};
  BlankState* states[2] = {below, top};
  for (int i = 0; i < 2; ++i)
  {
    GameObject* object = new GameObject("camera", states[i], false);
    object->AddComponent(cameras[i], true, "CCamera");
    cameras[i]->mFoVmodifier = 2.0f;  // the resize recomputes the projection from it
    states[i]->Update();
  }

  struct Case
  {
    unsigned ww, wh;
    float left, top;
    unsigned textureWidth, textureHeight;
  };
  const Case cases[] = {
      {960, 450, 80, 0, 880, 450},  // wider window: pillar bars, texture widened by one bar
      {800, 450, 0, 0, 800, 450},   // exact: the texture is the resolution
      {800, 600, 0, 75, 800, 525},  // taller window: letter bars
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh);
    engine->WindowWidth = c.ww;
    engine->WindowHeight = c.wh;
    renderer->OnResize();
    EXPECT_EQ(renderer->mViewport.TopLeftX, c.left);
    EXPECT_EQ(renderer->mViewport.TopLeftY, c.top);
    EXPECT_EQ(renderer->mViewport.Width, 800.0f);
    EXPECT_EQ(renderer->mViewport.Height, 450.0f);
    for (CCamera* camera : cameras)
    {
      EXPECT_EQ(camera->mNearWindowHeight, 4.0f);
      ASSERT_NE(camera->mCamTargetTexture, nullptr);
      D3D11_TEXTURE2D_DESC desc{};
      camera->mCamTargetTexture->GetDesc(&desc);
      EXPECT_EQ(desc.Width, c.textureWidth);
      EXPECT_EQ(desc.Height, c.textureHeight);
    }
  }

  GSM::GetInstance()->RemoveState(top);
  GSM::GetInstance()->RemoveState(below);
  renderer->OnResize();
}

TEST_F(RendererPixelTest, HalfAlphaSpriteBlendsOverTheClearColourEveryFrame)
{
  // The composite pass binds states of its own; a sprite whose blend mode
  // never changes must still blend in every later frame.
  Renderer* renderer = Renderer::getInstance();
  BlankState* state = PushActiveState();
  AddCamera(state);  // black clear colour by default
  CMeshRenderer* meshRenderer = AddSprite(state, 6);
  state->Update();  // adopts the new objects

  // Frame drawn fully opaque, then two at half alpha over black.
  renderer->mActiveCamera = nullptr;
  renderer->SetBlendMode(1);
  renderer->SetBlendMode(0);
  Pixel frames[3];
  const float alphas[3] = {1.0f, 0.5f, 0.5f};
  for (int i = 0; i < 3; ++i)
  {
    meshRenderer->mMaterial.SetColorAlpha(alphas[i]);
    DrawFrame(state);
    ReadBack();
    frames[i] = At(400, 300);
    if (i == 2)
      SavePNG("renderer_alpha_sprite.png");
  }
  ASSERT_GT(frames[0].g, 100);  // the sprite covers the centre
  ExpectPixel(frames[1], {frames[0].r / 2, frames[0].g / 2, frames[0].b / 2}, "first half-alpha frame");
  ExpectPixel(frames[2], frames[1], "the frame after");

  GSM::GetInstance()->RemoveState(state);
}

TEST_F(RendererPixelTest, TexturedTintedQuadShowsEachTexelTimesTwiceTheTint)
{
  // A 2 x 2 image, top row first: red, green / blue, white. Drawn on a quad of
  // 4 x 4 units (200 x 200 pixels around the centre) through "QuarnColor.fx":
  // colour = texel x 2 x tint, with the global ambient (1, 1, 1) and no lights.
  const std::vector<std::uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const std::string image = TestScratchDir() + "/renderer_quadrants.png";
  ASSERT_TRUE(d3d11::WritePNG(image.c_str(), 2, 2, texels));

  BlankState* state = PushActiveState();
  AddCamera(state)->mClearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);

  CMeshRenderer* meshRenderer = AddSprite(state, 4);
  meshRenderer->mMaterial.SetTexture(image);
  Color tint(0.5f, 0.25f, 0.5f, 1.0f);  // x2: red and blue kept, green halved
  meshRenderer->mMaterial.ForwardMessage("ChangeColor", &tint);
  state->Update();

  DrawFrame(state);
  ReadBack();
  SavePNG("renderer_textured_quad.png");

  ExpectPixels({
      {350, 250, {255, 0, 0}, "top-left texel"},
      {450, 250, {0, 128, 0}, "top-right texel, green halved"},
      {350, 350, {0, 0, 255}, "bottom-left texel"},
      {450, 350, {255, 128, 255}, "bottom-right texel"},
      {280, 300, {0, 0, 0}, "left of the quad"},
      {400, 420, {0, 0, 0}, "below the quad"},
      {400, 40, {0, 0, 0}, "letter bar"},
  });

  GSM::GetInstance()->RemoveState(state);
}

TEST_F(RendererPixelTest, StartUpRegistersTheEffectsFirstAndLeavesTheFrameStatesBound)
{
  // The standard start-up: the renderer's three effects, the default
  // material's texture, then the built-ins.
  AssetManager* assets = AssetManager::GetInstance();
  const char* names[] = {
      "PostProcessShader.fx", "debug.fx", "QuarnColor.fx", "Monster.png", "Box.mesh", "Quad.mesh", "DebugMesh",
      "ParticleMesh",         "TextMesh", "PPSQuad.mesh",  "Diffuse.mat"};
  for (size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(assets->FindId(names[i]), static_cast<int>(i + 1)) << names[i];

  Renderer* renderer = Renderer::getInstance();
  Shader* effects[] = {renderer->mPostProcessShader.Get(), renderer->mDebugShader.Get(), renderer->mColorShader.Get()};
  for (size_t i = 0; i < 3; ++i)
  {
    ASSERT_NE(effects[i], nullptr) << names[i];
    EXPECT_EQ(effects[i]->mName, names[i]);
    EXPECT_TRUE(effects[i]->HasEffect()) << names[i];
  }
  for (const char* variable : {"BlueCamValue", "RedCamValue"})
  {
    float value = 0.0f;
    ASSERT_TRUE(SUCCEEDED(effects[0]->mFX->GetVariableByName(variable)->GetRawValue(&value, 0, 4)));
    EXPECT_EQ(value, 1.0f) << variable;
  }
  EXPECT_NE(renderer->mInputLayout, nullptr);
  EXPECT_EQ(renderer->mCurrentTopology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  EXPECT_EQ(renderer->mFeatureLevel, D3D_FEATURE_LEVEL_11_0);
  EXPECT_FALSE(renderer->mDebugDraw);
  for (const void* state :
       {static_cast<const void*>(renderer->mAlphaBlendState), static_cast<const void*>(renderer->mAdditiveBlendState),
        static_cast<const void*>(renderer->mDepthEnabledState),
        static_cast<const void*>(renderer->mDepthDisabledState)})
    EXPECT_NE(state, nullptr);

  DXGI_SWAP_CHAIN_DESC desc{};
  ASSERT_TRUE(SUCCEEDED(renderer->mSwapChain->GetDesc(&desc)));
  EXPECT_EQ(desc.BufferCount, 1u);
  EXPECT_EQ(desc.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  EXPECT_EQ(desc.BufferUsage, DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_SHADER_INPUT);
  EXPECT_EQ(desc.BufferDesc.Width, kWindowWidth);  // resized to the window
  EXPECT_EQ(desc.BufferDesc.Height, kWindowHeight);
  EXPECT_TRUE(desc.Windowed);
}

TEST_F(RendererPixelTest, SkippedCamerasLeaveTheirTexturesBlack)
{
  // Two cameras composited: blue (index 0) and red (index 1). A disabled camera,
  // or every camera of a state that is not active, adds nothing to the frame.
  Renderer* renderer = Renderer::getInstance();
  BlankState* state = PushActiveState();
  CCamera* cameras[2] = {};
  const Color clears[2] = {Color(0.0f, 0.0f, 0.8f, 1.0f), Color(0.8f, 0.0f, 0.0f, 1.0f)};
  for (int i = 0; i < 2; ++i)
  {
    cameras[i] = AddCamera(state);
    cameras[i]->mCamIndex = i;
    cameras[i]->mClearColor = clears[i];
  }
  state->Update();

  struct Case
  {
    bool secondEnabled;
    bool stateActive;
    Pixel want;
    CCamera* active;
    const char* label;
  };
  const Case cases[] = {
      {true, true, {204, 0, 204}, cameras[1], "both cameras"},
      {false, true, {0, 0, 204}, cameras[0], "second camera disabled"},
      {true, false, {0, 0, 0}, cameras[0], "state not active: the active camera stays the last drawn"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    cameras[1]->enabled = c.secondEnabled;
    state->active = c.stateActive;
    DrawFrame(state);
    ReadBack();
    ExpectPixel(At(400, 300), c.want, "centre");
    ExpectPixel(At(400, 20), {0, 0, 0}, "letter bar");
    EXPECT_EQ(renderer->GetActiveCamera(), c.active);
    if (!c.secondEnabled)
    {
      std::vector<std::uint8_t> texels;
      UINT w = 0, h = 0;
      ASSERT_TRUE(
          SUCCEEDED(renderer->GetImmediateContext()->ReadTexturePixels(cameras[1]->mCamTargetTexture, texels, &w, &h)));
      ASSERT_FALSE(texels.empty());
      EXPECT_EQ(texels[(h / 2 * w + w / 2) * 4], 0) << "the disabled camera's texture is cleared black";
    }
  }

  GSM::GetInstance()->RemoveState(state);
}

TEST_F(RendererPixelTest, ScenePassDrawsFarToNearThroughEveryPassAndRebuildsEmptyMaterials)
{
  // The renderer's own lists, filled here as a state's gathering would.
  Renderer* renderer = Renderer::getInstance();
  BlankState* state = PushActiveState();
  CCamera* camera = AddCamera(state);

  struct Sprite
  {
    const char* name;
    float z;
    bool probeEnabled;
    bool emptyMaterial;
    bool noMesh;
  };
  const Sprite sprites[] = {
      {"nearA", 1.0f, false, false, false},  // a disabled component is still called
      {"far", 5.0f, true, false, false},
      {"nearB", 1.0f, true, true, false},     // drawn with a material rebuilt from its shader
      {"meshless", 3.0f, true, false, true},  // skipped whole: nothing to draw
  };
  std::vector<std::string> calls;
  std::vector<GameObject*> objects;
  std::vector<CMeshRenderer*> renderers;
  for (const Sprite& sprite : sprites)
  {
    GameObject* object = new GameObject(sprite.name, state, false);
    object->transform->position = XMFLOAT3(0, 0, sprite.z);
    CMeshRenderer* meshRenderer = new CMeshRenderer();
    object->AddComponent(meshRenderer, true, "CMeshRenderer");
    DrawProbe* probe = new DrawProbe(&calls);
    object->AddComponent(probe, false, "DrawProbe");
    probe->enabled = sprite.probeEnabled;
    if (sprite.emptyMaterial)
      meshRenderer->mMaterial.mMaterialData.Clear();
    if (sprite.noMesh)
      AssetManager::GetInstance()->Release(meshRenderer->mMesh);
    object->transform->Update();
    objects.push_back(object);
    renderers.push_back(meshRenderer);
  }
  camera->gameObject->transform->Update();
  state->Update();  // the camera takes its lens

  renderer->mMeshRenderers = renderers;
  renderer->mCameras = {camera};
  renderer->mActiveCamera = camera;
  const UINT before = renderer->GetImmediateContext()->GetDrawCount();
  renderer->DrawFrame();
  const UINT draws = renderer->GetImmediateContext()->GetDrawCount() - before;
  renderer->mMeshRenderers.clear();

  // Far (z 5) first, then the two at z 1 larger id first.
  const bool bFirst = objects[2]->GetID() > objects[0]->GetID();
  const std::vector<std::string> expected = {"far", bFirst ? "nearB" : "nearA", bFirst ? "nearA" : "nearB"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(draws, 3 * renderer->mColorShader->GetPassCount() + renderer->mPostProcessShader->GetPassCount());
  const auto& rebuilt = renderers[2]->mMaterial.mMaterialData.mAttributes;
  ASSERT_EQ(rebuilt.size(), 4u);
  EXPECT_EQ(rebuilt[1]->mAttribName, "diffuseTexture");
  EXPECT_TRUE(renderer->mCameras.empty());

  GSM::GetInstance()->RemoveState(state);
}

// The draw order is kept from frame to frame while nothing changes; every
// change to what decides it (a depth, a renderer turned off or on, a renderer
// moved out of reach, a new renderer) shows in the very next frame.
TEST_F(RendererPixelTest, DrawOrderFollowsEveryChangeFromOneFrameToTheNext)
{
  Renderer* renderer = Renderer::getInstance();
  BlankState* state = PushActiveState();
  CCamera* camera = AddCamera(state);
  std::vector<std::string> calls;
  std::vector<GameObject*> objects;
  auto addSprite = [&](const char* name, float z) {
    GameObject* object = new GameObject(name, state, false);
    object->transform->position = XMFLOAT3(0, 0, z);
    object->AddComponent(new CMeshRenderer(), true, "CMeshRenderer");
    object->AddComponent(new DrawProbe(&calls), false, "DrawProbe");
    objects.push_back(object);
    return object;
  };
  GameObject* a = addSprite("a", 1.0f);
  GameObject* b = addSprite("b", 2.0f);
  GameObject* c = addSprite("c", 3.0f);
  state->Update();  // the camera takes its lens

  auto gather = [&]() {
    renderer->mMeshRenderers.clear();
    for (GameObject* object : objects)
      renderer->mMeshRenderers.push_back(
          static_cast<CMeshRenderer*>(object->FindComponent(CMeshRenderer::ClassName(), false)));
  };
  // What DrawOrderLess says, for the renderers the frame sees.
  auto drawFrame = [&]() {
    calls.clear();
    for (GameObject* object : objects)
      object->transform->Update();
    camera->gameObject->transform->Update();
    gather();
    renderer->mCameras = {camera};
    renderer->mActiveCamera = camera;
    renderer->DrawFrame();
    renderer->mMeshRenderers.clear();
    return calls;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(drawFrame(), (Names{"c", "b", "a"}));
  EXPECT_EQ(drawFrame(), (Names{"c", "b", "a"})) << "nothing changed";
  a->transform->position.z = 4.0f;
  EXPECT_EQ(drawFrame(), (Names{"a", "c", "b"})) << "a moved back";
  EXPECT_EQ(drawFrame(), (Names{"a", "c", "b"})) << "nothing changed";
  static_cast<CMeshRenderer*>(c->FindComponent(CMeshRenderer::ClassName(), false))->enabled = false;
  EXPECT_EQ(drawFrame(), (Names{"a", "b"})) << "c turned off";
  static_cast<CMeshRenderer*>(c->FindComponent(CMeshRenderer::ClassName(), false))->enabled = true;
  b->transform->position.x = 1000.0f;
  EXPECT_EQ(drawFrame(), (Names{"a", "c"})) << "c back on, b out of reach";
  b->transform->position = XMFLOAT3(0, 0, 3.0f);
  EXPECT_EQ(drawFrame(), (Names{"a", c->GetID() > b->GetID() ? "c" : "b", c->GetID() > b->GetID() ? "b" : "c"}))
      << "b back at c's depth: the larger id first";
  addSprite("d", 10.0f);
  EXPECT_EQ(drawFrame().front(), "d") << "a new renderer";
  // Culling asked for outside a frame sees the change first; the frame after
  // must still draw in the new order.
  b->transform->position.z = 20.0f;
  gather();
  renderer->CullAndQueue(camera);
  EXPECT_EQ(drawFrame().front(), "b") << "b moved back, culled before the frame";

  GSM::GetInstance()->RemoveState(state);
}

TEST_F(RendererPixelTest, LightBlockReachesTheEffectWhole)
{
  Renderer* renderer = Renderer::getInstance();
  Shader* shader = renderer->mColorShader.Get();
  ASSERT_NE(shader, nullptr);
  ASSERT_TRUE(shader->HasEffect());

  GameObject a("a", nullptr, true), b("b", nullptr, true);
  CLight first, second;
  first.gameObject = &a;
  second.gameObject = &b;
  a.transform->position = XMFLOAT3(1, 2, 3);
  first.mLightType = 2;
  first.mRange = 7.0f;
  second.mLightType = 0;
  second.mRange = 9.0f;
  renderer->mFrameLights = {&first, &second};
  renderer->SortLights();
  renderer->SetLightVariables(shader);

  LightProperties block[kMaxFrameLights];
  ASSERT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName("gLightComponents")->GetRawValue(block, 0, sizeof(block))));
  EXPECT_EQ(block[0].mLightType, 0);
  EXPECT_EQ(block[0].mRange, 9.0f);
  EXPECT_EQ(block[1].mLightType, 2);
  EXPECT_EQ(block[1].mRange, 7.0f);
  EXPECT_EQ(block[1].mPosition.z, 3.0f);

  int counts[4] = {};
  ASSERT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName("gNumLights")->GetRawValue(counts, 0, sizeof(counts))));
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[3], 2);

  float ambient[4] = {};
  ASSERT_TRUE(SUCCEEDED(shader->mFX->GetVariableByName("gGlobalAmbient")->GetRawValue(ambient, 0, 16)));
  EXPECT_EQ(ambient[3], 1.0f);

  renderer->mFrameLights.clear();
  for (GameObject* o : {&a, &b})
    DeleteComponents(*o);
}

// Effects and images asked for too early (before the renderer had a device,
// or from a folder where their files are not found) are made once a later
// request can make them, in place: whoever took the shader or texture early
// draws with it. The benchmark program met this when a benchmark without a
// device ran first and every later frame drew nothing.
TEST_F(RendererPixelTest, EffectsAndImagesAskedForTooEarlyAreMadeByALaterRequest)
{
  Renderer* renderer = Renderer::getInstance();
  // A 4 x 4-unit sprite of the default material at the centre, drawn in a level of its own.
  auto drawSprite = [&]() {
    BlankState* state = PushActiveState();
    AddCamera(state);
    AddSprite(state, 4);
    state->Update();
    DrawFrame(state);
    ReadBack();
    GSM::GetInstance()->RemoveState(state);
    return At(400, 300);
  };
  const Pixel reference = drawSprite();
  ASSERT_GT(reference.r + reference.g + reference.b, 60) << "the sprite shows";

  const std::string root = BRIVEL_SOURCE_DIR, scratch = TestScratchDir();
  struct Case
  {
    const char* label;
    bool hideDevice;        // asked for while the renderer has no device
    const char* directory;  // asked for from here
  };
  const Case cases[] = {
      {"no device yet", true, root.c_str()},
      {"files not found from the working folder", false, scratch.c_str()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    ScopedAssetRegistry registry;
    AssetManager* assets = AssetManager::GetInstance();
    ID3D11Device* device = renderer->md3dDevice;
    if (c.hideDevice)
      renderer->md3dDevice = nullptr;
    ASSERT_EQ(chdir(c.directory), 0);
    Shader* effect = assets->GetShader("QuarnColor.fx").Get();
    Texture2D* image = assets->GetTexture("Monster.png").Get();
    renderer->md3dDevice = device;
    ASSERT_EQ(chdir(root.c_str()), 0);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(effect->HasEffect());
    EXPECT_EQ(image->mTextureSRV, nullptr);

    assets->Init();  // the built-in meshes and the default material, which asks for the effect
    EXPECT_TRUE(effect->HasEffect());
    const Pixel drawn = drawSprite();
    EXPECT_NE(image->mTextureSRV, nullptr);
    ExpectPixel(drawn, reference, "the sprite drawn with the effect and image made late");
  }
}

// A load that failed with everything it needs at hand is not tried again on
// every request: a broken effect would otherwise be compiled (and its errors
// shown) once for every material that names it.
TEST_F(RendererPixelTest, AFailedLoadIsNotTriedAgainWhileNothingChanged)
{
  const std::string effectPath = TestScratchDir() + "/retry_broken.fx";
  {
    std::ofstream out(effectPath);
    out << "@vertex VS\nin vec3 POSITION;\nvoid main() { gl_Position = vec4(POSITION, 1.0); }\n"
           "@technique Main\n@pass P0 vertex=VS fragment=NoSuchStage\n";
  }
  ScopedAssetRegistry registry;
  AssetManager* assets = AssetManager::GetInstance();
  LogCapture log;
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(assets->GetShader(effectPath)->HasEffect());
  EXPECT_EQ(log.Count("NoSuchStage"), 1) << log.All();
}
