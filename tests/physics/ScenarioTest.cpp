#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PhysicsWorld.h"

namespace
{

// FNV-1a over the bits of every transform's position and rotation.
uint64_t HashTransforms(const std::vector<CPhysics*>& bodies)
{
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
    {
      hash ^= (bits >> (8 * i)) & 0xffu;
      hash *= 1099511628211ull;
    }
  };
  for (CPhysics* b : bodies)
  {
    const CTransform& t = *b->gameObject->transform;
    mix(t.position.x);
    mix(t.position.y);
    mix(t.rotation.z);
  }
  return hash;
}

struct StackRun
{
  std::vector<float> heights;  // the boxes' centres at the end, bottom first
  float ground = 0.0f;
  uint64_t hash = 0;
  float drift = 0.0f;  // largest move of a box over the last simulated second
};

// Five unit boxes dropped in a column (small gaps between them) onto a wide
// static ground whose top face is y = 0; three simulated seconds.
StackRun RunStack(bool broadPhase)
{
  PhysicsWorld world;
  world.engine.mUseBroadPhase = broadPhase;
  std::vector<CPhysics*> bodies;
  CPhysics* ground = world.AddBody("ground", 0.0f, -0.5f, 40.0f, 1.0f, 0.0f);
  bodies.push_back(ground);
  for (int i = 0; i < 5; ++i)
  {
    CPhysics* box = world.AddBody("box" + std::to_string(i), 0.0f, 0.75f + 1.25f * i, 1.0f, 1.0f, 1.0f);
    box->SetFriction(0.6f);
    bodies.push_back(box);
  }
  std::vector<float> settled;
  for (int frame = 0; frame < 180; ++frame)
  {
    world.Step();
    if (frame == 119)
      for (CPhysics* b : bodies)
        settled.push_back(b->gameObject->transform->position.y);
  }
  StackRun run;
  run.ground = ground->gameObject->transform->position.y;
  for (size_t i = 1; i < bodies.size(); ++i)
  {
    run.heights.push_back(bodies[i]->gameObject->transform->position.y);
    run.drift = std::max(run.drift, std::fabs(run.heights.back() - settled[i]));
  }
  run.hash = HashTransforms(bodies);
  return run;
}

// The stack comes to rest within two seconds and stays there: each box sits
// on the one below, overlapping it by no more than the position solver leaves
// (its 0.005 target plus what five iterations cannot take out of a column).
TEST(PhysicsScenario, StackOfBoxesSettlesOnStaticGround)
{
  const StackRun run = RunStack(true);
  EXPECT_EQ(run.ground, -0.5f);
  float below = 0.0f;  // the ground's top face
  for (size_t i = 0; i < run.heights.size(); ++i)
  {
    SCOPED_TRACE("box " + std::to_string(i));
    const float bottom = run.heights[i] - 0.5f;
    EXPECT_NEAR(bottom, below, 0.02f);
    below = run.heights[i] + 0.5f;
  }
  EXPECT_LT(run.drift, 1e-4f);
}

// The same scene twice gives the same bits, with and without the broad phase.
TEST(PhysicsScenario, TwoRunsGiveBitIdenticalTransforms)
{
  const StackRun first = RunStack(true);
  const StackRun second = RunStack(true);
  const StackRun everyPair = RunStack(false);
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.hash, everyPair.hash);
}

// A mixed scene (turning boxes, circles, offsets, static blocks, groups with a
// one-way table) gives the same bits and the same events with the broad phase
// as with the every-pair loop.
TEST(PhysicsScenario, BroadPhaseChangesNothing)
{
  auto run = [](bool broadPhase, int& events) {
    PhysicsWorld world;
    world.engine.mUseBroadPhase = broadPhase;
    std::memset(world.state->collisionTable, 0, sizeof(world.state->collisionTable));
    world.state->collisionTable[0][0] = world.state->collisionTable[0][1] = world.state->collisionTable[1][1] = true;
    world.state->collisionTable[2][0] = true;
    std::vector<CPhysics*> bodies;
    bodies.push_back(world.AddBody("ground", 0.0f, -0.5f, 60.0f, 1.0f, 0.0f));
    uint32_t seed = 12345u;
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<EventProbe*> probes;
    for (int i = 0; i < 80; ++i)
    {
      const float size = 0.5f + next();
      CPhysics* b = world.AddBody("b" + std::to_string(i), -12.0f + 24.0f * next(), 1.0f + 12.0f * next(), size,
                                  size * (0.5f + next()), i % 9 == 0 ? 0.0f : 1.0f);
      b->SetInertia(0.2f + next());
      b->SetFriction(0.5f);
      b->mCollisionID = i % 3;
      if (i % 4 == 0)
        b->mCollisionShapeInt = 2;
      if (i % 7 == 0)
        b->mOffsetCenterX = 0.2f;
      b->gameObject->transform->rotation.z = next();
      bodies.push_back(b);
      probes.push_back(AddProbe(b));
    }
    for (int frame = 0; frame < 120; ++frame)
      world.Step();
    events = 0;
    for (EventProbe* p : probes)
      events += p->events;
    return HashTransforms(bodies);
  };
  int eventsBroad = 0, eventsAll = 0;
  const uint64_t broad = run(true, eventsBroad);
  const uint64_t all = run(false, eventsAll);
  EXPECT_EQ(broad, all);
  EXPECT_EQ(eventsBroad, eventsAll);
  EXPECT_GT(eventsAll, 100);
}

// A body on a child moves at the child's own position, as if it had no
// parent, while the child is drawn through its parent: a child at (0, 0)
// under a parent at (-5, 3) falls from the world's origin onto the ground
// there, and is drawn inside a ledge under the parent that it never meets.
TEST(PhysicsScenario, AChildsBodyFallsFromItsOwnPositionNotItsParents)
{
  PhysicsWorld world;
  CPhysics* ground = world.AddBody("ground", 0.0f, -2.0f, 4.0f, 1.0f, 0.0f);  // top face y = -1.5
  world.AddBody("ledge", -5.0f, 2.0f, 4.0f, 1.0f, 0.0f);                      // top face y = 2.5
  auto* parent = new GameObject("Enemy", world.state, false);
  parent->transform->position = XMFLOAT3(-5.0f, 3.0f, 0.0f);
  CPhysics* face = world.AddBody("Face", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
  face->gameObject->mParent = parent;
  EventProbe* probe = AddProbe(face);
  CTransform& t = *face->gameObject->transform;

  world.Step();
  EXPECT_EQ(t.position.x, 0.0f);
  EXPECT_NEAR(t.position.y, 0.0f, 0.01f);
  EXPECT_LT(t.position.y, 0.0f);
  for (int frame = 1; frame < 60; ++frame)
    world.Step();
  EXPECT_EQ(t.position.x, 0.0f);
  EXPECT_NEAR(t.position.y, -1.0f, 0.02f);  // its bottom face on the ground's top
  EXPECT_GT(probe->events, 0);
  EXPECT_EQ(probe->last.collidedObjCPhy, ground);

  parent->transform->Update();
  t.Update();
  const XMFLOAT4X4 drawn = t.GetWorldMatrix();
  EXPECT_NEAR(drawn._41, -5.0f, 1e-4f);
  EXPECT_NEAR(drawn._42, 2.0f, 0.02f);  // inside the ledge
}

}  // namespace
