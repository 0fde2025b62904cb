#pragma once
// The watchdog's clock in script tests: it stands still unless the test moves
// it or a script's loop calls a tick function, which moves it a millisecond a
// pass. A call is thus stopped for the work it does, never because the
// machine is slow.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include "ScriptTestSupport.h"
#include "script/ScriptWatchdog.h"

class DrivenClock
{
public:
  static void Advance(std::int64_t ms) { Ms().fetch_add(ms); }
  // Registers `void <tickName>()` with the script engine (once a name, for the
  // process) and puts this clock on the watchdog.
  static void Install(const std::string& tickName)
  {
    static std::set<std::string> registered;
    if (registered.insert(tickName).second)
      ScriptManager::GetInstance()->mEngine->RegisterGlobalFunction(("void " + tickName + "()").c_str(),
                                                                    asFUNCTION(Tick), asCALL_CDECL);
    ScriptWatchdog::SetClock(&Now);
  }

private:
  static std::atomic<std::int64_t>& Ms()
  {
    static std::atomic<std::int64_t> ms{0};
    return ms;
  }
  static void Tick() { Advance(1); }
  static ScriptWatchdog::Clock::time_point Now()
  {
    return ScriptWatchdog::Clock::time_point(std::chrono::milliseconds(Ms().load()));
  }
};
