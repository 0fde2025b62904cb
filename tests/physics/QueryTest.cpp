#include <gtest/gtest.h>

#include <string>

#include "PhysicsWorld.h"
#include "render/CCamera.h"
#include "render/CMeshRenderer.h"
#include "render/Renderer.h"

namespace
{

GameObject* Ray(PhysicEngine& engine, float x0, float y0, float x1, float y1)
{
  return engine.RayCast(Point3(x0, y0, 0), Vector(x1 - x0, y1 - y0, 0, 0), Color(0, 1, 0, 1));
}

// Unit boxes (OBB) at the origin: the edge lines count inside the ray's
// bounding rectangle, even beyond the box.
TEST(RayCast, EdgeLinesInsideTheRaysRectangle)
{
  struct Case
  {
    std::string name;
    float x0, y0, x1, y1;
    bool hit;
  } cases[] = {
      {"through the box", -2, 0.1f, 2, 0.1f, true},
      {"ending inside", -2, 0.1f, 0, 0.1f, true},
      {"beside it, across the extension of the top edge", 2, -1, 3, 1, true},
      {"beside it, no edge line inside the rectangle", 2, 2, 3, 3, false},
      {"short of the box", -3, 0.1f, -1, 0.1f, false},
  };
  PhysicsWorld world;
  world.AddBody("box", 0, 0);
  world.Step();
  for (const Case& c : cases)
    EXPECT_EQ(Ray(world.engine, c.x0, c.y0, c.x1, c.y1) != nullptr, c.hit) << c.name;
}

TEST(RayCast, FirstBodyInTheListNotTheNearest)
{
  PhysicsWorld world;
  CPhysics* far = world.AddBody("far", 10, 0);
  world.AddBody("near", 3, 0);
  CPhysics* ball = world.AddBody("ball", 1, 0);
  ball->mCollisionShapeInt = 2;  // circles are not tested
  world.Step();
  EXPECT_EQ(Ray(world.engine, 0, 0.2f, 20, 0.2f), far->gameObject);
  EXPECT_EQ(Ray(world.engine, 0, 0.2f, 1.5f, 0.2f), nullptr);

  PhysicEngine empty;
  EXPECT_EQ(Ray(empty, 0, 0.2f, 20, 0.2f), nullptr);
}

TEST(RayCast, BoxShapesAreTestedToo)
{
  PhysicsWorld world;
  CPhysics* box = world.AddBody("box", 5, 0);
  world.Step();
  box->CreateCollisionShape(2);
  EXPECT_EQ(Ray(world.engine, 0, 0.2f, 20, 0.2f), box->gameObject);
}

// While debug drawing is on, the ray is queued once per edge tested.
TEST(RayCast, DebugLinesPerEdgeTested)
{
  PhysicsWorld world;
  world.AddBody("a", 5, 0);
  world.AddBody("b", 9, 0);
  world.Step();
  Renderer* renderer = Renderer::getInstance();
  renderer->mDebugLines.clear();
  const bool saved = renderer->mDebugDraw;
  renderer->mDebugDraw = false;
  Ray(world.engine, 0, 3, 1, 3);
  EXPECT_EQ(renderer->mDebugLines.size(), 0u);
  renderer->mDebugDraw = true;
  EXPECT_EQ(Ray(world.engine, 0, 3, 1, 3), nullptr);
  EXPECT_EQ(renderer->mDebugLines.size(), 8u);  // two bodies, four edges each
  renderer->mDebugLines.clear();
  EXPECT_NE(Ray(world.engine, 0, 0, 20, 0), nullptr);
  EXPECT_EQ(renderer->mDebugLines.size(), 1u);  // the first edge already hits
  EXPECT_EQ(renderer->mDebugLines.front().color.g, 1.0f);
  renderer->mDebugLines.clear();
  renderer->mDebugDraw = saved;
}

// Picking tests the mouse point against each object's screen quad.
struct PickWorld : PhysicsWorld
{
  GameObject* Pickable(const std::string& name, float x, float y, bool managed)
  {
    GameObject* obj = managed ? state->mManagedObjects.Create(state, true, name) : new GameObject(name, state, false);
    obj->transform->position = XMFLOAT3(x, y, 0.0f);
    obj->transform->scale = XMFLOAT3(2.0f, 2.0f, 1.0f);
    obj->AddComponent(new CMeshRenderer(), false, CMeshRenderer::ClassName());
    if (!managed)
    {
      state->mUnmanagedObjects.push_back(obj);
      state->mNewUnmanagedObjects.clear();
    }
    return obj;
  }
  GameObject* Pick(float x, float y) { return engine.PickObject(XMVectorSet(0, 0, -10, 1), XMVectorSet(x, y, 0, 1)); }
};

TEST(Picking, LastObjectUnderTheMouseWins)
{
  PickWorld world;
  GameObject* unmanaged = world.Pickable("loose", 1, 0, false);
  GameObject* managed = world.Pickable("kept", 0, 0, true);
  EXPECT_EQ(world.Pick(0.5f, 0.5f), unmanaged);  // both: unmanaged objects come last
  EXPECT_EQ(world.Pick(-0.5f, 0.5f), managed);
  EXPECT_EQ(world.Pick(2.0f, 1.0f), unmanaged);  // exactly on two edges
  EXPECT_EQ(world.Pick(2.01f, 0.0f), nullptr);
}

TEST(Picking, CamerasAndObjectsWithoutAMeshAreNeverPicked)
{
  PickWorld world;
  GameObject* obj = world.Pickable("seen", 0, 0, true);
  GameObject* camera = world.Pickable("camera", 5, 0, true);
  auto* lens = new CCamera();
  camera->AddComponent(lens, false, CCamera::ClassName());
  GameObject* bare = world.state->mManagedObjects.Create(world.state, true, "bare");
  bare->transform->position = XMFLOAT3(-5, 0, 0);
  EXPECT_EQ(world.Pick(0, 0), obj);
  EXPECT_EQ(world.Pick(5, 0), nullptr);
  EXPECT_EQ(world.Pick(-5, 0), nullptr);
  // A turned quad: its corners turn with the transform's rotation.
  obj->transform->rotation.z = 0.7853982f;
  obj->transform->Update();
  EXPECT_EQ(world.Pick(0, 1.3f), obj);
  EXPECT_EQ(world.Pick(0.9f, 0.9f), nullptr);
}

TEST(Picking, NoStateNothingPicked)
{
  PhysicEngine engine;
  ASSERT_EQ(GSM::GetInstance()->GetTopState(), nullptr);
  EXPECT_EQ(engine.PickObject(XMVectorSet(0, 0, 0, 1), XMVectorSet(0, 0, 0, 1)), nullptr);
}

}  // namespace
