// Physics steps on two scenes, the engine beside Box2D 2.4 on the same scene
// so their ratio comes from one run:
//   Pyramid/B: a pyramid of unit boxes with a base of B, on a wide static ground;
//   Rain/N:    N unit boxes falling from random places onto the same ground.
// The boxes turn: each has the moment of inertia of a uniform unit square of
// mass 1, 1/6, in both engines.
// Each iteration is one step of 1/60 s (the time column is ms per step); the
// scene goes on from step to step. Counters: contacts a step (the mean over
// the run), contacts dropped over the run (the engine's store must keep them
// all), the time per contact and step, and the top box's y after the run (a
// standing pyramid of base B has its top box at B - 0.5).
// Box2D's contacts are counted on an untimed copy of its scene, so its timed
// steps hold its own work only.
// The EveryPair variants switch the engine's broad phase off (the reference
// every-pair loop) to show what it saves.
// RayCast/N: rays of length 20 cast into the rain's N boxes as they were
// placed (with the ground), each iteration one ray; the engine tests every
// body, Box2D walks its tree to the closest hit. Counter: the share of rays
// that hit.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/PhysicEngine.h"

namespace
{

struct Placement
{
  float x, y;
};

// Row r (0 at the bottom) holds base - r boxes, centred on x = 0, so every row
// sits half a pitch to the right of the row below's first box.
std::vector<Placement> Pyramid(int base)
{
  std::vector<Placement> boxes;
  for (int r = 0; r < base; ++r)
  {
    const int n = base - r;
    for (int i = 0; i < n; ++i)
      boxes.push_back({(static_cast<float>(i) - 0.5f * static_cast<float>(n - 1)) * 1.125f, 0.75f + 1.25f * r});
  }
  return boxes;
}

// N places in x [-40, 40], y [5, 105], no two closer than 1.1 on both axes.
std::vector<Placement> Rain(int count)
{
  std::mt19937 random(20240611u);
  auto unit = [&] { return static_cast<float>(random() % 1000000u) / 999999.0f; };
  std::vector<Placement> boxes;
  while (static_cast<int>(boxes.size()) < count)
  {
    const Placement p{-40.0f + 80.0f * unit(), 5.0f + 100.0f * unit()};
    const bool crowded = std::any_of(boxes.begin(), boxes.end(), [&](const Placement& q) {
      return std::abs(p.x - q.x) < 1.1f && std::abs(p.y - q.y) < 1.1f;
    });
    if (!crowded)
      boxes.push_back(p);
  }
  return boxes;
}

// The engine's scene: a level on the state stack with a ground and the boxes.
class EngineScene
{
public:
  EngineScene(const std::vector<Placement>& boxes, bool broadPhase)
  {
    std::memset(mState->collisionTable, 1, sizeof(mState->collisionTable));
    mState->active = true;
    GSM::GetInstance()->PushState(mState);
    mEngine.mUseBroadPhase = broadPhase;
    Add(0.0f, -0.5f, 400.0f, 0.0f);  // top face at y = 0
    for (const Placement& p : boxes)
      mBoxes.push_back(Add(p.x, p.y, 1.0f, 1.0f));
  }
  ~EngineScene() { GSM::GetInstance()->RemoveState(mState); }

  // The bodies gathered where they were placed, without a step.
  void Gather()
  {
    mEngine.mIsStepping = false;
    mEngine.Update(PhysicEngine::kStep);
  }
  bool Ray(float x0, float y0, float x1, float y1)
  {
    return mEngine.RayCast(Point3(x0, y0, 0.0f), Vector(x1 - x0, y1 - y0, 0.0f, 0.0f), Color()) != nullptr;
  }

  void Step()
  {
    mEngine.Update(PhysicEngine::kStep);
    mContacts += mEngine.mLastStepContacts;
    mDropped += mEngine.mLastStepDropped;
  }
  // Contacts over all steps so far, and those dropped.
  double Contacts() const { return mContacts; }
  double Dropped() const { return mDropped; }
  float TopY(bool lastBox) const
  {
    if (lastBox)
      return mBoxes.back()->gameObject->transform->position.y;
    float top = -1e30f;
    for (CPhysics* b : mBoxes)
      top = std::max(top, b->gameObject->transform->position.y);
    return top;
  }

private:
  CPhysics* Add(float x, float y, float width, float mass)
  {
    GameObject* obj = new GameObject("box", mState, false);
    obj->transform->position = XMFLOAT3(x, y, 0.0f);
    obj->transform->scale = XMFLOAT3(width, 1.0f, 1.0f);
    CPhysics* body = obj->AddComponent<CPhysics>();
    body->SetMass(mass);
    body->SetInertia(mass * (width * width + 1.0f) / 12.0f);
    body->SetFriction(0.6f);
    body->SetRestitution(0.0f);
    body->mIsSleep = false;
    return body;
  }

  BlankState* mState = new BlankState();
  PhysicEngine mEngine;
  std::vector<CPhysics*> mBoxes;
  double mContacts = 0.0, mDropped = 0.0;
};

// The same scene in Box2D: gravity -30, no sleeping, 8 velocity and 3
// position iterations (its usual settings).
class Box2DScene
{
public:
  explicit Box2DScene(const std::vector<Placement>& boxes) : mWorld(b2Vec2(0.0f, -30.0f))
  {
    mWorld.SetAllowSleeping(false);
    b2BodyDef groundDef;
    groundDef.position.Set(0.0f, -0.5f);
    b2PolygonShape groundShape;
    groundShape.SetAsBox(200.0f, 0.5f);
    mWorld.CreateBody(&groundDef)->CreateFixture(&groundShape, 0.0f);
    b2PolygonShape boxShape;
    boxShape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &boxShape;
    fixture.density = 1.0f;  // unit box: mass 1
    fixture.friction = 0.6f;
    fixture.restitution = 0.0f;
    for (const Placement& p : boxes)
    {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.allowSleep = false;
      def.position.Set(p.x, p.y);
      b2Body* body = mWorld.CreateBody(&def);
      body->CreateFixture(&fixture);
      mBoxes.push_back(body);
    }
  }

  void Gather() {}
  // The closest fixture the segment meets, as a game's ray cast asks.
  bool Ray(float x0, float y0, float x1, float y1)
  {
    struct Closest : b2RayCastCallback
    {
      bool hit = false;
      float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override
      {
        hit = true;
        return fraction;
      }
    } closest;
    mWorld.RayCast(&closest, b2Vec2(x0, y0), b2Vec2(x1, y1));
    return closest.hit;
  }

  // Box2D's step alone: its contacts are counted apart (CountContacts).
  void Step() { mWorld.Step(1.0f / 60.0f, 8, 3); }
  // Walks the contact list after a step, as the benchmark's count does.
  void CountContacts()
  {
    for (const b2Contact* c = mWorld.GetContactList(); c; c = c->GetNext())
      if (c->IsTouching())
        ++mContacts;
  }
  double Contacts() const { return mContacts; }
  double Dropped() const { return 0.0; }
  float TopY(bool lastBox) const
  {
    if (lastBox)
      return mBoxes.back()->GetPosition().y;
    float top = -1e30f;
    for (b2Body* b : mBoxes)
      top = std::max(top, b->GetPosition().y);
    return top;
  }

private:
  b2World mWorld;
  std::vector<b2Body*> mBoxes;
  double mContacts = 0.0;
};

// The contacts of a Box2D run, counted on a copy of the scene stepped as
// many times outside the timed loop (Box2D is deterministic: the copy goes
// through the same states), so the timed steps hold Box2D's work only. The
// copy must end where the timed scene ended.
double CountedContacts(const Box2DScene& timed, const std::vector<Placement>& boxes, bool lastBoxIsTop,
                       benchmark::IterationCount steps, benchmark::State& state)
{
  Box2DScene copy(boxes);
  for (benchmark::IterationCount i = 0; i < steps; ++i)
  {
    copy.Step();
    copy.CountContacts();
  }
  if (copy.TopY(lastBoxIsTop) != timed.TopY(lastBoxIsTop))
    state.SkipWithError("the untimed copy of the Box2D scene went elsewhere: its contacts are not the run's");
  return copy.Contacts();
}
double CountedContacts(const EngineScene& timed, const std::vector<Placement>&, bool, benchmark::IterationCount,
                       benchmark::State&)
{
  return timed.Contacts();  // the engine counts its own contacts as it steps
}

template <class Scene, class... Extra>
void Run(benchmark::State& state, const std::vector<Placement>& boxes, bool lastBoxIsTop, Extra... extra)
{
  Scene scene(boxes, extra...);
  for (auto _ : state)
    scene.Step();
  const double steps = static_cast<double>(state.iterations());
  const double contacts = CountedContacts(scene, boxes, lastBoxIsTop, state.iterations(), state);
  state.counters["contacts"] = contacts / steps;
  state.counters["dropped"] = scene.Dropped();
  // Time per contact and step: flat when the step grows with the contacts.
  state.counters["per_contact"] =
      benchmark::Counter(contacts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["top_y"] = scene.TopY(lastBoxIsTop);
  state.counters["bodies"] = static_cast<double>(boxes.size());
}

void BM_PhysicsPyramid(benchmark::State& s) { Run<EngineScene>(s, Pyramid(static_cast<int>(s.range(0))), true, true); }
void BM_PhysicsPyramidEveryPair(benchmark::State& s)
{
  Run<EngineScene>(s, Pyramid(static_cast<int>(s.range(0))), true, false);
}
void BM_Box2DPyramid(benchmark::State& s) { Run<Box2DScene>(s, Pyramid(static_cast<int>(s.range(0))), true); }
void BM_PhysicsRain(benchmark::State& s) { Run<EngineScene>(s, Rain(static_cast<int>(s.range(0))), false, true); }
void BM_PhysicsRainEveryPair(benchmark::State& s)
{
  Run<EngineScene>(s, Rain(static_cast<int>(s.range(0))), false, false);
}
void BM_Box2DRain(benchmark::State& s) { Run<Box2DScene>(s, Rain(static_cast<int>(s.range(0))), false); }

template <class Scene, class... Extra>
void RunRays(benchmark::State& state, Extra... extra)
{
  const std::vector<Placement> boxes = Rain(static_cast<int>(state.range(0)));
  Scene scene(boxes, extra...);
  scene.Gather();
  // 256 rays of length 20 from random places over the scene, random ways.
  std::mt19937 random(20261216u);
  auto unit = [&] { return static_cast<float>(random() % 1000000u) / 999999.0f; };
  std::vector<Placement> rays;
  for (int i = 0; i < 256; ++i)
  {
    const Placement from{-50.0f + 100.0f * unit(), -5.0f + 115.0f * unit()};
    const float angle = 6.2831853f * unit();
    rays.push_back(from);
    rays.push_back({from.x + 20.0f * std::cos(angle), from.y + 20.0f * std::sin(angle)});
  }
  size_t next = 0;
  double hits = 0.0;
  for (auto _ : state)
  {
    hits += scene.Ray(rays[next].x, rays[next].y, rays[next + 1].x, rays[next + 1].y);
    next = (next + 2) % rays.size();
  }
  state.counters["hit_share"] = hits / static_cast<double>(state.iterations());
  state.counters["bodies"] = static_cast<double>(boxes.size() + 1);
}
void BM_PhysicsRayCast(benchmark::State& s) { RunRays<EngineScene>(s, true); }
void BM_Box2DRayCast(benchmark::State& s) { RunRays<Box2DScene>(s); }

// Fixed step counts: the scenes change as they run, so every run times the
// same stretch of simulation (ten seconds for the small pyramid, five for the
// rain, two for the big pyramid).
BENCHMARK(BM_PhysicsPyramid)->Arg(20)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DPyramid)->Arg(20)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsPyramidEveryPair)->Arg(20)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsPyramid)->Arg(100)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DPyramid)->Arg(100)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsPyramidEveryPair)->Arg(100)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsRain)->Arg(1000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DRain)->Arg(1000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsRainEveryPair)->Arg(1000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsRayCast)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DRayCast)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
