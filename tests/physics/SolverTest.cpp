#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsWorld.h"
#include "physics/CollisionFunctions.h"
#include "physics/ContactSolver.h"
#include "physics/OBB.h"
#include "physics/PhysicsMath.h"

namespace
{

using namespace physmath;

// A dynamic unit box A resting on a static wide box B; contacts are made by
// hand at a point of A's bottom face.
struct SolverFixture
{
  PhysicsWorld world;
  CPhysics* a = world.AddBody("a", 0, 0.5f, 1, 1, 1);
  CPhysics* b = world.AddBody("b", 0, -0.5f, 10, 1, 0);

  Contact MakeContact(float x, float penetration, bool single)
  {
    Contact c;
    c.bodyA = a;
    c.bodyB = b;
    c.normal = Vector4(0, 1, 0, 0);
    c.penetration = penetration;
    c.positionA = a->mPosition;
    c.positionB = b->mPosition;
    c.point1 = Point4(x, 0, 0, 1);
    c.point2 = Point4(-x, 0, 0, 1);
    c.localPointA1 = MulColumn(a->mCollisionData->mInverseMatrix, c.point1);
    c.localPointB1 = MulColumn(b->mCollisionData->mInverseMatrix, Point4(x, penetration, 0, 1));
    c.localPointA2 = MulColumn(a->mCollisionData->mInverseMatrix, c.point2);
    c.localPointB2 = MulColumn(b->mCollisionData->mInverseMatrix, Point4(-x, penetration, 0, 1));
    c.singlePoint = single;
    return c;
  }
  void Resolve(const Contact& c)
  {
    ContactList& list = world.engine.mContacts;
    list.count = 0;
    *list.Append() = c;
    list.Commit();
    ResolveContacts(list);
  }
};

// A single-point contact is solved once per pass, at point 1: the whole
// solve equals one friction, one normal and one position step by hand.
TEST(ContactSolver, SinglePointContactIsSolvedOncePerPass)
{
  SolverFixture f;
  f.a->mVelocity = Vector4(2, -3, 0, 0);
  f.a->SetFriction(0.5f);
  f.b->SetFriction(0.5f);
  Contact c = f.MakeContact(0.25f, 0.1f, true);
  f.Resolve(c);
  const Point4 solved = f.a->mPosition;
  const Vector4 velocity = f.a->mVelocity;

  SolverFixture g;
  g.a->mVelocity = Vector4(2, -3, 0, 0);
  g.a->SetFriction(0.5f);
  g.b->SetFriction(0.5f);
  Contact d = g.MakeContact(0.25f, 0.1f, true);
  SolveFriction(d, 1);
  SolveNormalImpulse(d, 1);
  d.normalImpulse1 = 0;
  SolvePositionCorrection(d, 1);
  EXPECT_EQ(g.a->mVelocity[0], velocity[0]);
  EXPECT_EQ(g.a->mVelocity[1], velocity[1]);
  EXPECT_EQ(g.a->mPosition[1], solved[1]);
  // The normal pass stopped the fall; the position pass lifted the box to
  // leave the 0.005 target.
  EXPECT_NEAR(velocity[1], -0.1f * (0.01f - 0.1f) * 2.4000008f, 1e-5f);
  EXPECT_NEAR(solved[1], 0.5f + 0.1f - 0.005f, 1e-5f);
  EXPECT_EQ(f.b->mPosition[1], -0.5f);  // the static partner never moves
}

// Friction: j = -(1 + e) vt / K with e the mean restitution, scaled by each
// body's own friction. Point 1's tangent is (-n.y, n.x) = (-1, 0): a box
// sliding right has vt = -1 and K = 1 (no inertia), so it loses the factor;
// sliding left (vt > 0) gets nothing.
TEST(ContactSolver, FrictionImpulseUsesTheMeanRestitution)
{
  struct Case
  {
    float restA, restB, slide, after;
  } cases[] = {{0, 0, 1, 0.0f}, {0.5f, 0.1f, 1, -0.3f}, {0.5f, 0.1f, -1, -1.0f}};
  for (const Case& k : cases)
  {
    SolverFixture f;
    f.a->SetFriction(1.0f);
    f.a->SetRestitution(k.restA);
    f.b->SetRestitution(k.restB);
    f.a->mVelocity = Vector4(k.slide, 0, 0, 0);
    Contact c = f.MakeContact(0.25f, 0.0f, true);
    SolveFriction(c, 1);
    EXPECT_NEAR(f.a->mVelocity[0], k.after, 1e-6f) << k.restA << " " << k.slide;
  }
}

TEST(ContactSolver, BiasOnlyBeyondTheSlopAndGrowingWithTheSquare)
{
  SolverFixture f;
  for (float d : {0.0f, 0.005f, 0.01f})
    EXPECT_EQ(ComputeNormalImpulse(f.MakeContact(0.25f, d, false), 1), 0.0f);
  EXPECT_NEAR(ComputeNormalImpulse(f.MakeContact(0.25f, 0.2f, false), 1), 0.19f * 0.2f * 2.4000008f, 1e-6f);
  EXPECT_NEAR(ComputeNormalImpulse(f.MakeContact(0.25f, 0.4f, false), 1), 0.39f * 0.4f * 2.4000008f, 1e-6f);
}

// A joint body keeps its linear velocity and position; its spin and rotation
// still answer the contact.
TEST(ContactSolver, JointBodyKeepsLinearMotionButTurns)
{
  SolverFixture f;
  f.a->mIsJoint = true;
  f.a->SetInertia(0.5f);
  f.a->SetFriction(1.0f);
  f.a->mVelocity = Vector4(1, -2, 0, 0);
  f.Resolve(f.MakeContact(0.4f, 0.1f, true));
  EXPECT_EQ(f.a->mPosition[1], 0.5f);
  EXPECT_EQ(f.a->mVelocity[1], -2.0f);
  EXPECT_NE(f.a->mVelocity[0], 1.0f);  // friction still applies
  EXPECT_NE(f.a->mAngVelocity, 0.0f);
  EXPECT_NE(f.a->mRotation, 0.0f);
}

// A real contact of a box sunk 0.2 into a static one: impulses never go
// negative, and five position iterations take the depth to the 0.005 target.
TEST(ContactSolver, OverlapIsPushedOutToTheTarget)
{
  SolverFixture f;
  f.a->gameObject->transform->position.y = 0.3f;
  f.a->Initialize();
  f.a->mVelocity = Vector4(0, -1, 0, 0);
  ContactList& list = f.world.engine.mContacts;
  ASSERT_TRUE(CollideOBBOBB(f.a->mCollisionData, f.a->mPosition, f.b->mCollisionData, f.b->mPosition, &list));
  Contact& c = list.contacts[0];
  for (int i = 0; i < 5; ++i)
  {
    SolveNormalImpulse(c, 1);
    SolveNormalImpulse(c, 2);
    EXPECT_GE(c.normalImpulse1, 0.0f);
    EXPECT_GE(c.normalImpulse2, 0.0f);
  }
  ResolveContacts(list);
  EXPECT_NEAR(f.a->mPosition[1], 0.5f - 0.005f, 1e-4f);
  EXPECT_NEAR(f.a->gameObject->transform->position.y, f.a->mPosition[1], 1e-6f);
  EXPECT_EQ(f.b->mPosition[1], -0.5f);
}

// Two bodies that cannot move: no impulse, no correction, nothing undefined.
TEST(ContactSolver, ZeroEffectiveMassChangesNothing)
{
  SolverFixture f;
  f.a->mMass = 0;
  f.a->mI_Mass = 0;
  f.a->mVelocity = Vector4(1, -1, 0, 0);
  f.Resolve(f.MakeContact(0.25f, 0.3f, false));
  EXPECT_EQ(f.a->mVelocity[0], 1.0f);
  EXPECT_EQ(f.a->mVelocity[1], -1.0f);
  EXPECT_EQ(f.a->mPosition[1], 0.5f);
  EXPECT_TRUE(std::isfinite(f.a->mRotation));
}

}  // namespace
