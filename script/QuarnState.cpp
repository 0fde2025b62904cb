/*
 * Builds states that never time out by themselves, and resolves a state's next-state name, turning
 * the last-state marker into the controller's previous state.
 */
#include "script/QuarnState.h"

#include <limits>

#include "script/CStateMachineController.h"

QuarnState::QuarnState(std::string name, CStateMachineController* controller)
    : mName(std::move(name)), mTimeUntilNextState(std::numeric_limits<float>::max()), mController(controller)
{}

const std::string QuarnState::GetNextState() const
{
  if (mNextState != kLastState)
    return mNextState;
  return mController ? mController->GetLastStateName() : std::string();
}
