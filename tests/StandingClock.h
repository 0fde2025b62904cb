#pragma once
// The script watchdog's clock in every test program that runs scripts
// (tests/TestHooks.cpp puts it on before the first test): it stands still
// unless a test moves it, so no script call is stopped because the machine is
// slow or busy. A test of a stop moves it (tests/script/DrivenClock.h); a test
// that changes the clock puts this one back when it ends.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "script/ScriptWatchdog.h"

class StandingClock
{
public:
  static void Install() { ScriptWatchdog::SetClock(&Now); }
  static void Advance(std::int64_t ms) { Ms().fetch_add(ms); }

private:
  static std::atomic<std::int64_t>& Ms()
  {
    static std::atomic<std::int64_t> ms{0};
    return ms;
  }
  static ScriptWatchdog::Clock::time_point Now()
  {
    return ScriptWatchdog::Clock::time_point(std::chrono::milliseconds(Ms().load()));
  }
};
