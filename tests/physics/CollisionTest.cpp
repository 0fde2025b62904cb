#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsWorld.h"
#include "physics/Box.h"
#include "physics/Circle.h"
#include "physics/CollisionFunctions.h"
#include "physics/GenericShape.h"
#include "physics/GjkCollision.h"
#include "physics/OBB.h"
#include "physics/PhysicsMath.h"
#include "render/CMeshRenderer.h"
#include "render/Mesh.h"

namespace
{

template <class P>
void ExpectXY(const P& p, float x, float y, float eps = 1e-5f)
{
  EXPECT_NEAR(p[0], x, eps);
  EXPECT_NEAR(p[1], y, eps);
}

// Shape kinds as CreateCollisionShape takes them, -1 for none.
constexpr int kOBB = 0, kCircle = 1, kBox = 2, kNone = -1;

// Every pair of the shape table on two overlapping unit bodies: which make a
// contact, which raise events, which are not tested at all.
TEST(ShapeTable, EveryPairOfKinds)
{
  struct Case
  {
    int a, b;
    bool result;
    int contacts, events;
  } cases[] = {
      {kOBB, kOBB, true, 1, 1},       {kOBB, kCircle, true, 1, 0},  {kCircle, kOBB, true, 1, 0},
      {kCircle, kCircle, true, 0, 0}, {kBox, kBox, true, 1, 0},     {kOBB, kBox, false, 0, 0},
      {kBox, kOBB, false, 0, 0},      {kCircle, kBox, false, 0, 0}, {kBox, kCircle, false, 0, 0},
      {kNone, kOBB, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.a) + " against " + std::to_string(c.b));
    PhysicsWorld world;
    CPhysics* a = world.AddBody("a", 0, 0, 1, 1, 1);
    CPhysics* b = world.AddBody("b", 0.8f, 0, 1, 1, 1);
    for (auto [body, kind] : {std::pair{a, c.a}, std::pair{b, c.b}})
    {
      if (kind == kNone)
      {
        delete body->mCollisionData;
        body->mCollisionData = nullptr;
      }
      else
      {
        body->CreateCollisionShape(kind);
      }
    }
    EventProbe* probeA = AddProbe(a);
    EventProbe* probeB = AddProbe(b);
    EXPECT_EQ(world.engine.DispatchCollision(a, b), c.result);
    EXPECT_EQ(world.engine.mContacts.count, c.contacts);
    EXPECT_EQ(probeA->events, c.events);
    EXPECT_EQ(probeB->events, c.events);
  }
}

TEST(BoxTest, PenetrationAxisAndNormal)
{
  struct Case
  {
    std::string name;
    float bx, by;  // B's centre; both boxes are unit boxes, A at the origin
    float penetration;
    float nx, ny;
  } cases[] = {
      {"touching along a vertical side", 1.0f, 0.5f, 0.0f, -1, 0},
      {"touching along a horizontal side picks x", 0.2f, 1.0f, 0.8f, -1, 0},
      {"B to the right", 0.7f, 0.1f, 0.3f, -1, 0},
      {"B to the left", -0.7f, 0.1f, 0.3f, 1, 0},
      {"B above", 0.1f, 0.6f, 0.4f, 0, -1},
      {"B below", 0.1f, -0.6f, 0.4f, 0, 1},
      {"same place: +y", 0.0f, 0.0f, 1.0f, 0, 1},
  };
  const float aMax[2] = {0.5f, 0.5f}, aMin[2] = {-0.5f, -0.5f};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const float bMax[2] = {c.bx + 0.5f, c.by + 0.5f}, bMin[2] = {c.bx - 0.5f, c.by - 0.5f};
    const BoxPenetration p = BoxBoxPenetration(aMax, aMin, bMax, bMin, Point4(0, 0, 0, 1), Point4(c.bx, c.by, 0, 1));
    EXPECT_NEAR(p.penetration, c.penetration, 1e-6f);
    EXPECT_EQ(p.normal[0], c.nx);
    EXPECT_EQ(p.normal[1], c.ny);
  }
}

TEST(BoxTest, ContactIsOnePointInTheMiddleOfTheOverlap)
{
  PhysicsWorld world;
  CPhysics* a = world.AddBody("a", 0, 0, 1, 1, 1);
  CPhysics* b = world.AddBody("b", 0.8f, 0.5f, 1, 1, 1);
  a->CreateCollisionShape(kBox);
  b->CreateCollisionShape(kBox);
  ASSERT_TRUE(CollideBoxBox(a->mCollisionData, a->mPosition, b->mCollisionData, b->mPosition, &world.engine.mContacts));
  const Contact& c = world.engine.mContacts.contacts[0];
  EXPECT_EQ(c.bodyA, a);
  EXPECT_EQ(c.bodyB, b);
  EXPECT_NEAR(c.penetration, 0.2f, 1e-6f);
  ExpectXY(c.normal, -1, 0);
  EXPECT_TRUE(c.singlePoint);
  EXPECT_EQ(c.clipCase, 0);
  ExpectXY(c.point1, 0.4f, 0.25f);
  ExpectXY(c.localPointA1, 0.4f, 0.25f);
  ExpectXY(c.localPointB1, -0.4f, -0.25f);
  b->mCollisionData->Update();
  b->mPosition = Point4(3, 0, 0, 1);
  b->mCollisionData->Update();
  EXPECT_FALSE(
      CollideBoxBox(a->mCollisionData, a->mPosition, b->mCollisionData, b->mPosition, &world.engine.mContacts));
}

// A circle against a unit box at the origin.
TEST(CircleTest, EdgeCrossingsMakeSinglePointContacts)
{
  struct Case
  {
    std::string name;
    float cx, cy, diameter;
    bool hit;
    int edge;
    float px, py, nx, ny;  // contact point and normal
  } cases[] = {
      {"crossing the right edge", 0.8f, 0.0f, 1.0f, true, 2, 0.5f, -0.4f, 1, 0},
      {"crossing edges 0 and 1: edge 0 first", -0.6f, -0.6f, 1.0f, true, 0, -0.5f, -0.1101021f, -1, 0},
      {"beyond the corner reach", 1.2f, 1.2f, 1.0f, false, 0, 0, 0, 0, 0},
      {"wholly inside", 0.0f, 0.1f, 0.5f, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    CPhysics* box = world.AddBody("box", 0, 0, 1, 1, 0);
    CPhysics* ball = world.AddBody("ball", c.cx, c.cy, c.diameter, c.diameter, 1);
    ball->CreateCollisionShape(kCircle);
    // Either order of the pair gives the same contact.
    for (bool circleFirst : {false, true})
    {
      world.engine.mContacts.count = 0;
      const bool hit = circleFirst ? CollideCircleOBB(ball->mCollisionData, ball->mPosition, box->mCollisionData,
                                                      box->mPosition, &world.engine.mContacts)
                                   : CollideOBBCircle(box->mCollisionData, box->mPosition, ball->mCollisionData,
                                                      ball->mPosition, &world.engine.mContacts);
      ASSERT_EQ(hit, c.hit);
      ASSERT_EQ(world.engine.mContacts.count, c.hit ? 1 : 0);
      if (!c.hit)
        continue;
      const Contact& k = world.engine.mContacts.contacts[0];
      EXPECT_EQ(k.bodyA, ball);
      EXPECT_EQ(k.bodyB, box);
      EXPECT_EQ(k.referenceIndex, c.edge);
      EXPECT_EQ(k.incidentIndex, -1);
      EXPECT_TRUE(k.singlePoint);
      EXPECT_EQ(k.penetration, 0.0f);
      ExpectXY(k.point1, c.px, c.py);
      ExpectXY(k.normal, c.nx, c.ny);
      ExpectXY(k.localPointA1, c.px - c.cx, c.py - c.cy);
    }
  }
}

// Two unit squares from meshes: apart, the search ends quietly; overlapping,
// it reports (on standard output) and makes no contact.
TEST(ConvexTest, GjkReportsOverlapOnly)
{
  Mesh mesh("ConvexTestMesh", true);
  auto vertex = [](float x, float y) { return Vertex{XMFLOAT3(x, y, 0), Color(), XMFLOAT2(0, 0), XMFLOAT3(0, 0, 1)}; };
  mesh.mVertices = {vertex(-0.5f, 0.5f), vertex(-0.5f, -0.5f), vertex(0.5f, 0.5f), vertex(0.5f, -0.5f)};
  for (float distance : {10.0f, 0.6f})
  {
    SCOPED_TRACE(distance);
    PhysicsWorld world;
    CPhysics* bodies[2] = {world.AddBody("a", 0, 0, 1, 1, 1), world.AddBody("b", distance, 0.2f, 1, 1, 1)};
    for (CPhysics* body : bodies)
    {
      auto* renderer = new CMeshRenderer();
      body->gameObject->AddComponent(renderer, false, CMeshRenderer::ClassName());
      renderer->mMesh.mTypedAsset = &mesh;
      body->gameObject->transform->Update();
      body->mCollisionShapeInt = 3;
      body->SyncCollisionShape();
    }
    testing::internal::CaptureStdout();
    const bool hit = world.engine.DispatchCollision(bodies[0], bodies[1]);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(hit, distance < 1.0f);
    EXPECT_EQ(out, distance < 1.0f ? "it's colliding" : "");
    EXPECT_EQ(world.engine.mContacts.count, 0);
    for (CPhysics* body : bodies)
      static_cast<CMeshRenderer*>(body->gameObject->GetComponentByName("CMeshRenderer"))->mMesh.mTypedAsset = nullptr;
  }
}

TEST(ConvexTest, SimplexRemovalAndTripleProduct)
{
  Simplex s;
  s.Append(Point4(1, 0, 0, 1));  // C
  s.Append(Point4(2, 0, 0, 1));  // B
  s.Append(Point4(3, 0, 0, 1));  // A
  s.RemoveAt(0);
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(s.points[0][0], 2.0f);
  EXPECT_EQ(s.points[1][0], 3.0f);
  // (a x b) x c for a = x, b = y, c = x: z x x = y.
  const Vector4 t = TripleProduct(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0));
  ExpectXY(t, 0, 1);
}

}  // namespace
