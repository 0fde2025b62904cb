/*
 * Tests the physics engine's fixed step and the CPhysics component through PhysicsWorld, which
 * supplies a state, an engine and bodies made by AddBody. Each step the engine decides which
 * bodies are static by their mass, integrates forces, gravity and damping into velocity and then
 * position, and writes the result back to the object's transform. It rebuilds each body's shape
 * from its shape request and tests only the pairs that the collision table allows. The component
 * tests check its registered descriptors, what Clone copies, its debug keys and how its setters
 * clamp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <functional>
#include <string>

#include "PhysicsWorld.h"
#include "core/Config.h"
#include "core/Log.h"
#include "objects/ComponentRegistry.h"
#include "physics/OBB.h"
#include "platform/input/KeyState.h"

namespace
{

// Every figure below is worked in multiples of this fixed step, never of the frame's own length.
constexpr float h = PhysicEngine::kStep;

// Frame lengths against the accumulator: a short frame skips but pays one
// step ahead, so no two frames in a row go without a step; a long frame still
// steps once and its surplus lets later short frames step.
TEST(PhysicsStep, AccumulatorStepsAtMostOncePerFrame)
{
  // Update steps nothing without bodies, so one body is needed for the frames to be counted.
  PhysicsWorld world;
  world.AddBody("ground", 0, 0);
  // Each frame gives its length and whether Update should report a step; the 0.05 frame leaves
  // enough surplus that the two zero-length frames after it still step.
  struct Frame
  {
    float time;
    bool steps;
  } frames[] = {
      {0.01666666f, true}, {0.005f, false}, {0.005f, true}, {0.005f, false}, {0.001f, true}, {0.001f, true},
      {0.05f, true},       {0.0f, true},    {0.0f, true},   {0.0f, false},   {0.0f, true},
  };
  int i = 0;
  for (const Frame& f : frames)
  {
    // Update returns true only when a step ran during this frame.
    EXPECT_EQ(world.engine.Update(f.time), f.steps) << "frame " << i;
    ++i;
  }
}

TEST(PhysicsStep, NothingToStepWithoutAnActiveStateOrBodies)
{
  // This engine outlives the world below, so it is updated after the world's state has been
  // popped.
  PhysicEngine engine;
  {
    PhysicsWorld world;
    // An inactive top state stops the step even though the engine exists.
    world.state->active = false;
    EXPECT_FALSE(world.engine.Update(h));
    world.state->active = true;
    EXPECT_FALSE(world.engine.Update(h));  // no "CPhysics" list yet
    world.AddBody("b", 0, 0);
    EXPECT_TRUE(world.engine.Update(h));
    EXPECT_EQ(world.engine.mBodies.size(), 1u);
  }
  // The state is gone: the body list is emptied, nothing is stepped.
  engine.mBodies.push_back(nullptr);
  // The check only means something if the world's destruction left no state on the stack.
  ASSERT_EQ(GSM::GetInstance()->GetTopState(), nullptr);
  // Without a state the engine empties its body list and reports no step, even with a null entry
  // in the list.
  EXPECT_FALSE(engine.Update(h));
  EXPECT_TRUE(engine.mBodies.empty());
}

// One integration step for each kind of body, with the figures worked by hand
// (h = 0.01666666, gravity -30, dampings 0.9 in x and 0.99 in y).
TEST(PhysicsStep, OneIntegrationStepPerKindOfBody)
{
  // Each case applies its setup to a fresh body at (1, 5) and expects the velocity after one step,
  // along with whether the body sleeps.
  struct Case
  {
    std::string name;
    float mass;
    std::function<void(CPhysics&)> setup;
    float vx, vy;  // velocity after the step
    bool sleeps;
  };
  // Gravity times h, then the y damping: -30 × 0.01666666 × 0.99 ≈ -0.495.
  const float fall = -30.0f * h * 0.99f;  // about -0.495
  // A massless body stays put and sleeps; a moving static takes force / 10, so 100 gives 10 × h ×
  // 0.9 in x, and it still falls; a sleeping body keeps its velocity of 2 and is still moved by
  // it.
  const Case cases[] = {
      {"dynamic", 2.0f, [](CPhysics&) {}, 0.0f, fall, false},
      {"static", 0.0f, [](CPhysics&) {}, 0.0f, 0.0f, true},
      {"joint", 1.0f, [](CPhysics& b) { b.mIsJoint = true; }, 0.0f, 0.0f, false},
      {"sleeping keeps its velocity", 1.0f,
       [](CPhysics& b) {
         b.mVelocity = Vector4(2, 0, 0, 0);
         b.mIsSleep = true;
       },
       2.0f, 0.0f, true},
      {"moving static: a tenth of the force", 0.0f, [](CPhysics& b) { b.AddForce(100, 0, 0); }, 10.0f * h * 0.9f, fall,
       false},
      {"no gravity", 1.0f, [](CPhysics& b) { b.mIsGravityOn = false; }, 0.0f, 0.0f, false},
      {"half time scale", 1.0f, [](CPhysics& b) { b.dtScale = 0.5f; }, 0.0f, -30.0f * (h * 0.5f) * 0.99f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    CPhysics* body = world.AddBody("b", 1.0f, 5.0f, 1, 1, c.mass);
    c.setup(*body);
    ASSERT_TRUE(world.Step());
    EXPECT_FLOAT_EQ(body->mVelocity[0], c.vx);
    EXPECT_FLOAT_EQ(body->mVelocity[1], c.vy);
    EXPECT_EQ(body->mIsSleep, c.sleeps);
    // The position moves by the velocity after the step times the scaled step, so velocity is
    // updated before position.
    const float scale = h * body->dtScale;
    const XMFLOAT3& p = body->gameObject->transform->position;
    EXPECT_FLOAT_EQ(p.x, 1.0f + c.vx * scale);
    EXPECT_FLOAT_EQ(p.y, 5.0f + c.vy * scale);
    // The moving-static mark and the accumulated force last for a single step.
    EXPECT_FALSE(body->mIsMovingStatic);
    EXPECT_EQ(body->mAccumulatedForce[0], 0.0f);
  }
}

TEST(PhysicsStep, MassDecidesStaticEveryStep)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 0, 10, 1, 1, 2.0f);
  EXPECT_FLOAT_EQ(body->GetInverseMass(), 0.5f);
  world.Step();
  world.Step();
  EXPECT_FALSE(body->mIsStatic);
  const float y = body->gameObject->transform->position.y;
  // Sleep follows at once from the setter; the static flag is checked only after the next step.
  body->SetMass(0.0f);
  EXPECT_TRUE(body->GetIsSleep());
  world.Step();
  // Static again: not moved, asleep, its velocity the last displacement (none).
  EXPECT_TRUE(body->mIsStatic);
  EXPECT_EQ(body->mI_Mass, 0.0f);
  EXPECT_EQ(body->gameObject->transform->position.y, y);
  EXPECT_EQ(body->mVelocity[1], 0.0f);
}

TEST(PhysicsStep, TeleportWakesAndForgetsThePreviousPosition)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 0, 10, 1, 1, 1.0f);
  body->mIsGravityOn = false;
  body->mIsSleep = true;
  world.Step();
  EXPECT_TRUE(body->mIsSleep);  // below the tolerance nothing changes
  // A shift of 0.00005 lies within the wake tolerance, so the body sleeps on.
  body->gameObject->transform->position.x += 0.00005f;
  world.Step();
  EXPECT_TRUE(body->mIsSleep);
  // A jump of 7 wakes the body and resets the previous position to the new place, which keeps the
  // step from turning the jump into velocity.
  body->gameObject->transform->position.x = 7.0f;
  world.Step();
  EXPECT_FALSE(body->mIsSleep);
  EXPECT_FLOAT_EQ(body->mPrevPosition[0], 7.0f);
  EXPECT_FLOAT_EQ(body->gameObject->transform->position.x, 7.0f);  // no velocity from the jump
}

TEST(PhysicsStep, WriteBackRemovesTheCentreOffsetAndSetsOnlyZRotation)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 2, 3, 1, 1, 1.0f);
  body->mOffsetCenterX = 0.5f;
  body->mOffsetCenterY = -1.0f;
  body->mAngVelocity = 1.0f;
  body->mIsGravityOn = false;
  body->mVelocity = Vector4(6, 0, 0, 0);
  body->gameObject->transform->rotation = XMFLOAT3(0.25f, 0.5f, 0.0f);
  world.Step();
  const CTransform& t = *body->gameObject->transform;
  // With gravity off only x moves: 6 damped by 0.9 over h. The offset of (0.5, -1) is removed
  // again, so y stays 3.
  EXPECT_FLOAT_EQ(t.position.x, 2.0f + 6.0f * 0.9f * h);
  EXPECT_FLOAT_EQ(t.position.y, 3.0f);
  // The angular velocity of 1 is damped by 0.99 and integrated over h into z alone, and x and y
  // keep their values.
  EXPECT_FLOAT_EQ(t.rotation.z, 0.99f * h);
  EXPECT_EQ(t.rotation.x, 0.25f);
  EXPECT_EQ(t.rotation.y, 0.5f);
  EXPECT_FLOAT_EQ(body->mPosition[0], t.position.x);
}

TEST(PhysicsStep, SetDtChangesNothing)
{
  auto run = [](float dt) {
    PhysicsWorld world;
    CPhysics* body = world.AddBody("b", 0, 10, 1, 1, 1.0f);
    world.engine.SetDt(dt);
    for (int i = 0; i < 10; ++i)
      world.Step();
    return body->gameObject->transform->position.y;
  };
  // Ten steps give identical heights for any dt passed to SetDt, because stepping uses h.
  EXPECT_EQ(run(0.0f), run(1.0f));
}

// Which pairs reach their test: counted by the events of two overlapping boxes.
TEST(PhysicsStep, PairRules)
{
  struct Case
  {
    std::string name;
    float massA, massB;
    std::function<void(PhysicsWorld&, CPhysics&, CPhysics&)> setup;
    int events;
  };
  // The table is indexed by the first body's id, then the second's: with ids 2 and 5, entry [2][5]
  // lets the pair through, while ids 5 and 2 read the empty entry [5][2].
  const Case cases[] = {
      {"dynamic and static", 1, 0, [](PhysicsWorld&, CPhysics&, CPhysics&) {}, 1},
      {"two static bodies", 0, 0, [](PhysicsWorld&, CPhysics&, CPhysics&) {}, 0},
      {"table row of the first body", 1, 1,
       [](PhysicsWorld& w, CPhysics& a, CPhysics& b) {
         a.mCollisionID = 2;
         b.mCollisionID = 5;
         std::memset(w.state->collisionTable, 0, sizeof(w.state->collisionTable));
         w.state->collisionTable[2][5] = true;
       },
       1},
      {"table column of the first body", 1, 1,
       [](PhysicsWorld& w, CPhysics& a, CPhysics& b) {
         a.mCollisionID = 5;
         b.mCollisionID = 2;
         std::memset(w.state->collisionTable, 0, sizeof(w.state->collisionTable));
         w.state->collisionTable[2][5] = true;
       },
       0},
      {"no shape", 1, 1, [](PhysicsWorld&, CPhysics&, CPhysics& b) { b.mCollisionShapeInt = 0; }, 0},
      {"shape request out of range", 1, 1, [](PhysicsWorld&, CPhysics&, CPhysics& b) { b.mCollisionShapeInt = 7; }, 0},
      {"collision id out of range", 1, 1, [](PhysicsWorld&, CPhysics&, CPhysics& b) { b.mCollisionID = 10; }, 0},
      {"negative collision id", 1, 1, [](PhysicsWorld&, CPhysics& a, CPhysics&) { a.mCollisionID = -1; }, 0},
  };
  // The broad phase and the test of every pair must give the same answer for each case.
  for (bool broadPhase : {true, false})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.name + (broadPhase ? " (broad phase)" : " (every pair)"));
      PhysicsWorld world;
      world.engine.mUseBroadPhase = broadPhase;
      // Both boxes are unit size and 0.9 apart, so they overlap by 0.1 with no motion needed,
      // since gravity is turned off below.
      CPhysics* a = world.AddBody("a", 0, 0.9f, 1, 1, c.massA);
      CPhysics* b = world.AddBody("b", 0, 0, 1, 1, c.massB);
      a->mIsGravityOn = b->mIsGravityOn = false;
      c.setup(world, *a, *b);
      // The probe counts the collision events that reach body a.
      EventProbe* probe = AddProbe(a);
      world.Step();
      EXPECT_EQ(probe->events, c.events);
      EXPECT_EQ(a->mCollisionData != nullptr && b->mCollisionData != nullptr,
                c.name != "no shape" && c.name != "shape request out of range");
    }
}

TEST(PhysicsStep, CollisionIdOutsideTheTableIsLoggedOncePerBody)
{
  // The console flag is restored at the end, and the history is reset so that only this test's
  // lines are counted.
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;
  ResetLogForTests();
  PhysicsWorld world;
  CPhysics* a = world.AddBody("wanderer", 0, 0.9f, 1, 1, 1);
  world.AddBody("floor", 0, 0);
  // Id 12 lies outside the table; three steps must still log the id together with the body's name
  // only once.
  a->mCollisionID = 12;
  for (int i = 0; i < 3; ++i)
    world.Step();
  int lines = 0;
  for (const LogRecord& r : GetLogHistory())
    if (r.line.find("collision id 12") != std::string::npos && r.line.find("wanderer") != std::string::npos)
      ++lines;
  EXPECT_EQ(lines, 1);
  gConsoleEnabled = console;
}

TEST(PhysicsStep, ShapesFollowTheRequestAndMarksClearAtTheEnd)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 0, 0);
  // AddBody gives a shape at once: request 1 is an OBB and 2 is a circle.
  ASSERT_NE(body->mCollisionData, nullptr);
  EXPECT_EQ(body->mCollisionData->id, IdOBB);
  body->mCollisionShapeInt = 2;
  world.Step();
  EXPECT_EQ(body->mCollisionData->id, IdCircle);
  // Each shape's updated mark is cleared before the step returns.
  EXPECT_FALSE(body->mCollisionData->mUpdated);
  body->mCollisionShapeInt = 0;
  world.Step();
  // Request 0 frees the shape and turns collision off, and request 1 brings both back.
  EXPECT_EQ(body->mCollisionData, nullptr);
  EXPECT_FALSE(body->mIsCollision);
  body->mCollisionShapeInt = 1;
  world.Step();
  EXPECT_EQ(body->mCollisionData->id, IdOBB);
  EXPECT_TRUE(body->mIsCollision);
}

TEST(PhysicsComponent, RegisteredWithItsTwentyOneDescriptors)
{
  const std::vector<ComponentProperty> props = GetComponentProperties("CPhysics");
  // Registers only when the registry holds nothing for CPhysics, so an earlier registration in the
  // same process is not repeated.
  if (props.empty())
    RegisterCPhysics();
  const std::vector<ComponentProperty> list = GetComponentProperties("CPhysics");
  ASSERT_EQ(list.size(), 21u);
  EXPECT_EQ(list.front().memberName, "mCollisionShapeInt");
  EXPECT_EQ(list.front().typeName, "int");
  EXPECT_EQ(list[13].memberName, "dtScale");
  EXPECT_EQ(list.back().memberName, "mIsGravityOn");
  EXPECT_EQ(list.back().typeName, "bool");
  CPhysics body;
  for (const ComponentProperty& p : list)
    EXPECT_LT(p.memberOffset + p.memberSize, sizeof(CPhysics) + 1) << p.memberName;
  // Descriptor 3 is mMass, and its recorded offset must match the member's real place in the
  // object.
  EXPECT_EQ(list[3].memberOffset,
            static_cast<uint32_t>(reinterpret_cast<char*>(&body.mMass) - reinterpret_cast<char*>(&body)));
}

TEST(PhysicsComponent, CloneCopiesTheArchivedMembersButNotTheShape)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 0, 0, 1, 1, 3.0f);
  body->mFriction = 0.4f;
  body->mCollisionID = 4;
  body->dtScale = 0.5f;
  body->mIsJump = true;
  body->mCollisionShapeInt = 2;
  // Clone hands back a new object that the caller owns.
  std::unique_ptr<CPhysics> copy(static_cast<CPhysics*>(body->Clone()));
  EXPECT_EQ(copy->mMass, 3.0f);
  EXPECT_EQ(copy->mFriction, 0.4f);
  EXPECT_EQ(copy->mCollisionID, 4);
  EXPECT_EQ(copy->mCollisionShapeInt, 2);
  // The step scale and the jump flag go back to their defaults rather than being copied.
  EXPECT_EQ(copy->dtScale, 1.0f);
  EXPECT_FALSE(copy->mIsJump);
  EXPECT_EQ(copy->mCollisionData, nullptr);
  EXPECT_EQ(copy->myType, "CPhysics");
}

// The debug keys add up within a frame and wake the body; Y also clears the jump flag.
TEST(PhysicsComponent, DebugKeysWhileControlIsOn)
{
  // Key presses come from this injected backend until it is reset to null at the end.
  brivel::input::InjectedKeys keys;
  brivel::input::SetKeyBackend(&keys);
  CPhysics body;
  body.mIsSleep = true;
  keys.Press('P');
  keys.Press('J');
  // Without control the keys add no force.
  body.Update();
  EXPECT_EQ(body.mAccumulatedForce[0], 0.0f);  // control off
  body.mIsControl = true;
  body.mIsJump = true;
  body.Update();
  EXPECT_EQ(body.mAccumulatedForce[0], 600.0f);
  EXPECT_FALSE(body.mIsSleep);
  EXPECT_TRUE(body.mIsMovingStatic);
  EXPECT_TRUE(body.mIsJump);
  keys.ReleaseAll();
  keys.Press('Y');
  keys.Press('G');
  keys.Press('H');
  body.Update();
  EXPECT_EQ(body.mAccumulatedForce[0], 300.0f);
  EXPECT_EQ(body.mAccumulatedForce[1], 700.0f);
  EXPECT_FALSE(body.mIsJump);
  brivel::input::SetKeyBackend(nullptr);
}

TEST(PhysicsComponent, SettersClampAsScriptsExpect)
{
  CPhysics body;
  body.SetInertia(5.0f);  // ignored while massless
  EXPECT_EQ(body.GetInertia(), 0.0f);
  // A negative mass clamps to 0, which also puts the body to sleep.
  body.SetMass(-3.0f);
  EXPECT_EQ(body.GetMass(), 0.0f);
  EXPECT_TRUE(body.GetIsSleep());
  body.SetMass(4.0f);
  EXPECT_FALSE(body.mIsStatic);
  EXPECT_FLOAT_EQ(body.GetInverseMass(), 0.25f);
  // A negative inertia clamps to 0, and its inverse is then 0 rather than a division by zero.
  body.SetInertia(-1.0f);
  EXPECT_EQ(body.GetInertia(), 0.0f);
  EXPECT_EQ(body.GetInvInertia(), 0.0f);
  body.SetInertia(2.0f);
  EXPECT_FLOAT_EQ(body.GetInvInertia(), 0.5f);
  body.SetFriction(-0.5f);
  EXPECT_EQ(body.GetFriction(), 0.0f);
  // Restitution is stored as given, with no clamp.
  body.SetRestitution(-2.0f);
  EXPECT_EQ(body.GetRestitution(), -2.0f);
  body.SetIsSleep(true);
  // A force wakes the body and marks it as moving static.
  body.AddForce(1, 2, 3);
  EXPECT_FALSE(body.GetIsSleep());
  EXPECT_TRUE(body.mIsMovingStatic);
}

}  // namespace
