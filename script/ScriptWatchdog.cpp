#include "script/ScriptWatchdog.h"

#include <algorithm>
#include <thread>

#include "core/Log.h"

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

void ScriptWatchdog::BeginClosing()
{
  if (sClosing.load(std::memory_order_relaxed))
    return;
  sClosedAtNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(sNow.load()().time_since_epoch()).count(),
                    std::memory_order_relaxed);
  sClosing.store(true, std::memory_order_release);
}

void ScriptWatchdog::CancelClosing()
{
  sClosing.store(false, std::memory_order_release);
  sCloseTimeSpent.store(false, std::memory_order_relaxed);
  sSkipped.store(0, std::memory_order_relaxed);
}

int ScriptWatchdog::SkipAfterClose()
{
  if (sSkipped.fetch_add(1, std::memory_order_relaxed) == 0)
  {
    const auto limitMs = Limit().count();
    const std::string limit =
        limitMs % 1000 == 0 ? std::to_string(limitMs / 1000) + " s" : std::to_string(limitMs) + " ms";
    Log(3, "ERROR - the game is closing and its scripts have used the " + limit +
               " they get after the close: the script calls left are skipped");
  }
  return asEXECUTION_ABORTED;
}

void ScriptWatchdog::Watch()
{
  std::uint64_t watched = 0;
  Clock::time_point since{};
  for (;;)
  {
    const std::chrono::milliseconds interval = LookInterval(Limit());
    std::this_thread::sleep_for(interval);
    asIScriptContext* const running = sRunning.load(std::memory_order_acquire);
    // After the close every call shares one limit, less a look, so the last
    // stop comes within the limit. Once it is used up, whatever runs stops.
    if (sClosing.load(std::memory_order_acquire) && !sCloseTimeSpent.load(std::memory_order_relaxed))
    {
      const Clock::time_point closedAt{std::chrono::duration_cast<Clock::duration>(
          std::chrono::nanoseconds(sClosedAtNs.load(std::memory_order_relaxed)))};
      if (sNow.load(std::memory_order_relaxed)() - closedAt >= Limit() - interval)
        sCloseTimeSpent.store(true, std::memory_order_relaxed);
    }
    if (running && sCloseTimeSpent.load(std::memory_order_relaxed))
    {
      sStopped.store(sCall.load(std::memory_order_relaxed), std::memory_order_release);
      running->Suspend();
      continue;
    }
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
