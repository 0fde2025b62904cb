#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

// A circle against a unit box at the origin. The contact carries the
// circle's depth past the edge it crosses least deeply, its deepest point
// (point 1, pair 1 on the circle) and that point's foot on the edge's line
// (pair 1 on the box), the depth apart along the edge's outward normal.
TEST(CircleTest, EdgeCrossingsMakeSinglePointContacts)
{
  struct Case
  {
    std::string name;
    float cx, cy, diameter;
    bool hit;
    int edge;
    float depth;
    float px, py, nx, ny;  // the circle's deepest point and the normal
  } cases[] = {
      {"crossing the right edge", 0.8f, 0.0f, 1.0f, true, 2, 0.2f, 0.3f, 0.0f, 1, 0},
      {"crossing edges 0 and 1 equally deep: edge 0 first", -0.6f, -0.6f, 1.0f, true, 0, 0.4f, -0.1f, -0.6f, -1, 0},
      // On top near the right end, it also crosses the right side, which it
      // merely overhangs: pushing it out sideways would throw it off.
      {"resting near a corner: the top, not the side", 0.45f, 0.95f, 1.0f, true, 3, 0.05f, 0.45f, 0.45f, 0, 1},
      {"centre inside, crossing the top", 0.0f, 0.3f, 1.0f, true, 3, 0.7f, 0.0f, -0.2f, 0, 1},
      {"beyond the corner reach", 1.2f, 1.2f, 1.0f, false, 0, 0, 0, 0, 0, 0},
      {"wholly inside", 0.0f, 0.1f, 0.5f, false, 0, 0, 0, 0, 0, 0},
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
      EXPECT_NEAR(k.penetration, c.depth, 1e-5f);
      ExpectXY(k.point1, c.px, c.py);
      ExpectXY(k.point2, c.px, c.py);
      ExpectXY(k.normal, c.nx, c.ny);
      ExpectXY(k.localPointA1, c.px - c.cx, c.py - c.cy);
      ExpectXY(k.localPointB1, c.px + c.nx * c.depth, c.py + c.ny * c.depth);
    }
  }
}

Vertex MeshVertex(float x, float y) { return Vertex{XMFLOAT3(x, y, 0), Color(), XMFLOAT2(0, 0), XMFLOAT3(0, 0, 1)}; }

// A body whose GenericShape comes from `mesh` (owned by the caller; the
// body's renderer lets go of it when the fixture ends).
struct ConvexBodies
{
  PhysicsWorld world;
  std::vector<CPhysics*> bodies;

  CPhysics* Add(const char* name, float x, float y, Mesh& mesh)
  {
    CPhysics* body = world.AddBody(name, x, y, 1, 1, 1);
    auto* renderer = new CMeshRenderer();
    body->gameObject->AddComponent(renderer, false, CMeshRenderer::ClassName());
    renderer->mMesh.mTypedAsset = &mesh;
    body->gameObject->transform->Update();
    body->mCollisionShapeInt = 3;
    body->SyncCollisionShape();
    bodies.push_back(body);
    return body;
  }
  ~ConvexBodies()
  {
    for (CPhysics* body : bodies)
      static_cast<CMeshRenderer*>(body->gameObject->GetComponentByName("CMeshRenderer"))->mMesh.mTypedAsset = nullptr;
  }
  GenericShape& Shape(int i) { return *static_cast<GenericShape*>(bodies[i]->mCollisionData); }
};

struct SquareMesh : Mesh
{
  SquareMesh() : Mesh("ConvexTestMesh", true)
  {
    mVertices = {MeshVertex(-0.5f, 0.5f), MeshVertex(-0.5f, -0.5f), MeshVertex(0.5f, 0.5f), MeshVertex(0.5f, -0.5f)};
  }
};

// Two unit squares from meshes: apart, the search ends quietly; overlapping,
// it reports (on standard output) and makes no contact.
TEST(ConvexTest, GjkReportsOverlapOnly)
{
  SquareMesh mesh;
  for (float distance : {10.0f, 0.6f})
  {
    SCOPED_TRACE(distance);
    ConvexBodies f;
    CPhysics* a = f.Add("a", 0, 0, mesh);
    CPhysics* b = f.Add("b", distance, 0.2f, mesh);
    testing::internal::CaptureStdout();
    const bool hit = f.world.engine.DispatchCollision(a, b);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(hit, distance < 1.0f);
    EXPECT_EQ(out, distance < 1.0f ? "it's colliding" : "");
    EXPECT_EQ(f.world.engine.mContacts.count, 0);
  }
}

// A mesh of three vertices is no polygon here: its shape has no support
// points and meets nothing, in either order, even lying over a square.
TEST(ConvexTest, ShapeOfFewerThanFourVerticesMeetsNothing)
{
  SquareMesh square;
  Mesh triangle("ConvexTestTriangle", true);
  triangle.mVertices = {MeshVertex(-0.5f, -0.5f), MeshVertex(0.5f, -0.5f), MeshVertex(0.0f, 0.5f)};
  ConvexBodies f;
  CPhysics* a = f.Add("triangle", 0, 0, triangle);
  CPhysics* b = f.Add("square", 0.1f, 0.1f, square);
  EXPECT_FALSE(f.Shape(0).HasSupport());
  EXPECT_TRUE(f.Shape(0).vertices.empty());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(f.world.engine.DispatchCollision(a, b));
  EXPECT_FALSE(f.world.engine.DispatchCollision(b, a));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const Point4 origin = f.Shape(0).Support(Point4(1, 0, 0, 0));
  EXPECT_EQ(origin[0], 0.0f);
  EXPECT_EQ(origin[1], 0.0f);
}

// The search gives up after its bound: with no refinement allowed an overlap
// is not found, with the bound the engine uses it is, within that bound.
TEST(ConvexTest, SearchStopsAtItsIterationBound)
{
  SquareMesh mesh;
  ConvexBodies f;
  f.Add("a", 0, 0, mesh);
  f.Add("b", 0.6f, 0.2f, mesh);
  EXPECT_FALSE(GJKIntersect(f.Shape(0), f.Shape(1), 0));
  EXPECT_TRUE(GJKIntersect(f.Shape(0), f.Shape(1), kGJKMaxIterations));
  int needed = 0;
  while (!GJKIntersect(f.Shape(0), f.Shape(1), needed))
    ++needed;
  EXPECT_GE(needed, 1);
  EXPECT_LE(needed, kGJKMaxIterations);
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
