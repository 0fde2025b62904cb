// Scenes as a game builds them: balls on boxes, stacks and a pyramid of boxes
// that turn (the moment of inertia of a uniform box or disc, the mass 1),
// friction 0.6 and the engine's own damping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "PhysicsWorld.h"

namespace
{

constexpr float kSlop = 0.005f;  // the depth the position pass leaves
constexpr float kFriction = 0.6f;
constexpr int kTenSeconds = 600;

CPhysics* AddBox(PhysicsWorld& world, float x, float y)
{
  CPhysics* box = world.AddBody("box", x, y, 1, 1, 1);
  box->SetInertia(1.0f / 6.0f);  // a unit square of mass 1
  box->SetFriction(kFriction);
  return box;
}

CPhysics* AddBall(PhysicsWorld& world, float x, float y, float inertia)
{
  CPhysics* ball = world.AddBody("ball", x, y, 1, 1, 1);
  ball->mCollisionShapeInt = 2;
  ball->SetInertia(inertia);
  ball->SetFriction(kFriction);
  return ball;
}

CPhysics* AddGround(PhysicsWorld& world, float width)
{
  CPhysics* ground = world.AddBody("ground", 0, -0.5f, width, 1, 0);  // top face at y = 0
  ground->SetFriction(kFriction);
  return ground;
}

float X(const CPhysics* b) { return b->gameObject->transform->position.x; }
float Y(const CPhysics* b) { return b->gameObject->transform->position.y; }

// A ball (radius 0.5) at rest on a static box keeps its height within the
// slop every step of ten seconds and stays where it was put, also near the
// box's end, where it overhangs the side.
TEST(GameScenario, BallRestsOnABox)
{
  struct Case
  {
    const char* name;
    float x, inertia;
  } cases[] = {{"in the middle, a solid ball", 0.3f, 0.125f},
               {"near the end, a solid ball", 1.95f, 0.125f},
               {"in the middle, a ball that cannot turn", 0.0f, 0.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    AddGround(world, 4);
    CPhysics* ball = AddBall(world, c.x, 0.5f, c.inertia);
    float worst = 0.0f;
    for (int step = 0; step < kTenSeconds; ++step)
    {
      world.Step();
      worst = std::max(worst, std::fabs(Y(ball) - 0.5f));
    }
    EXPECT_LE(worst, kSlop + 1e-5f);
    EXPECT_NEAR(X(ball), c.x, 1e-3f);
  }
}

// A ball sliding on a box slows down faster with friction than without,
// whichever way it slides, and both ways alike.
TEST(GameScenario, BallSlidingEitherWaySlowsDown)
{
  for (float inertia : {0.0f, 0.125f})
  {
    SCOPED_TRACE(inertia);
    float speed[2][2];  // [friction on][direction]
    float travelled[2];
    for (int withFriction = 0; withFriction < 2; ++withFriction)
      for (int way = 0; way < 2; ++way)
      {
        PhysicsWorld world;
        CPhysics* ground = AddGround(world, 40);
        CPhysics* ball = AddBall(world, 0, 0.495f, inertia);
        ball->mVelocity[0] = way == 0 ? 4.0f : -4.0f;
        if (!withFriction)
          ground->SetFriction(0), ball->SetFriction(0);
        for (int step = 0; step < 10; ++step)
          world.Step();
        speed[withFriction][way] = ball->mVelocity[0];
        if (withFriction)
          travelled[way] = X(ball);
      }
    // (A ball that can turn is slowed until it rolls, then rolls on.)
    EXPECT_GT(speed[1][0], 0.0f);
    EXPECT_LT(speed[1][0], speed[0][0] - 0.1f);
    EXPECT_LT(speed[1][1], 0.0f);
    EXPECT_GT(speed[1][1], speed[0][1] + 0.1f);
    EXPECT_NEAR(speed[1][0], -speed[1][1], 1e-5f);
    EXPECT_NEAR(travelled[0], -travelled[1], 1e-5f);
  }
}

// How long a column of `count` turning unit boxes, placed resting on the
// ground, stays upright: every box within 0.1 of the column's line and of
// level, above the box below.
float SecondsUpright(int count)
{
  PhysicsWorld world;
  AddGround(world, 40);
  std::vector<CPhysics*> boxes;
  for (int i = 0; i < count; ++i)
    boxes.push_back(AddBox(world, 0, 0.5f + static_cast<float>(i)));
  for (int step = 0; step < kTenSeconds; ++step)
  {
    world.Step();
    float below = 0.0f;
    for (CPhysics* b : boxes)
    {
      const bool upright = std::fabs(X(b)) < 0.1f && std::fabs(b->mRotation) < 0.1f && Y(b) > below;
      if (!upright)
        return static_cast<float>(step) / 60.0f;
      below = Y(b) + 0.5f;
    }
  }
  return 10.0f;
}

// Columns of turning boxes. Two and three stand for ten seconds; taller ones
// do what the contact solver allows and no more: each pass starts its
// impulses from nothing and runs five times, so a column keeps sinking a
// little every step and the position pass pushes it back up along the faces'
// normals; once a box leans, those pushes shift the boxes above downhill,
// and the lean grows. The times below are the solver's best; they are lower
// bounds, not targets.
TEST(GameScenario, ColumnsOfTurningBoxes)
{
  struct Case
  {
    int boxes;
    float atLeast;
  } cases[] = {{2, 10.0f}, {3, 10.0f}, {5, 2.5f}, {10, 0.2f}};
  for (const Case& c : cases)
  {
    const float seconds = SecondsUpright(c.boxes);
    RecordProperty("upright_s_" + std::to_string(c.boxes), std::to_string(seconds));
    EXPECT_GE(seconds, c.atLeast) << c.boxes << " boxes";
  }
}

uint64_t Hash(const std::vector<CPhysics*>& bodies)
{
  uint64_t hash = 1469598103934665603ull;
  for (const CPhysics* b : bodies)
    for (float f : {X(b), Y(b), b->mRotation, b->mVelocity[0], b->mVelocity[1], b->mAngVelocity})
    {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
  return hash;
}

struct PyramidRun
{
  int fewestContacts = 1 << 30;
  int dropped = 0;
  float topX = 0.0f, topY = 0.0f;
  uint64_t hash = 0;
};

// The benchmark's pyramid of base 20 (rows 1.25 apart, so each row drops a
// little onto the one below), ten seconds.
PyramidRun RunPyramid(float inertia)
{
  PhysicsWorld world;
  AddGround(world, 400);
  std::vector<CPhysics*> boxes;
  for (int row = 0; row < 20; ++row)
  {
    const int n = 20 - row;
    for (int i = 0; i < n; ++i)
    {
      CPhysics* box = AddBox(world, (static_cast<float>(i) - 0.5f * static_cast<float>(n - 1)) * 1.125f,
                             0.75f + 1.25f * static_cast<float>(row));
      box->SetInertia(inertia);
      boxes.push_back(box);
    }
  }
  PyramidRun run;
  for (int step = 0; step < kTenSeconds; ++step)
  {
    world.Step();
    if (step >= 120)
      run.fewestContacts = std::min(run.fewestContacts, world.engine.mLastStepContacts);
    run.dropped += world.engine.mLastStepDropped;
  }
  run.topX = X(boxes.back());
  run.topY = Y(boxes.back());
  run.hash = Hash(boxes);
  return run;
}

// The pyramid keeps every contact, far more than 200, and says nothing of
// dropping any. With boxes that cannot turn it stands, pressed together by
// what the five-iteration passes leave (the top box about 1.1 below its
// resting height of 19.5). With turning boxes the same solver lets it fall
// apart within the first second; two runs of that fall are bit-identical.
TEST(GameScenario, PyramidOfBaseTwentyKeepsEveryContact)
{
  LogCapture log;
  const PyramidRun rigid = RunPyramid(0.0f);
  EXPECT_GT(rigid.fewestContacts, 350);
  EXPECT_EQ(rigid.dropped, 0);
  EXPECT_EQ(rigid.topX, 0.0f);
  EXPECT_GT(rigid.topY, 19.5f - 1.2f);

  const PyramidRun turning = RunPyramid(1.0f / 6.0f);
  const PyramidRun again = RunPyramid(1.0f / 6.0f);
  EXPECT_GT(turning.fewestContacts, 350);
  EXPECT_EQ(turning.dropped, 0);
  EXPECT_EQ(turning.hash, again.hash);
  RecordProperty("turning_top_y", std::to_string(turning.topY));
  EXPECT_EQ(log.Count("dropped"), 0) << log.All();
}

}  // namespace
