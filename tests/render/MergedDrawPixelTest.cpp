// Draws merged into instanced draws must show exactly what the same draws
// show one at a time: a frame is drawn both ways and compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/Color.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "platform/d3d11/GLDevice.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/PixelTestRenderer.h"
#include "render/Mesh.h"
#include "render/Renderer.h"
#include "render/Vertex.h"
#include "services/AssetManager.h"

namespace
{

class MergedDrawPixelTest : public pixeltest::PixelSuite
{
protected:
  void SetUp() override
  {
    if (!Renderer::getInstance()->HasDevice())
      GTEST_SKIP() << "no OpenGL 3.3 device here";
  }

  static GameObject* AddObject(BlankState* state, const char* name, XMFLOAT3 position, XMFLOAT3 scale)
  {
    GameObject* object = new GameObject(name, state, false);
    object->transform->position = position;
    object->transform->scale = scale;
    return object;
  }

  static d3d11::GLContext* Context()
  {
    return dynamic_cast<d3d11::GLContext*>(Renderer::getInstance()->GetImmediateContext());
  }

  // A level with a camera and `count` sprites at one depth (one run of
  // draws), each in a place and tint of its own.
  static BlankState* SpriteRun(int count)
  {
    BlankState* state = new BlankState();
    state->active = true;
    GSM::GetInstance()->PushState(state);
    CCamera* camera = new CCamera();
    AddObject(state, "camera", {0, 0, -10}, {1, 1, 1})->AddComponent(camera, true, "CCamera");
    camera->DispatchClickMessages = false;
    for (int i = 0; i < count; ++i)
    {
      const float f = static_cast<float>(i);
      GameObject* object = AddObject(
          state, "sprite", {-7.0f + 0.37f * static_cast<float>(i % 40), -4.0f + 0.3f * f / 40.0f, 1}, {0.6f, 0.6f, 1});
      auto* sprite = new CMeshRenderer();
      object->AddComponent(sprite, true, "CMeshRenderer");
      Color tint(0.2f + 0.001f * f, 0.5f, 0.6f, i % 3 == 0 ? 0.6f : 1.0f);
      sprite->mMaterial.ForwardMessage("ChangeColor", &tint);
    }
    state->Update();
    return state;
  }

  // Draws the state merged and one by one and expects the same pixels and draw counts.
  void ExpectMergedMatchesSingle(BlankState* state, std::vector<std::uint8_t>* mergedPixels = nullptr)
  {
    std::vector<std::uint8_t> merged, single;
    UINT mergedDriverDraws = 0, singleDriverDraws = 0;
    const UINT mergedDraws = DrawAndRead(state, true, merged, &mergedDriverDraws);
    const UINT singleDraws = DrawAndRead(state, false, single, &singleDriverDraws);
    EXPECT_EQ(mergedDraws, singleDraws);
    // GL receives every draw alone, or a merged run as one call.
    EXPECT_EQ(singleDriverDraws, singleDraws);
    EXPECT_GT(mergedDriverDraws, 0u);
    EXPECT_LT(mergedDriverDraws, singleDriverDraws);
    ASSERT_EQ(merged.size(), single.size());
    size_t differing = 0;
    for (size_t i = 0; i < merged.size(); ++i)
      differing += merged[i] != single[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    if (mergedPixels)
      *mergedPixels = merged;
  }

  // The state's frame as the engine draws it; the draws it counted, the draw
  // calls GL received (when asked) and its pixels.
  UINT DrawAndRead(BlankState* state, bool merged, std::vector<std::uint8_t>& pixels, UINT* driverDraws = nullptr)
  {
    Renderer* renderer = Renderer::getInstance();
    auto* gl = dynamic_cast<d3d11::GLContext*>(renderer->GetImmediateContext());
    EXPECT_NE(gl, nullptr);
    if (gl)
      gl->SetBatching(merged);
    const UINT before = renderer->GetImmediateContext()->GetDrawCount();
    const UINT driverBefore = gl ? gl->GetDriverDrawCount() : 0;
    state->Draw();
    renderer->mMeshRenderers.clear();
    renderer->mLights.clear();
    const UINT draws = renderer->GetImmediateContext()->GetDrawCount() - before;
    if (driverDraws && gl)
      *driverDraws = gl->GetDriverDrawCount() - driverBefore;
    ReadBack();
    pixels = mPixels;
    if (gl)
      gl->SetBatching(true);
    return draws;
  }
};

}  // namespace

TEST_F(MergedDrawPixelTest, MergedDrawsShowExactlyWhatSingleDrawsShow)
{
  BlankState* state = new BlankState();
  state->active = true;
  GSM::GetInstance()->PushState(state);
  CCamera* camera = new CCamera();
  AddObject(state, "camera", {0, 0, -10}, {1, 1, 1})->AddComponent(camera, true, "CCamera");
  camera->DispatchClickMessages = false;
  camera->mClearColor = Color(0.1f, 0.2f, 0.3f, 1.0f);

  // Sprites that differ in everything a draw may vary (place, turn, size,
  // tint, texture coordinates), overlapping, with an additive one and a
  // text between them that break the runs.
  for (int i = 0; i < 24; ++i)
  {
    const float f = static_cast<float>(i);
    GameObject* object = AddObject(state, "sprite", {-6.0f + 0.5f * f, 2.5f * std::sin(f), static_cast<float>(i % 3)},
                                   {1.0f + 0.25f * static_cast<float>(i % 4), 1.5f, 1});
    object->transform->rotation = XMFLOAT3(0, 0, 0.3f * f);
    auto* sprite = new CMeshRenderer();
    object->AddComponent(sprite, true, "CMeshRenderer");
    Color tint(0.2f + 0.03f * f, 0.5f, 0.6f - 0.02f * f, i % 5 == 0 ? 0.5f : 1.0f);
    sprite->mMaterial.ForwardMessage("ChangeColor", &tint);
    XMFLOAT2 offset(0.05f * f, 0.0f), scale(1.0f + 0.1f * static_cast<float>(i % 3), 1.0f);
    sprite->mMaterial.SetTextureOffset(offset, 0);
    sprite->mMaterial.SetTextureScale(scale, 0);
    sprite->blendState = i == 9 ? 1 : 0;
  }
  auto* text = new CFontRenderer();
  AddObject(state, "text", {-3, 0, 1}, {0.5f, 0.5f, 1})->AddComponent(text, true, "CFontRenderer");
  text->text.FromStr("merged");
  state->Update();

  // Without lights the light loop is compiled away; with one, it runs.
  CLight* light = nullptr;
  for (bool lit : {false, true})
  {
    SCOPED_TRACE(lit ? "one light in reach" : "no light");
    if (lit)
    {
      light = new CLight();
      AddObject(state, "light", {1, 1, -2}, {1, 1, 1})->AddComponent(light, true, "CLight");
      light->mDiffuse = Color(0.8f, 0.3f, 0.3f, 1.0f);
      state->Update();
    }
    std::vector<std::uint8_t> merged, single;
    UINT mergedDriverDraws = 0, singleDriverDraws = 0;
    const UINT mergedDraws = DrawAndRead(state, true, merged, &mergedDriverDraws);
    const UINT singleDraws = DrawAndRead(state, false, single, &singleDriverDraws);
    EXPECT_EQ(mergedDraws, singleDraws);
    // GL receives every draw alone, or a merged run as one call.
    EXPECT_EQ(singleDriverDraws, singleDraws);
    EXPECT_GT(mergedDriverDraws, 0u);
    EXPECT_LT(mergedDriverDraws, singleDriverDraws);
    ASSERT_EQ(merged.size(), single.size());
    size_t differing = 0;
    for (size_t i = 0; i < merged.size(); ++i)
      differing += merged[i] != single[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    mPixels = merged;
    SavePNG(lit ? "merged_draws_lit.png" : "merged_draws.png");
    // The sprites are there: many pixels of the view differ from its clear corner.
    const pixeltest::Pixel clear = At(5, 80);
    size_t drawn = 0;
    for (unsigned y = 80; y < 520; y += 4)
      for (unsigned x = 0; x < 800; x += 4)
        drawn += At(x, y).g != clear.g ? 1 : 0;
    EXPECT_GT(drawn, 1000u);
  }

  GSM::GetInstance()->RemoveState(state);
}

// Long runs are handed to the driver as one plain draw over copies of the
// mesh; short ones stay instanced. Either way the pixels are the single draws'.
TEST_F(MergedDrawPixelTest, LongRunsDrawnAsOnePlainDrawShowWhatSingleDrawsShow)
{
  const struct
  {
    int sprites;
    bool expanded;
  } cases[] = {{7, false}, {8, true}, {300, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.sprites);
    BlankState* state = SpriteRun(c.sprites);
    const UINT before = Context()->GetExpandedBatchCount();
    ExpectMergedMatchesSingle(state);
    EXPECT_EQ(Context()->GetExpandedBatchCount() > before, c.expanded);
    GSM::GetInstance()->RemoveState(state);
  }
}

// The copies follow the mesh: a long run of a mesh whose vertices changed
// between frames shows the new vertices.
TEST_F(MergedDrawPixelTest, LongRunOfARewrittenMeshShowsItsNewVertices)
{
  BlankState* state = SpriteRun(12);
  AssetManager* assets = AssetManager::GetInstance();
  AssetHandle<Mesh> handle = assets->GetMesh("ParticleMesh");
  Mesh* mesh = handle.Get();
  ASSERT_NE(mesh, nullptr);
  auto fill = [&](float size) {
    mesh->Clear();
    const float corners[4][4] = {{-size, size, 0, 0}, {size, size, 1, 0}, {-size, -size, 0, 1}, {size, -size, 1, 1}};
    for (const auto& k : corners)
      mesh->AddVertex({XMFLOAT3(k[0], k[1], 0.0f), Color(1, 1, 1, 1), XMFLOAT2(k[2], k[3]), XMFLOAT3(0, 0, -1)});
    for (int i : {2, 0, 1, 2, 1, 3})
      mesh->AddIndex(i);
    mesh->Commit(Renderer::getInstance()->GetD3D11Device());
  };
  auto it = state->mPropertyTable.find("CMeshRenderer");
  ASSERT_NE(it, state->mPropertyTable.end());
  for (Component* c : it->second)
  {
    auto* sprite = static_cast<CMeshRenderer*>(c);
    assets->Release(sprite->mMesh);
    sprite->mMesh = handle;
  }
  std::vector<std::uint8_t> small, large;
  fill(0.2f);
  ExpectMergedMatchesSingle(state, &small);
  fill(0.45f);
  ExpectMergedMatchesSingle(state, &large);
  EXPECT_NE(small, large);
  GSM::GetInstance()->RemoveState(state);
}
