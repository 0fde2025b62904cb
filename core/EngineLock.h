#pragma once
// The four engine locks, addressed by a one-byte id (0 to 3). They are
// re-entrant: a thread may enter a lock it holds and must leave it as often.
//   0, 1: the frame loop (from the physics step to the end of frame timing)
//   2:    a map load
//   3:    the editor's hierarchy context menu

class EngineLock
{
public:
  static void Initialize();
  static void Enter(signed char id);
  static void Leave(signed char id);
  // Enters without waiting; false when another thread holds the lock.
  static bool TryEnter(signed char id);
};

// Enters one engine lock for its lifetime.
class ScopedEngineLock
{
public:
  explicit ScopedEngineLock(signed char id);
  ~ScopedEngineLock();
  ScopedEngineLock(const ScopedEngineLock&) = delete;
  ScopedEngineLock& operator=(const ScopedEngineLock&) = delete;

private:
  signed char mLockId;
};
