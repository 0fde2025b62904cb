#include "LogCapture.h"
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/FrameController.h"
#include "core/Log.h"
#include "core/Random.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "render/CParticleEmitter.h"
#include "render/Renderer.h"
#include "script/BroadcastArgPack.h"
#include "script/CScript.h"

namespace
{

// Stands in for a script component: only its class name matters to the emitter.
class FakeScript : public Component
{
public:
  void SetDefaults() override { myType = "CScript"; }
  void Update() override {}
  void Free() override {}
  Component* Clone() override { return nullptr; }
};

struct PostedUpdate
{
  Component* script;
  Particle* particle;
};
std::vector<PostedUpdate> gPosted;
void RecordPost(Component* script, Particle* particle) { gPosted.push_back({script, particle}); }

// An emitter on a free-standing object; the frame time is set per test.
class ParticleEmitterTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    savedDelta = FrameController::GetInstance()->mDeltaTime;
    savedPoster = CParticleEmitter::GetParticleUpdatePoster();
    Random::Seed(1);
    if (!object.transform)
      object.AddTransform();  // a case before this one deleted it
    emitter = new CParticleEmitter();
    object.AddComponent(emitter, false, "CParticleEmitter");
    emitter->SetDefaults();
    object.transform->scale = XMFLOAT3(1, 1, 1);
    gPosted.clear();
  }
  void TearDown() override
  {
    FrameController::GetInstance()->mDeltaTime = savedDelta;
    CParticleEmitter::SetParticleUpdatePoster(savedPoster);
    Renderer::getInstance()->mDebugDraw = false;
    Renderer::getInstance()->mDebugLines.clear();
    DeleteComponents(object);
  }

  // Runs `updates` updates of `dt` seconds and returns the live count after each.
  std::vector<int> Run(int updates, float dt)
  {
    FrameController::GetInstance()->mDeltaTime = dt;
    std::vector<int> counts;
    for (int i = 0; i < updates; ++i)
    {
      emitter->Update();
      counts.push_back(emitter->mCurrentParticleCount);
    }
    return counts;
  }

  // Pool, lists and count agree: every particle on exactly one list.
  void ExpectConsistent()
  {
    std::set<const Particle*> seen;
    for (const Particle* p : emitter->mLiveParticles)
    {
      EXPECT_TRUE(p->mIsAlive);
      EXPECT_TRUE(seen.insert(p).second);
    }
    for (const Particle* p : emitter->mFreeParticles)
    {
      EXPECT_FALSE(p->mIsAlive);
      EXPECT_TRUE(seen.insert(p).second);
    }
    EXPECT_EQ(seen.size(), emitter->mParticlePool.size());
    EXPECT_EQ(static_cast<size_t>(emitter->mCurrentParticleCount), emitter->mLiveParticles.size());
  }

  float savedDelta = 0;
  CParticleEmitter::ParticleUpdatePoster savedPoster = nullptr;
  GameObject object{"emitter", nullptr, false};
  CParticleEmitter* emitter = nullptr;
};

TEST_F(ParticleEmitterTest, EmitsAtMostOneParticleWhenTheRateIsDue)
{
  struct Case
  {
    const char* what;
    float rate, dt;
    std::vector<int> counts;
  } cases[] = {
      // 0.04 s steps: the accumulated time first exceeds 0.1 s on the third.
      {"rate 10", 10, 0.04f, {0, 0, 1, 1, 1, 2, 2, 2, 3}},
      // A rate far above the frame rate still gives one particle an update.
      {"rate 1000", 1000, 0.1f, {1, 2, 3, 4}},
      {"rate 0 never emits", 0, 1.0f, {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TearDown();  // each case starts from a fresh emitter
    SetUp();
    emitter->mParticlesPerSecond = c.rate;
    emitter->mMinLifetime = emitter->mMaxLifetime = 100;
    EXPECT_EQ(Run(static_cast<int>(c.counts.size()), c.dt), c.counts);
    ExpectConsistent();
    TearDown();
  }
}

TEST_F(ParticleEmitterTest, TimedEmitterStopsOnceItsTimerRunsOut)
{
  struct Case
  {
    const char* what;
    float timer, dt;
    int updates, emitted;
  } cases[] = {
      {"lands exactly on 0 after 2 s", 2, 0.5f, 10, 3},
      {"passes 0 after 2.1 s", 2, 0.3f, 12, 6},
      {"0 emits for ever", 0, 0.5f, 12, 12},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TearDown();  // each case starts from a fresh emitter
    SetUp();
    emitter->mParticlesPerSecond = 1000;
    emitter->mMinLifetime = emitter->mMaxLifetime = 100;
    emitter->mEmitTimer = c.timer;
    EXPECT_EQ(Run(c.updates, c.dt).back(), c.emitted);
    TearDown();
  }
}

TEST_F(ParticleEmitterTest, UpdateClampsPoolSizeAndAngle)
{
  emitter->mMaxParticles = 6000;
  emitter->mEmissionAngle = 400;
  Run(1, 0.01f);
  EXPECT_EQ(emitter->mMaxParticles, 5000);
  EXPECT_EQ(emitter->mParticlePool.size(), 5000u);
  EXPECT_FLOAT_EQ(emitter->mEmissionAngle, 360);

  // A script may write a negative size: the pool keeps what it has.
  emitter->mMaxParticles = -5;
  emitter->mParticlesPerSecond = 1000;
  Run(3, 0.01f);
  EXPECT_EQ(emitter->mMaxParticles, 0);
  EXPECT_EQ(emitter->mCurrentParticleCount, 0);
  ExpectConsistent();
}

// One particle emitted straight along the turned +x axis: a 0-degree cone,
// fixed speed and lifetime, so every value can be followed by hand.
TEST_F(ParticleEmitterTest, ParticleMovesGrowsAndFadesOverItsLife)
{
  object.transform->position = XMFLOAT3(1, 2, 3);
  object.transform->rotation = XMFLOAT3(0, 0, 3.14159265f / 2);  // +x turns to +y
  emitter->mEmissionAngle = 0;
  emitter->mMinSpeed = emitter->mMaxSpeed = 2;
  emitter->mMinLifetime = emitter->mMaxLifetime = 2;
  emitter->mStartSize = 1;
  emitter->mEndSize = 0.1f;
  emitter->mStartColor = Color(1, 0, 0, 1);
  emitter->mEndColor = Color(0, 0, 1, 0);
  emitter->mAcceleration = XMFLOAT3(0, -4, 0);
  emitter->mParticlesPerSecond = 1000;
  emitter->mMaxParticles = 1;

  Run(1, 0.0f);  // the pool is built; nothing accumulates in no time
  ASSERT_EQ(emitter->mCurrentParticleCount, 0);
  Run(1, 0.5f);
  ASSERT_EQ(emitter->mLiveParticles.size(), 1u);
  const Particle& p = *emitter->mLiveParticles.front();
  // Emitted at the object's position, then moved by one 0.5 s step.
  EXPECT_NEAR(p.mPos.x, 1, 1e-5);
  EXPECT_NEAR(p.mPos.y, 2 + 2 * 0.5f - 4 * 0.125f, 1e-5);
  EXPECT_NEAR(p.mPos.z, 3, 1e-5);
  EXPECT_NEAR(p.mVelocity.y, 2 - 4 * 0.5f, 1e-5);
  EXPECT_NEAR(p.mLifetime, 1.5f, 1e-6);

  Run(1, 0.5f);  // one second of life: halfway
  EXPECT_NEAR(p.mParticleSize, 0.55f, 1e-5);
  EXPECT_NEAR(p.mColor.r, 0.5f, 1e-5);
  EXPECT_NEAR(p.mColor.b, 0.5f, 1e-5);
  EXPECT_NEAR(p.mColor.a, 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(p.mCustomData.w, 1);

  Run(2, 0.5f);  // lifetime 0: still live until the next update recycles it
  EXPECT_EQ(emitter->mCurrentParticleCount, 1);
  emitter->mIsEmitting = false;
  Run(1, 0.5f);
  EXPECT_EQ(emitter->mCurrentParticleCount, 0);
  ExpectConsistent();
}

// The five random draws, in order: angle, speed, box y, box x, lifetime.
TEST_F(ParticleEmitterTest, RandomDrawsSpreadTheParticleInConeAndBox)
{
  emitter->mEmissionAngle = 90;
  emitter->mMinSpeed = 3;  // ranges given high to low work the same
  emitter->mMaxSpeed = 1;
  emitter->mEBoxWidth = 2;
  emitter->mEBoxHeight = 4;
  emitter->mMinLifetime = 1;
  emitter->mMaxLifetime = 5;
  emitter->mParticlesPerSecond = 1000;
  object.transform->scale = XMFLOAT3(2, 2, 1);  // the box offset is divided by the scale
  object.transform->Update();                   // the world matrix, as a frame's Draw leaves it

  Random::Seed(77);
  float r[5];
  for (float& v : r)
    v = Random::Unit();
  Random::Seed(77);
  FrameController::GetInstance()->mDeltaTime = 0.01f;
  emitter->ResizePool(10);
  emitter->Emit();
  ASSERT_EQ(emitter->mLiveParticles.size(), 1u);
  const Particle& p = *emitter->mLiveParticles.front();

  const float angle = (r[0] * 90 - 45) * 3.14159265f / 180;
  const float speed = r[1] * 2 + 1;
  EXPECT_NEAR(p.mVelocity.x, std::cos(angle) * speed, 1e-4);
  EXPECT_NEAR(p.mVelocity.y, std::sin(angle) * speed, 1e-4);
  EXPECT_NEAR(p.mPos.y, (r[2] * 8 - 4) / 2, 1e-4);
  EXPECT_NEAR(p.mPos.x, (r[3] * 4 - 2) / 2, 1e-4);
  EXPECT_NEAR(p.mLifetime, r[4] * 4 + 1, 1e-4);
}

// An emitter on a child starts its particles at the child's own position,
// counted from the world's origin as if it had no parent, and sends them at
// its own angle: a tank at (4, 0) draws its exhaust, a child at (-1, 0), at
// (3, 0), and the exhaust's particles start at (-1, 0), 4 units left of it;
// turning the tank turns neither where they start nor where they go.
TEST_F(ParticleEmitterTest, AnEmitterOnAChildEmitsFromItsOwnPositionAtItsOwnAngle)
{
  GameObject tank{"tank", nullptr, false};
  tank.transform->position = XMFLOAT3(4, 0, 0);
  object.mParent = &tank;
  object.transform->position = XMFLOAT3(-1, 0, 0);
  emitter->mEmissionAngle = 0;
  emitter->mMinSpeed = emitter->mMaxSpeed = 2;
  emitter->mParticlesPerSecond = 1000;
  emitter->ResizePool(10);
  FrameController::GetInstance()->mDeltaTime = 0.01f;
  for (float turn : {0.0f, 1.5707964f})
  {
    SCOPED_TRACE(turn);
    tank.transform->rotation.z = turn;
    tank.transform->Update();
    object.transform->Update();
    const XMFLOAT4X4 drawn = object.transform->GetWorldMatrix();
    emitter->Emit();
    ASSERT_FALSE(emitter->mLiveParticles.empty());
    const Particle& p = *emitter->mLiveParticles.back();
    EXPECT_FLOAT_EQ(p.mPos.x, -1.0f);
    EXPECT_FLOAT_EQ(p.mPos.y, 0.0f);
    EXPECT_FLOAT_EQ(p.mVelocity.x, 2.0f);
    EXPECT_FLOAT_EQ(p.mVelocity.y, 0.0f);
    if (turn == 0.0f)
    {
      EXPECT_FLOAT_EQ(drawn._41, 3.0f);
      EXPECT_FLOAT_EQ(drawn._42, 0.0f);
    }
  }
  object.mParent = nullptr;
  DeleteComponents(tank);
}

TEST_F(ParticleEmitterTest, ParticlesDyingTogetherAreRecycledTogether)
{
  emitter->mParticlesPerSecond = 1000;
  emitter->mMinLifetime = emitter->mMaxLifetime = 0.75f;
  Run(1, 0.25f);
  emitter->mMinLifetime = emitter->mMaxLifetime = 0.5f;  // the second one lives shorter
  Run(1, 0.25f);
  emitter->mIsEmitting = false;
  // Both reach 0 on the third update and are recycled together on the fourth.
  EXPECT_EQ(Run(2, 0.25f), (std::vector<int>{2, 0}));
  EXPECT_EQ(emitter->mFreeParticles.size(), emitter->mParticlePool.size());
  // The recycled ones went to the back of the free list, oldest first.
  const Particle* last = emitter->mFreeParticles.back();
  const Particle* beforeLast = *std::prev(emitter->mFreeParticles.end(), 2);
  EXPECT_EQ(beforeLast, &emitter->mParticlePool[0]);
  EXPECT_EQ(last, &emitter->mParticlePool[1]);
  ExpectConsistent();
}

// Pointers handed out in "OnParticleUpdate" stay valid when the pool grows.
TEST_F(ParticleEmitterTest, DynamicParticlesArePostedToTheScriptAndNeverMove)
{
  CParticleEmitter::SetParticleUpdatePoster(&RecordPost);
  emitter->mAreParticlesDynamic = true;
  emitter->mParticlesPerSecond = 1000;
  emitter->mMinLifetime = emitter->mMaxLifetime = 100;
  emitter->mMaxParticles = 2;

  // Without a script component: logged each update, nothing posted.
  {
    LogCapture log;
    Run(2, 0.1f);
    EXPECT_TRUE(gPosted.empty());
    EXPECT_EQ(log.Count("Could not find component to get"), 2);
  }

  FakeScript* script = new FakeScript();
  object.AddComponent(script, true, "CScript");
  Run(1, 0.1f);
  ASSERT_EQ(gPosted.size(), 2u);
  EXPECT_EQ(gPosted[0].script, script);
  EXPECT_EQ(gPosted[0].particle, emitter->mLiveParticles.front());
  const std::vector<PostedUpdate> pending = gPosted;
  const float x = pending[0].particle->mPos.x;

  emitter->mMaxParticles = 5000;  // grows the pool while the messages wait
  Run(1, 0.0f);
  EXPECT_EQ(pending[0].particle, emitter->mLiveParticles.front());
  EXPECT_FLOAT_EQ(pending[0].particle->mPos.x, x);
  EXPECT_EQ(&emitter->mParticlePool[0], pending[0].particle);
  ExpectConsistent();
}

// Without a recorder in its place, each particle goes to the script
// component's own queue as a borrowed handle.
TEST_F(ParticleEmitterTest, DynamicParticlesAreQueuedOnTheScriptComponent)
{
  emitter->mAreParticlesDynamic = true;
  emitter->mParticlesPerSecond = 1000;
  emitter->mMinLifetime = emitter->mMaxLifetime = 100;
  auto* script = new CScript();
  object.AddComponent(script, false, "CScript");
  script->myType = "CScript";
  Run(2, 0.1f);  // two particles, each posted on each update
  ASSERT_EQ(script->mMessageQueue.Size(), 3u);
  const auto& last = script->mMessageQueue.Entries().back();
  EXPECT_EQ(last.pack.functionName, "OnParticleUpdate");
  ASSERT_NE(last.pack.argument, nullptr);
  EXPECT_TRUE(last.pack.argument->isHandle);
  EXPECT_EQ(last.pack.argument->value, emitter->mLiveParticles.back());
}

TEST_F(ParticleEmitterTest, ReachAreaCoversTheConeAndTheBox)
{
  object.transform->position = XMFLOAT3(1, 1, 0);
  emitter->mMaxSpeed = 2;
  emitter->mMaxLifetime = 3;  // f = 6
  struct Case
  {
    float angle, boxW, boxH;
    XMFLOAT2 tl, br;
  } cases[] = {
      // 180 degrees: from P to P + f on x, f above and below on y.
      {180, 0, 0, {1, 7}, {7, -5}},
      {0, 0, 0, {1, 7}, {7, 1}},   // the far point (f, f) is always part of it
      {0, 1, 2, {0, 9}, {8, -1}},  // widened by the box on every side
  };
  for (const Case& c : cases)
  {
    emitter->mEmissionAngle = c.angle;
    emitter->mEBoxWidth = c.boxW;
    emitter->mEBoxHeight = c.boxH;
    emitter->UpdateBounds();
    EXPECT_NEAR(emitter->mReachTopLeft.x, c.tl.x, 1e-4) << c.angle;
    EXPECT_NEAR(emitter->mReachTopLeft.y, c.tl.y, 1e-4) << c.angle;
    EXPECT_NEAR(emitter->mReachBottomRight.x, c.br.x, 1e-4) << c.angle;
    EXPECT_NEAR(emitter->mReachBottomRight.y, c.br.y, 1e-4) << c.angle;
    EXPECT_NEAR(emitter->mReachTopRight.x, c.br.x, 1e-4);
    EXPECT_NEAR(emitter->mReachBottomLeft.y, c.br.y, 1e-4);
  }
}

TEST_F(ParticleEmitterTest, RefreshKillsLiveParticlesAndDebugDrawQueuesLines)
{
  emitter->mParticlesPerSecond = 1000;
  emitter->mMinLifetime = emitter->mMaxLifetime = 100;
  Run(3, 0.1f);
  FrameController::GetInstance()->mDeltaTime = 0.1f;
  emitter->Refresh();
  EXPECT_EQ(emitter->mCurrentParticleCount, 0);
  EXPECT_TRUE(emitter->mLiveParticles.empty());
  ExpectConsistent();

  Renderer* renderer = Renderer::getInstance();
  renderer->mDebugLines.clear();
  emitter->Draw();
  EXPECT_TRUE(renderer->mDebugLines.empty());  // only while debug drawing is on
  renderer->mDebugDraw = true;
  emitter->mDrawBoundingBox = true;
  emitter->mDrawEmissionBox = true;
  emitter->Draw();
  EXPECT_EQ(renderer->mDebugLines.size(), 2u + 4u + 4u);
}

TEST_F(ParticleEmitterTest, CopyHasTheSettingsButNoParticles)
{
  emitter->mParticlesPerSecond = 1000;
  emitter->mMinLifetime = emitter->mMaxLifetime = 100;
  emitter->mStartColor = Color(0.1f, 0.2f, 0.3f, 0.4f);
  emitter->mAcceleration = XMFLOAT3(0, -9, 0);
  Run(2, 0.1f);
  Component* copy = emitter->Clone();
  auto* e = static_cast<CParticleEmitter*>(copy);
  EXPECT_EQ(e->mCurrentParticleCount, 0);
  EXPECT_TRUE(e->mParticlePool.empty());
  EXPECT_FLOAT_EQ(e->mParticlesPerSecond, 1000);
  EXPECT_FLOAT_EQ(e->mStartColor.b, 0.3f);
  EXPECT_FLOAT_EQ(e->mAcceleration.y, -9);
  EXPECT_EQ(e->myType, "CParticleEmitter");
  delete copy;
}

}  // namespace
