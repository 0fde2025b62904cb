#pragma once

#include <vector>

#include "objects/ISingleton.h"

class BaseState;

// The stack of game states, bottom first; the top state is the active level.
class GSM : public ISingleton
{
public:
  static GSM* GetInstance();
  ~GSM() override;

  void PushState(BaseState* state);
  // The top state, or null when the stack is empty.
  BaseState* GetTopState() const { return mStates.empty() ? nullptr : mStates.back(); }
  // Draws the top state and presents the frame.
  void Draw();
  // Shuts the state down (deleting it) and removes every occurrence from the stack.
  void RemoveState(BaseState* state);
  // Removes every state, top first (at close: every script gets its OnEnd).
  void RemoveAllStates();
  BaseState* GetPreviousState();

  // Called after every push and removal, once the stack has its new top: a
  // viewer of the active state (the editor) lets go of what it showed of the
  // old one. Set by start-up; none by default.
  using StackChangedHook = void (*)();
  static void SetStackChangedHook(StackChangedHook hook);

  std::vector<BaseState*> mStates;

  GSM() = default;  // tests may own a stack of their own
};
