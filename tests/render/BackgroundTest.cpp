/*
 * Tests for CBackground's Update, which moves its object to the active camera's global x and y,
 * keeps the backdrop's own depth, and scales x and y to cover the camera's view while leaving z as
 * set. The fixture puts a camera and a backdrop on separate objects outside any state. It saves
 * the renderer's active camera before each test and restores it after. With no active camera, or
 * one that has been freed, Update changes nothing.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

#include <cmath>

#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/Renderer.h"

namespace
{

class BackgroundTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    previous = Renderer::getInstance()->mActiveCamera;
    cameraObject.AddComponent(camera, false, "CCamera");
    camera->SetDefaults();
    backdrop.AddComponent(background, false, "CBackground");
    background->SetDefaults();
    backdrop.transform->position = {0.0f, 0.0f, 50.0f};
    backdrop.transform->scale = {1.0f, 1.0f, 3.0f};
  }
  void TearDown() override
  {
    DeleteComponents(cameraObject);
    DeleteComponents(backdrop);
    Renderer::getInstance()->mActiveCamera = previous;
  }

  CCamera* previous = nullptr;
  GameObject cameraObject{"camera", nullptr, false};
  GameObject backdrop{"backdrop", nullptr, false};
  // Both components are handed to their game objects in SetUp and freed by DeleteComponents in
  // TearDown.
  CCamera* camera = new CCamera();
  CBackground* background = new CBackground();
};

TEST_F(BackgroundTest, FollowsAndFillsTheActiveCamera)
{
  // The expected scales, traced: orthographic (proj 0) with fov 4.5 gives a height of 2 × 4.5 = 9
  // and a width of 9 × 16/9 + 1 = 17. Fov 2 gives 4 and 64/9 + 1. Perspective (proj 1) with fov 1
  // gives a height of 2·tan(π/8), and the width is again the height × 16/9 plus 1.
  struct Case
  {
    float fov;
    int proj;
    XMFLOAT3 at;
    float scaleX, scaleY;
  } cases[] = {
      {4.5f, 0, {0, 0, -10}, 17.0f, 9.0f},
      {2.0f, 0, {5, -3, -10}, 64.0f / 9.0f + 1.0f, 4.0f},
      {1.0f, 1, {-2, 7, -4}, 2.0f * std::tan(XM_PI / 8.0f) * 16.0f / 9.0f + 1.0f, 2.0f * std::tan(XM_PI / 8.0f)},
  };
  Renderer::getInstance()->mActiveCamera = camera;
  for (const Case& c : cases)
  {
    camera->mFoVmodifier = c.fov;
    camera->mActiveProj = c.proj;
    camera->UpdateProjection(16.0f / 9.0f);
    cameraObject.transform->position = c.at;
    background->Update();
    const CTransform* t = backdrop.transform;
    EXPECT_FLOAT_EQ(t->position.x, c.at.x);
    EXPECT_FLOAT_EQ(t->position.y, c.at.y);
    EXPECT_FLOAT_EQ(t->position.z, 50.0f);  // depth is the backdrop's own
    EXPECT_NEAR(t->scale.x, c.scaleX, 1e-5f);
    EXPECT_NEAR(t->scale.y, c.scaleY, 1e-5f);
    EXPECT_FLOAT_EQ(t->scale.z, 3.0f);
  }
}

// The background follows where a camera that is a child looks from: its
// global position, through its parent.
TEST_F(BackgroundTest, FollowsACameraThatIsAChild)
{
  GameObject player{"player", nullptr, false};
  player.transform->position = {30.0f, -2.0f, 4.0f};
  // The camera's global position is its parent's plus its own: 30 + 1 = 31 and -2 + 0.5 = -1.5,
  // while the backdrop keeps z 50.
  cameraObject.mParent = &player;
  cameraObject.transform->position = {1.0f, 0.5f, -10.0f};
  camera->UpdateProjection(16.0f / 9.0f);
  Renderer::getInstance()->mActiveCamera = camera;
  background->Update();
  const CTransform* t = backdrop.transform;
  EXPECT_FLOAT_EQ(t->position.x, 31.0f);
  EXPECT_FLOAT_EQ(t->position.y, -1.5f);
  EXPECT_FLOAT_EQ(t->position.z, 50.0f);
  cameraObject.mParent = nullptr;
  DeleteComponents(player);
}

TEST_F(BackgroundTest, DoesNothingWithoutAnActiveCamera)
{
  Renderer::getInstance()->mActiveCamera = nullptr;
  background->Update();
  EXPECT_FLOAT_EQ(backdrop.transform->scale.x, 1.0f);
  EXPECT_FLOAT_EQ(backdrop.transform->position.z, 50.0f);

  // Nor after the active camera was freed: the renderer forgot it.
  Renderer::getInstance()->mActiveCamera = camera;
  // Once the camera is removed and deleted, the renderer reports no active camera, so Update
  // leaves the scale at 1.
  cameraObject.RemoveComponent(camera);
  delete camera;
  background->Update();
  EXPECT_EQ(Renderer::getInstance()->GetActiveCamera(), nullptr);
  EXPECT_FLOAT_EQ(backdrop.transform->scale.x, 1.0f);
}

TEST_F(BackgroundTest, CloneKeepsEnabledAndType)
{
  background->enabled = false;
  // The clone keeps the disabled state and the type name. The caller owns it.
  Component* copy = background->Clone();
  EXPECT_FALSE(copy->enabled);
  EXPECT_EQ(copy->myType, "CBackground");
  delete copy;
}

}  // namespace
