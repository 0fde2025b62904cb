/*
 * Runs the state machine: each update while running and in a state adds the frame's delta to the
 * time in that state, then either moves to the state's next state or posts the state's Update
 * message. SetCurrentState posts the old state's Transition and Exit, then the new state's Enter,
 * all through Post to the owner's script component. That component is found at Initialize and
 * again on each running update, and Post does nothing while it is null. The controller owns the
 * states in mStates and deletes them in Free.
 */
#include "script/CStateMachineController.h"

#include "core/FrameController.h"
#include "objects/ComponentRegistry.h"
#include "script/ScriptMessages.h"

CStateMachineController::~CStateMachineController() { Free(); }

void CStateMachineController::Initialize() { mScript = FindOwnerScript(); }

void CStateMachineController::SetDefaults()
{
  mCurrentState = nullptr;
  mScript = nullptr;
  mTimeInState = 0.0f;
  myType = ClassName();
}

void CStateMachineController::Update()
{
  if (!mCurrentState || !mIsRunning)
    return;
  mScript = FindOwnerScript();
  mTimeInState += FrameController::GetInstance()->GetDeltaTime();
  // Example: with a time limit of 2 and a delta of 0.5, the first three updates post Update (0.5,
  // 1.0, 1.5), and the fourth reaches 2.0 and switches without posting Update.
  if (mTimeInState >= mCurrentState->mTimeUntilNextState)
    SetCurrentState(mCurrentState->GetNextState());
  else
    CallStateUpdate(mCurrentState);
}

void CStateMachineController::Free()
{
  for (auto& entry : mStates)
    delete entry.second;
  mStates.clear();
  // The states are gone; the controller must not point into them.
  mCurrentState = nullptr;
  mPreviousState = nullptr;
}

Component* CStateMachineController::Clone()
{
  auto* copy = new CStateMachineController();
  copy->SetDefaults();
  copy->CopyBase(this);
  return copy;
}

QuarnState* CStateMachineController::AddState(std::string name, bool isCurrent)
{
  // A duplicate name returns null and leaves the existing state and the current state unchanged.
  if (mStates.count(name))
    return nullptr;
  auto* state = new QuarnState(name, this);
  mStates[name] = state;
  if (isCurrent)
    SetCurrentState(name);
  return state;
}

void CStateMachineController::SetCurrentState(std::string name)
{
  mTimeInState = 0.0f;
  // An empty or unknown name gives null: the old state exits with no Transition, no Enter is
  // posted, and Update then does nothing until a state is set again.
  auto found = name.empty() ? mStates.end() : mStates.find(name);
  QuarnState* next = found == mStates.end() ? nullptr : found->second;
  if (mCurrentState)
  {
    if (next)
      CallTransition(mCurrentState, next);
    CallStateExit(mCurrentState);
  }
  mPreviousState = mCurrentState;
  mCurrentState = next;
  CallStateEnter(mCurrentState);
}

std::string CStateMachineController::GetCurrentStateName() const
{
  return mCurrentState ? mCurrentState->mName : std::string();
}

float CStateMachineController::GetCurrentStatePercentage() const
{
  // A limit of 0 would divide by zero. Example: 0.5 seconds into a 2-second state gives 0.25.
  if (!mCurrentState || mCurrentState->mTimeUntilNextState == 0.0f)
    return 0.0f;
  return mTimeInState / mCurrentState->mTimeUntilNextState;
}

const std::string CStateMachineController::GetLastStateName() const
{
  return mPreviousState ? mPreviousState->mName : std::string();
}

void CStateMachineController::CallTransition(QuarnState* from, QuarnState* to)
{
  if (from && to)
    Post("Transition_" + from->mName + "_To_" + to->mName);
}

void CStateMachineController::CallStateEnter(QuarnState* state)
{
  if (state)
    Post("State_" + state->mName + "_Enter");
}

void CStateMachineController::CallStateUpdate(QuarnState* state)
{
  if (state)
    Post("State_" + state->mName + "_Update");
}

void CStateMachineController::CallStateExit(QuarnState* state)
{
  if (state)
    Post("State_" + state->mName + "_Exit");
}

CScript* CStateMachineController::FindOwnerScript() { return RequireScriptComponent(gameObject); }

void CStateMachineController::Post(const std::string& functionName)
{
  if (mScript)
    PostToScriptComponent(mScript, functionName);
}

void RegisterCStateMachineController() { RegisterComponentClass<CStateMachineController>(); }
