#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsWorld.h"
#include "physics/CollisionFunctions.h"
#include "physics/OBB.h"
#include "physics/PhysicsMath.h"

namespace
{

template <class P>
void ExpectXY(const P& p, float x, float y, float eps = 1e-5f)
{
  EXPECT_NEAR(p[0], x, eps);
  EXPECT_NEAR(p[1], y, eps);
}

// Two bodies with probes; Collide runs the oriented-box test on them.
struct Pair
{
  PhysicsWorld world;
  CPhysics* a;
  CPhysics* b;
  EventProbe* probeA;
  EventProbe* probeB;

  Pair(float ax, float ay, float asx, float asy, float bx, float by, float bsx, float bsy, float bRotation = 0.0f)
  {
    a = world.AddBody("a", ax, ay, asx, asy, 0);
    b = world.AddBody("b", bx, by, bsx, bsy, 1);
    b->gameObject->transform->rotation.z = bRotation;
    b->Initialize();
    probeA = AddProbe(a);
    probeB = AddProbe(b);
  }
  bool Collide()
  {
    return CollideOBBOBB(a->mCollisionData, a->mPosition, b->mCollisionData, b->mPosition, &world.engine.mContacts);
  }
  const Contact& contact() const { return world.engine.mContacts.contacts[0]; }
  int count() const { return world.engine.mContacts.count; }
  // A contact set by hand against a's face `face` (normal up), b's corner
  // `corner` penetrating by `depth`; b is the incident box, a the reference.
  Contact& HandMade(int corner, int face, float depth)
  {
    Contact& c = *world.engine.mContacts.Append();
    c.normal = Vector4(0, 1, 0, 0);
    c.penetration = depth;
    c.incidentIndex = corner;
    c.referenceIndex = face;
    return c;
  }
  OBB& incident() { return *static_cast<OBB*>(b->mCollisionData); }
  OBB& reference() { return *static_cast<OBB*>(a->mCollisionData); }
};

TEST(ObbTest, PickMinimumOfFourTieRules)
{
  struct Case
  {
    std::string name;
    float v[4], t[4];
    int expected;
  } cases[] = {
      {"plain minimum", {3, 1, 2, 4}, {0, 0, 0, 0}, 1},
      {"within 0.01: nearer the middle wins", {1.0f, 1.005f, 2, 2}, {0.4f, 0.1f, 0, 0}, 1},
      {"within 0.01 but farther out: kept", {1.0f, 1.005f, 2, 2}, {0.1f, 0.4f, 0, 0}, 0},
      {"0.01 apart is no tie", {1.0f, 1.02f, 2, 2}, {0.4f, 0.1f, 0, 0}, 0},
      {"equal values, equal tangents: the first", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, 0},
      {"nothing below the largest float", {INFINITY, INFINITY, INFINITY, INFINITY}, {0, 0, 0, 0}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickMinimumOfFour(c.v, c.t), c.expected) << c.name;
}

TEST(ObbTest, SelectMinimumAxisTakesTheEarliestValidRowOfEqualDepth)
{
  AxisCandidate rows[8];
  for (int i = 0; i < 8; ++i)
    rows[i].penetration = 0.5f;
  EXPECT_EQ(SelectMinimumAxis(rows), -1);  // no valid row
  rows[6].valid = rows[2].valid = true;
  EXPECT_EQ(SelectMinimumAxis(rows), 2);
  rows[1].valid = true;
  rows[1].penetration = 0.3f;
  rows[0].penetration = 0.1f;  // shallower, but not valid
  EXPECT_EQ(SelectMinimumAxis(rows), 1);
}

// Equal unit boxes overlapping by 0.3 in x and 0.5 in y: B's left face (side
// 1 wins the tie with A's right face) with A's corner 3; the normal points
// from B toward A. The edge contact is clipped against B's side planes.
TEST(ObbTest, OverlapChoosesTheShallowestFaceAndClipsTheEdge)
{
  Pair p(0, 0, 1, 1, 0.7f, 0.5f, 1, 1);
  ASSERT_TRUE(p.Collide());
  ASSERT_EQ(p.count(), 1);
  const Contact& c = p.contact();
  EXPECT_NEAR(c.penetration, 0.3f, 1e-6f);
  ExpectXY(c.normal, -1, 0);
  EXPECT_EQ(c.incidentIndex, 3);
  EXPECT_EQ(c.referenceIndex, 0);
  EXPECT_EQ(c.bodyA, p.a);
  EXPECT_EQ(c.bodyB, p.b);
  EXPECT_EQ(c.edgeClipCase, 2);
  EXPECT_EQ(c.clipCase, 2);
  EXPECT_FALSE(c.singlePoint);
  ExpectXY(c.point1, 0.2f, 0.5f);
  ExpectXY(c.point2, 0.5f, 0.0f);
  ExpectXY(c.localPointA1, 0.5f, 0.5f);    // A's corner
  ExpectXY(c.localPointB1, -0.5f, 0.0f);   // point 1 seen from B
  ExpectXY(c.localPointA2, 0.5f, 0.0f);    // point 2 seen from A
  ExpectXY(c.localPointB2, -0.5f, -0.5f);  // B's corner 1
  // Events: first A, then B; isA marks the object whose corner went in.
  ASSERT_EQ(p.probeA->events, 1);
  ASSERT_EQ(p.probeB->events, 1);
  EXPECT_TRUE(p.probeA->last.isA);
  EXPECT_FALSE(p.probeB->last.isA);
  EXPECT_EQ(p.probeA->last.collidedObj, p.b->gameObject);
  EXPECT_EQ(p.probeA->last.selfCPhy, p.a);
  EXPECT_EQ(p.probeB->last.collidedObjCPhy, p.a);
  EXPECT_EQ(p.probeA->last.indexA, 3);
  EXPECT_EQ(p.probeA->last.indexB, 0);
  EXPECT_FLOAT_EQ(p.probeB->last.normal.x, -1.0f);
}

// A box resting flat on a wide one: A's top face is the reference (side 2),
// two corners lie behind it and within its sides, so the contact takes both.
TEST(ObbTest, FlatEdgeOnAWideFaceTakesBothCorners)
{
  Pair p(0, -0.5f, 10, 1, 0, 0.45f, 1, 1);
  ASSERT_TRUE(p.Collide());
  const Contact& c = p.contact();
  EXPECT_NEAR(c.penetration, 0.05f, 1e-5f);
  ExpectXY(c.normal, 0, 1);
  EXPECT_EQ(c.bodyA, p.b);
  EXPECT_EQ(c.bodyB, p.a);
  EXPECT_EQ(c.incidentIndex, 1);
  EXPECT_EQ(c.referenceIndex, 3);
  EXPECT_EQ(c.edgeClipCase, 1);
  EXPECT_EQ(c.clipCase, 1);
  ExpectXY(c.point1, -0.5f, 0.0f);
  ExpectXY(c.point2, 0.5f, 0.0f);
  ExpectXY(c.localPointA1, -0.5f, -0.5f);
  ExpectXY(c.localPointB1, -0.5f, 0.5f);
  ExpectXY(c.localPointA2, 0.5f, -0.5f);
  ExpectXY(c.localPointB2, 0.5f, 0.5f);
  EXPECT_FALSE(p.probeB->last.isA == p.probeA->last.isA);
  EXPECT_TRUE(p.probeB->last.isA);
}

// One corner of a box turned by 45 degrees dips 0.0071 into a wide face; the
// face's ends are far outside the box, so pair 1 is the corner and its foot on
// the face, and the points are where the corner's edges cross the face.
TEST(ObbTest, SingleCornerAgainstAFace)
{
  const float dip = 0.7071068f - 0.7f;
  Pair p(0, -0.5f, 10, 1, 0, 0.7f, 1, 1, 0.7853982f);
  ASSERT_TRUE(p.Collide());
  const Contact& c = p.contact();
  EXPECT_NEAR(c.penetration, dip, 1e-5f);
  EXPECT_EQ(c.incidentIndex, 1);
  EXPECT_EQ(c.clipCase, 1);
  ExpectXY(c.point1, dip, 0.0f, 1e-5f);
  ExpectXY(c.point2, -dip, 0.0f, 1e-5f);
  ExpectXY(c.localPointA1, -0.5f, -0.5f);
  ExpectXY(c.localPointB1, 0.0f, 0.5f);  // the corner's foot on the face
}

// Lines too close to parallel give no point; nothing a solver would read
// becomes NaN.
TEST(ObbTest, ParallelLinesGiveNoIntersection)
{
  Point4 out(7, 7, 0, 1);
  EXPECT_FALSE(IntersectLines(Point4(0, 0, 0, 1), Point4(1, 0, 0, 1), Point4(0, 1, 0, 1), Point4(1, 1, 0, 1), out));
  EXPECT_FALSE(
      IntersectLines(Point4(0, 0, 0, 1), Point4(1, 0, 0, 1), Point4(0, 1, 0, 1), Point4(1, 1.00000001f, 0, 1), out));
  ASSERT_TRUE(IntersectLines(Point4(0, 0, 0, 1), Point4(2, 2, 0, 1), Point4(0, 2, 0, 1), Point4(2, 0, 0, 1), out));
  ExpectXY(out, 1, 1);
  EXPECT_EQ(out[3], 1.0f);
}

// A contact whose incident box has no corner behind the reference face has
// nothing to clip: it falls back to its corner alone, paired with the corner's
// foot on the face, the depth apart along the normal.
TEST(ObbTest, UnclippableContactFallsBackToItsCorner)
{
  Pair p(0, -5, 1, 1, 0, 0, 1, 1);
  ContactList& list = p.world.engine.mContacts;
  Contact& c = p.HandMade(1, 3, 0.25f);
  EXPECT_EQ(CountCornersBehind(list, p.incident(), p.reference()), 0);
  ClipContactPoints(list, p.incident(), p.reference());
  EXPECT_TRUE(c.singlePoint);
  ExpectXY(c.point1, -0.5f, -0.5f);
  ExpectXY(c.point2, -0.5f, -0.5f);
  ExpectXY(c.localPointA1, -0.5f, -0.5f);
  ExpectXY(c.localPointB1, -0.5f, 4.75f);
}

// A box resting half over the right end of another, its corner 2 (the
// bottom right) taken as the incident corner against the top face: clipping
// against the lower box's side planes crosses the upper box's right side
// with the lower box's right side. The two are parallel (or, turned a
// little, cross far away); neither gives a point, so the contact falls back
// to its corner, and nothing the solver reads is far off or undefined.
TEST(ObbTest, ClippingParallelSidesFallsBackToTheCorner)
{
  for (float turn : {0.0f, -0.002f})
  {
    SCOPED_TRACE(turn);
    Pair p(0, -0.5f, 1, 1, 0.52f, 0.49f, 1, 1, turn);
    ContactList& list = p.world.engine.mContacts;
    Contact& c = p.HandMade(2, 3, 0.01f);
    ASSERT_EQ(CountCornersBehind(list, p.incident(), p.reference()), 2);
    ASSERT_EQ(ClassifyEdgeContact(2, 3, p.incident(), p.reference(), c.normal), 2);
    ClipContactPoints(list, p.incident(), p.reference());
    const Point4& corner = p.incident().corners[2];
    EXPECT_TRUE(c.singlePoint);
    ExpectXY(c.point1, corner[0], corner[1]);
    ExpectXY(c.point2, corner[0], corner[1]);
    ExpectXY(c.localPointA1, 0.5f, -0.5f);
    ExpectXY(c.localPointB1, corner[0], corner[1] + 0.5f + 0.01f);
  }
}

TEST(ObbTest, DeepOverlapsAndTriggersRaiseEventsWithoutContacts)
{
  {
    Pair deep(0, 0, 4, 4, 2.5f, 0, 4, 4);
    EXPECT_FALSE(deep.Collide());
    EXPECT_EQ(deep.count(), 0);
    EXPECT_EQ(deep.probeA->events, 1);
    EXPECT_EQ(deep.probeB->events, 1);
  }
  {
    Pair trigger(0, 0, 1, 1, 0.7f, 0.5f, 1, 1);
    trigger.b->mIsTriggered = true;
    EXPECT_TRUE(trigger.Collide());
    EXPECT_EQ(trigger.count(), 0);
    EXPECT_EQ(trigger.probeA->events, 1);
    EXPECT_EQ(trigger.probeB->events, 1);
  }
  {
    Pair apart(0, 0, 1, 1, 1.2f, 0, 1, 1);
    EXPECT_FALSE(apart.Collide());
    EXPECT_EQ(apart.probeA->events + apart.probeB->events, 0);
  }
}

// Through whole steps: a trigger overlapping a body moves neither; a box
// resting on a static box reports to both objects every step.
TEST(ObbTest, EventsEveryStepAndTriggersDoNotPush)
{
  PhysicsWorld world;
  CPhysics* ground = world.AddBody("ground", 0, -0.5f, 10, 1, 0);
  CPhysics* box = world.AddBody("box", 0, 0.45f, 1, 1, 1);
  CPhysics* ghost = world.AddBody("ghost", 3, 0.3f, 1, 1, 1);
  ghost->mIsTriggered = true;
  ghost->mIsGravityOn = false;
  EventProbe* groundProbe = AddProbe(ground);
  EventProbe* boxProbe = AddProbe(box);
  EventProbe* ghostProbe = AddProbe(ghost);
  for (int i = 0; i < 5; ++i)
    world.Step();
  EXPECT_EQ(boxProbe->events, 5);
  EXPECT_EQ(groundProbe->events, 10);  // the box and the ghost
  EXPECT_EQ(ghostProbe->events, 5);
  EXPECT_TRUE(boxProbe->last.isA);
  EXPECT_FLOAT_EQ(ghost->gameObject->transform->position.y, 0.3f);
}

}  // namespace
