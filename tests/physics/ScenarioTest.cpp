#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "PhysicsWorld.h"

namespace {

// FNV-1a over the bits of every transform's position and rotation.
uint64_t HashTransforms(const std::vector<CPhysics*>& bodies) {
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      hash ^= (bits >> (8 * i)) & 0xffu;
      hash *= 1099511628211ull;
    }
  };
  for (CPhysics* b : bodies) {
    const CTransform& t = *b->gameObject->transform;
    mix(t.position.x);
    mix(t.position.y);
    mix(t.rotation.z);
  }
  return hash;
}

struct StackRun {
  std::vector<float> heights;  // the boxes' centres at the end, bottom first
  float ground = 0.0f;
  uint64_t hash = 0;
  float drift = 0.0f;  // largest move of a box over the last simulated second
};

// Five unit boxes dropped in a column (small gaps between them) onto a wide
// static ground whose top face is y = 0; three simulated seconds.
StackRun RunStack(bool broadPhase) {
  PhysicsWorld world;
  world.engine.mUseBroadPhase = broadPhase;
  std::vector<CPhysics*> bodies;
  CPhysics* ground = world.AddBody("ground", 0.0f, -0.5f, 40.0f, 1.0f, 0.0f);
  bodies.push_back(ground);
  for (int i = 0; i < 5; ++i) {
    CPhysics* box = world.AddBody("box" + std::to_string(i), 0.0f, 0.75f + 1.25f * i, 1.0f, 1.0f, 1.0f);
    box->SetFriction(0.6f);
    bodies.push_back(box);
  }
  std::vector<float> settled;
  for (int frame = 0; frame < 180; ++frame) {
    world.Step();
    if (frame == 119)
      for (CPhysics* b : bodies) settled.push_back(b->gameObject->transform->position.y);
  }
  StackRun run;
  run.ground = ground->gameObject->transform->position.y;
  for (size_t i = 1; i < bodies.size(); ++i) {
    run.heights.push_back(bodies[i]->gameObject->transform->position.y);
    run.drift = std::max(run.drift, std::fabs(run.heights.back() - settled[i]));
  }
  run.hash = HashTransforms(bodies);
  return run;
}

// The stack comes to rest within two seconds and stays there: each box sits
// on the one below, overlapping it by no more than the position solver leaves
// (its 0.005 target plus what five iterations cannot take out of a column).
TEST(PhysicsScenario, StackOfBoxesSettlesOnStaticGround) {
  const StackRun run = RunStack(true);
  EXPECT_EQ(run.ground, -0.5f);
  float below = 0.0f;  // the ground's top face
  for (size_t i = 0; i < run.heights.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i));
    const float bottom = run.heights[i] - 0.5f;
    EXPECT_NEAR(bottom, below, 0.02f);
    below = run.heights[i] + 0.5f;
  }
  EXPECT_LT(run.drift, 1e-4f);
}

// The same scene twice gives the same bits, with and without the broad phase.
TEST(PhysicsScenario, TwoRunsGiveBitIdenticalTransforms) {
  const StackRun first = RunStack(true);
  const StackRun second = RunStack(true);
  const StackRun everyPair = RunStack(false);
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.hash, everyPair.hash);
}

}  // namespace
