// How a game state hands its frame to the renderer (the draw and present
// hooks start-up sets).
#include <gtest/gtest.h>

#include "objects/ObjectsTestSupport.h"
#include "objects/CTransform.h"
#include "objects/ObjectHelper.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/Renderer.h"
#include "render/StateDrawing.h"

namespace
{

class StateDrawingTest : public StateFixture
{
protected:
  void TearDown() override
  {
    Renderer* r = Renderer::getInstance();
    r->mMeshRenderers.clear();
    r->mLights.clear();
    r->mCameras.clear();
    r->mActiveCamera = nullptr;
    StateFixture::TearDown();
  }
};

TEST_F(StateDrawingTest, GatheringHandsTheRendererAtMostAHundredLights)
{
  for (int i = 0; i < 150; ++i)
  {
    GameObject* obj = Make("light");
    obj->AddComponent(new CLight(), false, "CLight");
  }
  std::vector<Component*> lights;
  ASSERT_TRUE(state->GetComponentsOfType("CLight", lights));
  GatherRenderersAndLights(*state);
  Renderer* r = Renderer::getInstance();
  ASSERT_EQ(r->mLights.size(), 100u);
  for (size_t i = 0; i < 100; ++i)
    EXPECT_EQ(static_cast<Component*>(r->mLights[i]), lights[i]);
}

TEST_F(StateDrawingTest, GatheringOrdersMeshThenFontRenderersThenUnmanagedOnes)
{
  GameObject* first = Make("first");
  auto* font = new CFontRenderer();
  first->AddComponent(font, false, "CFontRenderer");
  GameObject* a = Make("a");
  auto* mesh = new CMeshRenderer();
  a->AddComponent(mesh, false, "CMeshRenderer");
  auto* loose = new GameObject("loose", state, false);
  auto* looseMesh = new CMeshRenderer();
  loose->AddComponent(looseMesh, false, "CMeshRenderer");
  state->Update();  // adopts the unmanaged object
  GatherRenderersAndLights(*state);
  // Every mesh renderer of the table comes before every font renderer; the
  // unmanaged renderer is already in the table, so it is gathered only once.
  EXPECT_EQ(Renderer::getInstance()->mMeshRenderers, (std::vector<CMeshRenderer*>{mesh, looseMesh, font}));

  // After a rebuild the table no longer lists unmanaged components: the
  // renderer then comes from its object, after the table's renderers.
  Renderer::getInstance()->mMeshRenderers.clear();
  state->RebuildPropertyTable();
  GatherRenderersAndLights(*state);
  EXPECT_EQ(Renderer::getInstance()->mMeshRenderers, (std::vector<CMeshRenderer*>{mesh, font, looseMesh}));
}

TEST_F(StateDrawingTest, CamerasAreOrderedByIndexThenObjectIdAndTheFirstBecomesActive)
{
  struct
  {
    int camIndex;
    unsigned id;
  } cams[] = {{2, 9}, {0, 7}, {0, 5}};
  std::vector<CCamera*> made;
  for (auto& c : cams)
  {
    GameObject* obj = Make("cam");
    obj->mID = c.id;
    auto* cam = new CCamera();
    cam->mCamIndex = c.camIndex;
    obj->AddComponent(cam, false, "CCamera");
    made.push_back(cam);
  }
  Renderer* r = Renderer::getInstance();
  r->mActiveCamera = nullptr;
  GatherCameras(*state);
  ASSERT_EQ(r->mCameras.size(), 3u);
  EXPECT_EQ(r->mCameras[0]->gameObject->mID, 5u);
  EXPECT_EQ(r->mCameras[1]->gameObject->mID, 7u);
  EXPECT_EQ(r->mCameras[2]->mCamIndex, 2);
  EXPECT_EQ(r->mActiveCamera, made[0]);  // the first camera listed in the table
}

TEST_F(StateDrawingTest, DrawHandsTheLightsOverAndPresentingEmptiesTheLists)
{
  GameObject* obj = Make("lit");
  obj->AddComponent(new CLight(), false, "CLight");
  std::vector<Component*> lights;
  ASSERT_TRUE(state->GetComponentsOfType("CLight", lights));
  DrawState(*state);
  EXPECT_EQ(Renderer::getInstance()->mLights.size(), 1u);
  PresentFrame();
  EXPECT_TRUE(Renderer::getInstance()->mLights.empty());
  EXPECT_TRUE(Renderer::getInstance()->mMeshRenderers.empty());
}

}  // namespace
