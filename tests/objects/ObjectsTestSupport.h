/*
 * Supplies the shared test doubles and fixture for the object tests. ProbeComponent counts every
 * lifecycle and event call, so a test can see what the engine invoked, and OtherProbe provides a
 * second class name. StateFixture empties the global state stack, pushes one fresh active
 * BlankState, and empties the stack again at teardown.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/BlankState.h"
#include "objects/Component.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "LogCapture.h"

// A component that records what is called on it.
class ProbeComponent : public Component
{
public:
  static const char* ClassName() { return "ProbeComponent"; }
  void SetDefaults() override { ++defaults; }
  void Initialize() override { ++initialised; }
  void Update() override
  {
    ++updates;
    if (onUpdate)
      onUpdate(this);
  }
  void LateUpdate() override { ++lateUpdates; }
  // Frees are counted in a function-level static because the probe itself is gone afterwards.
  void Free() override { ++*freedCounter(); }
  void OnMouseEnter(GameObject*) override { ++mouse; }
  void OnCollisionEnter(CollisionData) override { ++collisions; }
  Component* Clone() override
  {
    auto* c = new ProbeComponent();
    // Only the base part and value are copied, so every clone starts with all counters at zero.
    c->CopyBase(this);
    c->value = value;
    return c;
  }
  static int* freedCounter()
  {
    static int n = 0;
    return &n;
  }

  int defaults = 0, initialised = 0, updates = 0, lateUpdates = 0, mouse = 0, collisions = 0;
  int value = 0;
  void (*onUpdate)(ProbeComponent*) = nullptr;
};

// A second class so objects can hold more than one probe.
class OtherProbe : public ProbeComponent
{
public:
  static const char* ClassName() { return "OtherProbe"; }
  Component* Clone() override
  {
    auto* c = new OtherProbe();
    c->CopyBase(this);
    c->value = value;
    return c;
  }
};

// A fresh empty active state on the shared stack, removed again afterwards.
class StateFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The console is switched on and the log reset so each test can read its own log history.
    gConsoleEnabled = true;
    ResetLogForTests();
    // Leftover states from an earlier test are removed before the fresh one is pushed.
    ClearStack();
    state = new BlankState();
    GSM::GetInstance()->PushState(state);
    state->active = true;
  }
  void TearDown() override { ClearStack(); }
  static void ClearStack()
  {
    GSM* gsm = GSM::GetInstance();
    // States are removed from the back until the stack is empty.
    while (!gsm->mStates.empty())
      gsm->RemoveState(gsm->mStates.back());
  }
  // Creates a managed object straight in the state's table, without going through the factory.
  GameObject* Make(const std::string& name) { return state->mManagedObjects.Create(state, true, name); }

  BlankState* state = nullptr;
};
