/*
 * Owns one lazily created stack of game states. A push or removal calls the optional hook once the
 * stack has changed. Draw draws only the top state, presents the frame and empties the renderer's
 * mesh and light lists.
 */
#include "objects/GSM.h"

#include <algorithm>

#include "objects/BaseState.h"
#include "platform/d3d11/DXGI.h"
#include "platform/d3d11/DxErr.h"
#include "render/Renderer.h"

GSM* GSM::GetInstance()
{
  // Created on first use and never deleted.
  static GSM* instance = new GSM();
  return instance;
}

GSM::~GSM() = default;

namespace
{
GSM::StackChangedHook gStackChanged = nullptr;

void NotifyStackChanged()
{
  if (gStackChanged)
    gStackChanged();
}
}  // namespace

void GSM::SetStackChangedHook(StackChangedHook hook) { gStackChanged = hook; }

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
  Renderer* renderer = Renderer::getInstance();
  if (renderer->mSwapChain)
  {
    HRESULT hr;
    if (renderer->mVSync)
    {
      // A sync interval of 1 waits for a vertical blank; the 0 below presents at once.
      hr = renderer->mSwapChain->Present(1, 0);
      if (FAILED(hr))
        DXTrace("Renderer", 211, hr, "mSwapChain->Present(1, 0)", TRUE);
    }
    else
    {
      hr = renderer->mSwapChain->Present(0, 0);
      if (FAILED(hr))
        DXTrace("Renderer", 215, hr, "mSwapChain->Present(0, 0)", TRUE);
    }
  }
  // Emptied once for each frame drawn. Nothing is emptied when the stack has no state.
  renderer->mMeshRenderers.clear();
  renderer->mLights.clear();
}

void GSM::RemoveState(BaseState* state)
{
  if (!state)
    return;
  // Shut down while still on the stack: components released by objects outside
  // any level are queued on the top state, which is then this one.
  state->Shutdown();
  // Shutdown runs once, but every occurrence of the pointer is removed.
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
  // A top state that also sits at the bottom yields null; otherwise the result is the entry just
  // below the top's first occurrence.
  if (!top || mStates.front() == top)
    return nullptr;
  auto it = std::find(mStates.begin(), mStates.end(), top);
  return *(it - 1);
}
