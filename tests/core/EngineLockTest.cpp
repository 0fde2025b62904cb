/*
 * Tests for EngineLock, a table of reentrant locks chosen by a signed char id. OtherThreadCanTake
 * asks from a fresh thread whether a lock is free. The tests check that a lock can be entered
 * again on the same thread and must be left as often as it was entered. They also check that ids 0
 * to 3 are independent, that ScopedEngineLock releases its lock at the end of its scope, and that
 * ids outside the table are refused.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/EngineLock.h"

namespace
{
// What another thread sees when it tries the lock without waiting.
bool OtherThreadCanTake(signed char id)
{
  bool taken = false;
  std::thread([&] {
    // A lock taken by the probe is left at once, so probing never leaves a lock held.
    taken = EngineLock::TryEnter(id);
    if (taken)
      EngineLock::Leave(id);
  }).join();
  return taken;
}

TEST(EngineLock, ReentrantOnOneThreadAndLeftAsOftenAsEntered)
{
  EngineLock::Initialize();
  for (signed char id = 0; id < 4; ++id)
  {
    SCOPED_TRACE(static_cast<int>(id));
    EngineLock::Enter(id);
    EngineLock::Enter(id);  // must not block
    // TryEnter by the owning thread succeeds and counts as a third entry, so three Leave calls
    // follow before another thread can take the lock.
    EXPECT_TRUE(EngineLock::TryEnter(id));
    EXPECT_FALSE(OtherThreadCanTake(id));
    EngineLock::Leave(id);
    EngineLock::Leave(id);
    EXPECT_FALSE(OtherThreadCanTake(id));
    EngineLock::Leave(id);
    EXPECT_TRUE(OtherThreadCanTake(id));
  }
}

TEST(EngineLock, LocksAreIndependentAndScoped)
{
  {
    ScopedEngineLock hold(2);
    EXPECT_FALSE(OtherThreadCanTake(2));
    EXPECT_TRUE(OtherThreadCanTake(0));
    EXPECT_TRUE(OtherThreadCanTake(3));
    {
      ScopedEngineLock again(2);
      EXPECT_FALSE(OtherThreadCanTake(2));
    }
    EXPECT_FALSE(OtherThreadCanTake(2));
  }
  EXPECT_TRUE(OtherThreadCanTake(2));
}

TEST(EngineLock, AnIdOutsideTheTableIsRefused)
{
  EXPECT_FALSE(EngineLock::TryEnter(4));
  EXPECT_FALSE(EngineLock::TryEnter(-1));
  EngineLock::Enter(7);  // logged, nothing entered
  EngineLock::Leave(7);
}
}  // namespace
