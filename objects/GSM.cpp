#include "objects/GSM.h"

#include <algorithm>

#include "objects/BaseState.h"

GSM* GSM::GetInstance()
{
  static GSM* instance = new GSM();
  return instance;
}

GSM::~GSM() = default;

namespace
{
GSM::StackChangedHook gStackChanged = nullptr;
GSM::PresentHook gPresentHook = nullptr;

void NotifyStackChanged()
{
  if (gStackChanged)
    gStackChanged();
}
}  // namespace

void GSM::SetStackChangedHook(StackChangedHook hook) { gStackChanged = hook; }

void GSM::SetPresentHook(PresentHook hook) { gPresentHook = hook; }

void GSM::PushState(BaseState* state)
{
  mStates.push_back(state);
  NotifyStackChanged();
}

void GSM::Draw()
{
  BaseState* top = GetTopState();
  if (!top)
    return;
  top->Draw();
  if (gPresentHook)
    gPresentHook();
}

void GSM::RemoveState(BaseState* state)
{
  if (!state)
    return;
  // Shut down while still on the stack: components released by objects outside
  // any level are queued on the top state, which is then this one.
  state->Shutdown();
  mStates.erase(std::remove(mStates.begin(), mStates.end(), state), mStates.end());
  NotifyStackChanged();
}

void GSM::RemoveAllStates()
{
  while (!mStates.empty())
    RemoveState(mStates.back());
}

BaseState* GSM::GetPreviousState()
{
  if (mStates.size() < 2)
    return nullptr;
  BaseState* top = mStates.back();
  if (!top || mStates.front() == top)
    return nullptr;
  auto it = std::find(mStates.begin(), mStates.end(), top);
  return *(it - 1);
}
