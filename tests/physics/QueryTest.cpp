#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "LogCapture.h"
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

// The name of what the ray hits, "" for nothing.
std::string Hit(PhysicEngine& engine, float x0, float y0, float x1, float y1)
{
  GameObject* hit = Ray(engine, x0, y0, x1, y1);
  return hit ? hit->GetName() : std::string();
}

struct RayCase
{
  const char* name;
  float x0, y0, x1, y1;
  std::string hit;
};

void CheckRays(PhysicEngine& engine, const std::vector<RayCase>& cases)
{
  for (const RayCase& c : cases)
    EXPECT_EQ(Hit(engine, c.x0, c.y0, c.x1, c.y1), c.hit) << c.name;
}

// One unit box at the origin: the segment must meet one of its edges between
// the edge's end points. Edges and corners belong to the box.
TEST(RayCast, MeetsTheBoxOnlyWhereTheSegmentCrossesIt)
{
  PhysicsWorld world;
  world.AddBody("box", 0, 0);
  world.Step();
  CheckRays(world.engine, {
                              {"through, left to right", -2, 0.1f, 2, 0.1f, "box"},
                              {"through, right to left", 2, 0.1f, -2, 0.1f, "box"},
                              {"through, top to bottom", 0.1f, 2, 0.1f, -2, "box"},
                              {"ending inside", -2, 0.1f, 0, 0.1f, "box"},
                              {"ending on the edge", -2, 0, -0.5f, 0, "box"},
                              {"short of the box", -3, 0.1f, -1, 0.1f, ""},
                              {"beside it above", -3, 0.6f, 3, 0.6f, ""},
                              {"beside it below", -3, -0.6f, 3, -0.6f, ""},
                              {"beside it right", 0.6f, -3, 0.6f, 3, ""},
                              {"beside it left", -0.6f, -3, -0.6f, 3, ""},
                              {"far to the side", 10, -30, 10, 30, ""},
                              {"far above", -30, 20, 30, 20, ""},
                              {"across the extension of the top edge", 2, -1, 3, 1, ""},
                              {"diagonal through", -2, -2, 2, 2, "box"},
                              {"diagonal beside the corner", 0.2f, 2, 2, 0.2f, ""},
                              {"diagonal through the corner only", 0, 1, 1, 0, "box"},
                              {"along the top edge", -2, 0.5f, 2, 0.5f, "box"},
                              {"along the top edge's line, short of it", -3, 0.5f, -1, 0.5f, ""},
                              {"along the side edge's line, past it", -0.5f, 1, -0.5f, 3, ""},
                              {"no length, outside", 3, 3, 3, 3, ""},
                              {"no length, inside", 0, 0, 0, 0, ""},
                          });
}

// Three boxes in a row, the middle one first in the list: the nearest box the
// segment crosses is hit, whatever the list order and whichever way it runs.
// A box marked for destruction is passed over.
TEST(RayCast, NearestOfTheBoxesCrossed)
{
  PhysicsWorld world;
  world.AddBody("Solid", 0, 0);
  world.AddBody("Left", -3, 0);
  world.AddBody("Right", 3, 0);
  CPhysics* ball = world.AddBody("Ball", -1.5f, 0);
  ball->mCollisionShapeInt = 2;
  CPhysics* gone = world.AddBody("Gone", 1.5f, 5);
  world.Step();
  gone->gameObject->mMarkedForDestroy = true;
  CheckRays(world.engine, {
                              {"left to right through all", -10, 0.2f, 10, 0.2f, "Left"},
                              {"right to left through all", 10, 0.2f, -10, 0.2f, "Right"},
                              {"from between the left and the middle", -1.5f, 0, 10, 0, "Solid"},
                              {"the left box only", -10, 0, -2, 0, "Left"},
                              {"the right box only, downwards", 3, 5, 3, -5, "Right"},
                              {"diagonal over the middle to the right box", -1, 3, 3.2f, 0.1f, "Right"},
                              {"a ray at x = 10", 10, -10, 10, 10, ""},
                              {"a ray far above all three", -10, 10, 10, 10, ""},
                              {"the circle only", -1.5f, 3, -1.5f, -3, ""},
                              {"the destroyed box only", 1.5f, 8, 1.5f, 2, ""},
                          });
  gone->gameObject->mMarkedForDestroy = false;
  EXPECT_EQ(Hit(world.engine, 1.5f, 8, 1.5f, -8), "Gone");

  PhysicEngine empty;
  EXPECT_EQ(Hit(empty, -10, 0.2f, 10, 0.2f), "");
}

// A ray cast from inside a box (or from its edge) passes over that box and
// finds what lies outside it; boxes that overlap the start are all passed
// over.
TEST(RayCast, StartInsideABoxFindsWhatLiesOutside)
{
  PhysicsWorld world;
  world.AddBody("Player", 0, 2);
  world.AddBody("Ground", 0, -0.5f, 20, 1);
  world.AddBody("Shield", 0, 2, 3, 0.5f);
  world.Step();
  CheckRays(world.engine, {
                              {"down from the player's centre", 0, 2, 0, -5, "Ground"},
                              {"down from the player's feet", 0, 1.5f, 0, -5, "Ground"},
                              {"up from the player's centre", 0, 2, 0, 10, ""},
                              {"inside the player only", 0, 2, 0.2f, 2.2f, ""},
                              {"down from above the player", 0, 4, 0, -5, "Player"},
                              {"inside the ground", 5, -0.5f, 5, -3, ""},
                              {"from the ground's top edge", 5, 0, 5, -3, ""},
                          });
}

// Box shapes (made from C++) are seen like oriented boxes, whichever way
// round their corners run; circles and convex polygons are not seen. A box
// of scale 0 on an axis is a line, and is met where a ray crosses it.
TEST(RayCast, BoxShapesAreSeenCirclesAndPolygonsAreNot)
{
  PhysicsWorld world;
  world.AddBody("flat", 2, -5, 2, 0);
  CPhysics* box = world.AddBody("box", 5, 0);
  CPhysics* flipped = world.AddBody("flipped", 5, 5, -1, 1);
  CPhysics* ball = world.AddBody("ball", 2, 0);
  CPhysics* polygon = world.AddBody("polygon", 2, 5);
  ball->mCollisionShapeInt = 2;
  polygon->mCollisionShapeInt = 3;
  world.Step();
  box->CreateCollisionShape(2);
  flipped->CreateCollisionShape(2);
  CheckRays(world.engine, {
                              {"the circle, then the box", 0, 0.2f, 20, 0.2f, "box"},
                              {"the polygon, then the flipped box", 0, 5.2f, 20, 5.2f, "flipped"},
                              {"from inside the flipped box", 5, 5, 5, 0, "box"},
                              {"the circle alone", 2, -3, 2, 3, ""},
                              {"across the flat box", 2, -3, 2, -7, "flat"},
                              {"along the flat box's line, onto it", -1, -5, 4, -5, "flat"},
                              {"along the flat box's line, short of it", -1, -5, 0.5f, -5, ""},
                          });
}

// A ray has no filter: triggers, bodies of a group that meets nothing and
// bodies switched off in any of the ways a script can are hit like any other;
// only a body without a shape is not.
TEST(RayCast, TriggersAndSwitchedOffBodiesAreHitAlike)
{
  PhysicsWorld world;
  world.AddBody("trigger", 0, 0)->mIsTriggered = true;
  CPhysics* disabled = world.AddBody("disabled", 3, 0, 1, 1, 1);
  CPhysics* inactive = world.AddBody("inactive", 6, 0);
  CPhysics* loner = world.AddBody("loner", 9, 0);
  CPhysics* shapeless = world.AddBody("shapeless", 12, 0);
  loner->mCollisionID = 9;
  for (int other = 0; other < 10; ++other)
    world.state->collisionTable[9][other] = world.state->collisionTable[other][9] = false;
  disabled->enabled = false;
  inactive->mIsActive = false;
  shapeless->mCollisionShapeInt = 0;
  world.Step();
  CheckRays(world.engine, {
                              {"the trigger", -2, 0, 1, 0, "trigger"},
                              {"a disabled component", 2, 0.1f, 4, 0.1f, "disabled"},
                              {"an inactive body", 5, 0, 7, 0, "inactive"},
                              {"a group that meets nothing", 8, 0, 10, 0, "loner"},
                              {"a body without a shape", 11, 0, 13, 0, ""},
                              {"from inside the trigger, on to the next", 0, 0.1f, 10, 0.1f, "disabled"},
                          });
}

// A turned box is met where its turned edges are.
TEST(RayCast, TurnedBoxes)
{
  PhysicsWorld world;
  CPhysics* diamond = world.AddBody("diamond", 0, 0);
  diamond->gameObject->transform->rotation.z = 0.7853982f;  // corners 0.707 out along the axes
  CPhysics* plank = world.AddBody("plank", 10, 0, 4, 0.5f);
  plank->gameObject->transform->rotation.z = 1.5707964f;  // stood on end
  world.Step();
  CheckRays(world.engine, {
                              {"through the corner region", -3, 0.6f, 3, 0.6f, "diamond"},
                              {"above its top corner", -3, 0.75f, 3, 0.75f, ""},
                              {"where an upright box's corner would be", 0.45f, 0.45f, 0.45f, 3, ""},
                              {"beside it, within the upright box's side", 0.55f, -3, 0.55f, 3, "diamond"},
                              {"the plank above its middle", 8, 1.9f, 12, 1.9f, "plank"},
                              {"the plank above its top", 8, 2.1f, 12, 2.1f, ""},
                              {"beside the plank", 10.3f, -3, 10.3f, 3, ""},
                          });
}

// Numbers a script may pass: not finite ones hit nothing and say so; the
// largest finite ones work.
TEST(RayCast, InputsAtTheLimitsOfAFloat)
{
  PhysicsWorld world;
  world.AddBody("box", 0, 0);
  world.Step();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max();
  LogCapture log;
  CheckRays(world.engine, {
                              {"not a number in the start", nan, 0, 2, 0, ""},
                              {"not a number in the end", -2, 0, 2, nan, ""},
                              {"an infinite end", -2, 0, inf, 0, ""},
                              {"an infinite start", -inf, 0, 2, 0, ""},
                          });
  EXPECT_EQ(log.Count("not a finite number; nothing is hit"), 4) << log.All();
  // From one end of the float range to the other, and from its far end back.
  const Color color;
  EXPECT_NE(world.engine.RayCastSegment(Point4(-big, 0.1f, 0, 1), Point4(big, 0.1f, 0, 1), color), nullptr);
  EXPECT_NE(world.engine.RayCast(Point3(-big, 0.1f, 0), Vector(big, 0, 0, 0), color), nullptr);
  EXPECT_EQ(world.engine.RayCast(Point3(big, 1, 0), Vector(-big, 0, 0, 0), color), nullptr);
  // An end past the largest float is refused like an infinite one.
  EXPECT_EQ(world.engine.RayCast(Point3(big, 0, 0), Vector(big, 0, 0, 0), color), nullptr);
  EXPECT_EQ(log.Count("not a finite number; nothing is hit"), 5) << log.All();
}

// While debug drawing is on, each cast queues the ray once, from its start to
// its end, in the colour given.
TEST(RayCast, OneDebugLinePerCast)
{
  PhysicsWorld world;
  world.AddBody("a", 5, 0);
  CPhysics* b = world.AddBody("b", 9, 0);
  world.Step();
  b->CreateCollisionShape(2);  // a Box shape queues the line too
  Renderer* renderer = Renderer::getInstance();
  renderer->mDebugLines.clear();
  const bool saved = renderer->mDebugDraw;
  renderer->mDebugDraw = false;
  Ray(world.engine, 0, 3, 1, 3);
  EXPECT_EQ(renderer->mDebugLines.size(), 0u);
  renderer->mDebugDraw = true;
  EXPECT_EQ(Ray(world.engine, 0, 3, 1, 3), nullptr);
  EXPECT_EQ(Ray(world.engine, 0, 0, 20, 0), world.engine.mBodies[0]->gameObject);
  EXPECT_EQ(Ray(world.engine, 20, 0, 0, 0), b->gameObject);
  ASSERT_EQ(renderer->mDebugLines.size(), 3u);
  const DebugLine& line = renderer->mDebugLines.back();
  EXPECT_EQ(line.start.x, 20.0f);
  EXPECT_EQ(line.end.x, 0.0f);
  EXPECT_EQ(line.color.g, 1.0f);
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

// A child is found where it reads, not where it is drawn: its square is
// tested at its GetGlobalPosition(), the sum of the positions up its parents,
// with its own scale and rotation; its parents' scale and rotation, which the
// drawing applies, play no part.
TEST(Picking, AChildIsFoundWhereItReadsNotWhereItIsDrawn)
{
  struct Case
  {
    const char* name;
    XMFLOAT3 parentAt, parentScale, parentTurn;
    XMFLOAT2 reads, drawn;
  } cases[] = {
      // A unit square at (1, 0) under a parent at (2, 1) scaled 2 x 3: drawn
      // 2 x 3 at (4, 1), read at (3, 1).
      {"under a scaled parent", {2, 1, 0}, {2, 3, 1}, {0, 0, 0}, {3, 1}, {4, 1}},
      // Under a parent at (-3, 0) turned a quarter turn: drawn at (-3, 1).
      {"under a turned parent", {-3, 0, 0}, {1, 1, 1}, {0, 0, 1.5707964f}, {-2, 0}, {-3, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PickWorld world;
    GameObject* parent = world.state->mManagedObjects.Create(world.state, true, "parent");
    parent->transform->position = c.parentAt;
    parent->transform->scale = c.parentScale;
    parent->transform->rotation = c.parentTurn;
    GameObject* child = world.Pickable("child", 1, 0, true);
    child->transform->scale = XMFLOAT3(1, 1, 1);
    child->mParent = parent;
    parent->transform->Update();
    child->transform->Update();
    const XMFLOAT4X4 drawn = child->transform->GetWorldMatrix();
    EXPECT_NEAR(drawn._41, c.drawn.x, 1e-5f);
    EXPECT_NEAR(drawn._42, c.drawn.y, 1e-5f);

    EXPECT_EQ(world.Pick(c.reads.x, c.reads.y), child);
    EXPECT_EQ(world.Pick(c.reads.x - 0.4f, c.reads.y + 0.4f), child);  // its own unit square
    EXPECT_EQ(world.Pick(c.drawn.x, c.drawn.y), nullptr);
  }
}

TEST(Picking, NoStateNothingPicked)
{
  PhysicEngine engine;
  ASSERT_EQ(GSM::GetInstance()->GetTopState(), nullptr);
  EXPECT_EQ(engine.PickObject(XMVectorSet(0, 0, 0, 1), XMVectorSet(0, 0, 0, 1)), nullptr);
}

}  // namespace
