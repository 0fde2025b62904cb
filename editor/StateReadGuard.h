#pragma once
// Engine lock 2 (a map load holds it for its whole run) tried without waiting
// and, when had, held for the guard's lifetime: a read of the state stack made
// while it is held cannot overlap a load that starts on another thread, which
// waits for the read to end. When another thread holds the lock the guard is
// not held and nothing may be read. The lock is re-entrant, so guards nest and
// the loading thread itself always gets it. Main thread only, as the editor's
// references are.

class StateReadGuard
{
public:
  StateReadGuard();
  ~StateReadGuard();
  StateReadGuard(const StateReadGuard&) = delete;
  StateReadGuard& operator=(const StateReadGuard&) = delete;

  // False while a map load runs on another thread: read nothing.
  bool Held() const { return mHeld; }

private:
  bool mHeld;
};
