#pragma once
// A level whose scripts run under the watchdog with a short limit, on a clock
// the test drives: `WatchdogTick()` in a script's loop moves it a millisecond
// (DrivenClock.h). Everything the watchdog keeps (limit, the close) is put back
// after each test; the clock is the suite's own.
#include <chrono>

#include "DrivenClock.h"
#include "ScriptTestSupport.h"
#include "core/DeferredCallQueue.h"
#include "script/ScriptWatchdog.h"

class WatchdogLevelTest : public ScriptLevelTest
{
protected:
  static constexpr std::chrono::milliseconds kLimit{200};

  void SetUp() override
  {
    ScriptLevelTest::SetUp();
    DrivenClock::Install("WatchdogTick");
    ScriptWatchdog::SetLimit(kLimit);
    DeferredCallQueue::Clear();
  }
  void TearDown() override
  {
    // The levels end while a close is still on: their OnEnd share its time.
    ClearStack();
    DeferredCallQueue::Clear();
    ScriptWatchdog::CancelClosing();
    ScriptWatchdog::SetLimit(ScriptWatchdog::kDefaultLimit);
    ScriptLevelTest::TearDown();
  }
};
