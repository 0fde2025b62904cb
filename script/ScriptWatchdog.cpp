#include "script/ScriptWatchdog.h"

#include <algorithm>
#include <thread>

using namespace AngelScript;

namespace
{
// How often the watching thread looks: a tenth of the limit, within bounds,
// so a stop comes at most a tenth late and an idle game wakes it ten times a
// second.
std::chrono::milliseconds LookInterval(std::chrono::milliseconds limit)
{
  return std::clamp(limit / 10, std::chrono::milliseconds(2), std::chrono::milliseconds(100));
}
}  // namespace

void ScriptWatchdog::Start()
{
  if (sStarted.exchange(true))
    return;
  // Detached: it only reads and writes the atomics above and suspends
  // contexts, which live as long as the process.
  std::thread(&ScriptWatchdog::Watch).detach();
}

void ScriptWatchdog::SetLimit(std::chrono::milliseconds limit)
{
  sLimitMs.store(std::max<std::int64_t>(limit.count(), 1), std::memory_order_relaxed);
}

std::chrono::milliseconds ScriptWatchdog::Limit()
{
  return std::chrono::milliseconds(sLimitMs.load(std::memory_order_relaxed));
}

void ScriptWatchdog::SetClock(NowFn now) { sNow.store(now ? now : &Clock::now, std::memory_order_relaxed); }

int ScriptWatchdog::ResumeUnlessStopped(asIScriptContext* context)
{
  int result = asEXECUTION_SUSPENDED;
  // A suspend aimed at an earlier call that ended just before it arrived.
  while (result == asEXECUTION_SUSPENDED &&
         sStopped.load(std::memory_order_acquire) != sCall.load(std::memory_order_relaxed))
    result = context->Execute();
  return result;
}

void ScriptWatchdog::Watch()
{
  std::uint64_t watched = 0;
  Clock::time_point since{};
  for (;;)
  {
    std::this_thread::sleep_for(LookInterval(Limit()));
    asIScriptContext* const running = sRunning.load(std::memory_order_acquire);
    if (!running)
    {
      watched = 0;
      continue;
    }
    const std::uint64_t call = sCall.load(std::memory_order_relaxed);
    const Clock::time_point now = sNow.load(std::memory_order_relaxed)();
    if (call != watched)
    {
      watched = call;
      since = now;
      continue;
    }
    if (now - since < Limit())
      continue;
    // Still the same outermost call: stop the innermost context. A stopped
    // inner call returns to an outer one, which then has a whole limit of its
    // own (it may loop as well, or only need a moment to finish: how soon the
    // next look comes must not decide that). The context may have finished
    // just now; then the suspend reaches a later call, which resumes.
    sStopped.store(call, std::memory_order_release);
    running->Suspend();
    since = now;
  }
}
