#pragma once
// The watchdog's clock in script tests of a stop: the suite's standing clock
// (StandingClock.h), which a script's loop moves a millisecond a pass by
// calling a tick function, and the test by Advance. A call is thus stopped
// for the work it does, never because the machine is slow.
#include <cstdint>
#include <set>
#include <string>

#include "ScriptTestSupport.h"
#include "StandingClock.h"

class DrivenClock
{
public:
  static void Advance(std::int64_t ms) { StandingClock::Advance(ms); }
  // Registers `void <tickName>()` with the script engine (once a name, for the
  // process) and makes sure the watchdog measures by this clock.
  static void Install(const std::string& tickName)
  {
    static std::set<std::string> registered;
    if (registered.insert(tickName).second)
      ScriptManager::GetInstance()->mEngine->RegisterGlobalFunction(("void " + tickName + "()").c_str(),
                                                                    asFUNCTION(Tick), asCALL_CDECL);
    StandingClock::Install();
  }

private:
  static void Tick() { Advance(1); }
};
