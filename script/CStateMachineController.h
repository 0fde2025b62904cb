#pragma once
// A finite state machine driven by its object's scripts. Scripts add named
// states and pick the current one; the controller counts the time spent in it,
// moves on by itself when a state's time runs out, and tells the object's
// scripts about every step through their message queue:
//   State_<name>_Enter, State_<name>_Update (each frame), State_<name>_Exit,
//   Transition_<from>_To_<to>.
// States live only at run time: the archived form is the component base.

#include <string>
#include <unordered_map>

#include "objects/Component.h"
#include "script/QuarnState.h"

class CScript;

class CStateMachineController : public Component
{
public:
  static const char* ClassName() { return "CStateMachineController"; }

  CStateMachineController() = default;
  ~CStateMachineController() override;
  CStateMachineController(const CStateMachineController&) = delete;
  CStateMachineController& operator=(const CStateMachineController&) = delete;

  void Initialize() override;
  void SetDefaults() override;
  void Update() override;
  void Free() override;
  // A controller with the base values and no states.
  Component* Clone() override;

  // Script operations.
  QuarnState* AddState(std::string name, bool isCurrent);
  void SetCurrentState(std::string name);
  QuarnState* GetCurrentState() const { return mCurrentState; }
  std::string GetCurrentStateName() const;
  float GetCurrentStateTime() const { return mTimeInState; }
  float GetCurrentStatePercentage() const;
  void Pause() { mIsRunning = false; }
  void Resume() { mIsRunning = true; }
  const std::string GetLastStateName() const;

  // Post one call to the owner's scripts (nothing without a script
  // component or with a null state).
  void CallTransition(QuarnState* from, QuarnState* to);
  void CallStateEnter(QuarnState* state);
  void CallStateUpdate(QuarnState* state);
  void CallStateExit(QuarnState* state);

  QuarnState* mPreviousState = nullptr;
  QuarnState* mCurrentState = nullptr;
  std::unordered_map<std::string, QuarnState*> mStates;
  CScript* mScript = nullptr;
  float mTimeInState = 0.0f;
  bool mIsRunning = true;

private:
  // The owner's script component, added when missing; null without an owner.
  CScript* FindOwnerScript();
  void Post(const std::string& functionName);

  friend class boost::serialization::access;
};

// Registers CStateMachineController with the component registry.
void RegisterCStateMachineController();
