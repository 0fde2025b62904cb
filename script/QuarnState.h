#pragma once
// One named state of a CStateMachineController. Scripts get handles to states
// from their controller; the controller owns and frees them.

#include <string>

#include "objects/IRegisterable.h"
#include "objects/ScriptHandles.h"

class CStateMachineController;

class QuarnState : public IRegisterable
{
public:
  // The name a next state takes to mean "the state before this one".
  static constexpr const char* kLastState = "#LASTSTATE";

  QuarnState(std::string name, CStateMachineController* controller);
  // A state that scripts still hold handles to keeps its storage until they
  // let go (ScriptHandles); a call through such a handle is refused.
  static void operator delete(void* storage) { ScriptHandles::FreeOrKeep<QuarnState>(storage); }
  static constexpr bool kKeptForScripts = true;  // IRegisterable is its first base
  // A state gives scripts no handle members: nothing to clear.
  static void ClearKeptHandles(void*) {}

  const std::string GetName() const { return mName; }
  float GetTimeUntilNextState() const { return mTimeUntilNextState; }
  void SetTimeUntilNextState(float time) { mTimeUntilNextState = time; }
  void SetNextState(std::string next) { mNextState = std::move(next); }
  void SetReturnToPreviousState() { mNextState = kLastState; }
  // The following state's name; "#LASTSTATE" resolves to the controller's
  // previous state (empty when there is none).
  const std::string GetNextState() const;

  std::string mName;
  float mTimeUntilNextState;  // the largest finite float: never ends by itself
  std::string mNextState;
  CStateMachineController* mController;
};
