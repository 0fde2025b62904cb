#pragma once
// A level of its own on the state stack, with helpers to add bodies. Every
// collision group meets every other unless a test changes the table.

#include <cstring>
#include <string>

#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/PhysicEngine.h"

struct PhysicsWorld
{
  BlankState* state = new BlankState();
  PhysicEngine engine;

  PhysicsWorld()
  {
    std::memset(state->collisionTable, 1, sizeof(state->collisionTable));
    state->active = true;
    GSM::GetInstance()->PushState(state);
  }
  ~PhysicsWorld() { GSM::GetInstance()->RemoveState(state); }
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // An object at (x, y) with scale (sx, sy) and a started body of `mass`
  // (0: static).
  CPhysics* AddBody(const std::string& name, float x, float y, float sx = 1.0f, float sy = 1.0f, float mass = 0.0f)
  {
    GameObject* obj = new GameObject(name, state, false);
    obj->transform->position = XMFLOAT3(x, y, 0.0f);
    obj->transform->scale = XMFLOAT3(sx, sy, 1.0f);
    CPhysics* body = obj->AddComponent<CPhysics>();
    body->SetMass(mass);
    return body;
  }

  // One frame of exactly one step.
  bool Step() { return engine.Update(PhysicEngine::kStep); }
};

// Counts the collision events an object receives and keeps the last one.
class EventProbe : public Component
{
public:
  static const char* ClassName() { return "EventProbe"; }
  void SetDefaults() override {}
  void Update() override {}
  void Free() override {}
  Component* Clone() override { return new EventProbe(); }
  void OnCollisionEnter(CollisionData data) override
  {
    ++events;
    last = data;
  }
  int events = 0;
  CollisionData last;
};

inline EventProbe* AddProbe(CPhysics* body)
{
  auto* probe = new EventProbe();
  body->gameObject->AddComponent(probe, false, EventProbe::ClassName());
  return probe;
}

// Gathers the bodies and runs the first half of a step by hand (integration
// and pair tests), leaving the contacts in the engine's list.
inline void IntegrateAndDetect(PhysicsWorld& world)
{
  world.engine.mIsStepping = false;
  world.engine.Update(PhysicEngine::kStep);
  world.engine.mIsStepping = true;
  world.engine.mContacts.count = 0;
  for (CPhysics* body : world.engine.mBodies)
    body->Integrate();
  world.engine.DetectCollisions();
}
