#include "script/ScriptWatchdog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/Log.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjectsPool.h"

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

// BRIVEL_SCRIPT_LIMIT_MS=N: the limit of a call in milliseconds, for runs that
// do far more in one call than a game would (the engine's own tests fill its
// bounds in whole games this way, on machines of any speed or load).
// At most a day: the watching thread adds the limit to the clock's time in
// nanoseconds, which a limit of millions of years would carry past its range.
void ScriptWatchdog::LimitFromEnvironment()
{
  constexpr long long kMaxMs = 24LL * 60 * 60 * 1000;
  const char* text = std::getenv("BRIVEL_SCRIPT_LIMIT_MS");
  if (!text)
    return;
  char* end = nullptr;
  errno = 0;
  const long long ms = std::strtoll(text, &end, 10);
  if (end != text && *end == '\0' && errno == 0 && ms > 0 && ms <= kMaxMs)
    SetLimit(std::chrono::milliseconds(ms));
  else
    Log(2, std::string("BRIVEL_SCRIPT_LIMIT_MS=") + text + " is not a number of milliseconds from 1 to " +
               std::to_string(kMaxMs) + ": a script call may run " + LimitText());
}

void ScriptWatchdog::Start()
{
  if (sStarted.exchange(true))
    return;
  LimitFromEnvironment();
  // Detached: it only reads and writes the atomics above.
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

std::string ScriptWatchdog::LimitText()
{
  const auto limitMs = Limit().count();
  return limitMs % 1000 == 0 ? std::to_string(limitMs / 1000) + " s" : std::to_string(limitMs) + " ms";
}

void ScriptWatchdog::SetClock(NowFn now) { sNow.store(now ? now : &Clock::now, std::memory_order_relaxed); }

void ScriptWatchdog::WatchContext(asIScriptContext* context)
{
  context->SetLineCallback(asFUNCTION(OnLine), nullptr, asCALL_CDECL);
}

void ScriptWatchdog::BeginClosing()
{
  if (sClosing.load(std::memory_order_relaxed))
    return;
  sScriptNs.store(0, std::memory_order_relaxed);
  // A call running as the window closes (a script's Exit) keeps the limit of
  // a call; the calls after it count.
  sCallStartNs.store(kNotTiming, std::memory_order_relaxed);
  sClosing.store(true, std::memory_order_release);
}

void ScriptWatchdog::CancelClosing()
{
  sClosing.store(false, std::memory_order_release);
  sCloseTimeSpent.store(false, std::memory_order_relaxed);
  sSkipped.store(0, std::memory_order_relaxed);
  sScriptNs.store(0, std::memory_order_relaxed);
  sCallStartNs.store(kNotTiming, std::memory_order_relaxed);
}

std::int64_t ScriptWatchdog::NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sNow.load(std::memory_order_relaxed)().time_since_epoch())
      .count();
}

void ScriptWatchdog::StartScriptTime() { sCallStartNs.store(NowNs(), std::memory_order_release); }

void ScriptWatchdog::StopScriptTime()
{
  // The start is taken away before the time is added: a look in between
  // counts the call short for a moment, never twice.
  const std::int64_t start = sCallStartNs.exchange(kNotTiming, std::memory_order_acq_rel);
  if (start != kNotTiming)
    sScriptNs.fetch_add(NowNs() - start, std::memory_order_release);
}

int ScriptWatchdog::RunAfterClose(asIScriptContext* context)
{
  if (sCloseTimeSpent.load(std::memory_order_relaxed))
    return SkipAfterClose();
  const bool outermost = !sRunning;
  if (outermost)
    StartScriptTime();
  const int result = RunWatched(context);
  if (outermost)
    StopScriptTime();
  return result;
}

bool ScriptWatchdog::BeginLibraryCall(asIScriptContext* context)
{
  const bool closing = sClosing.load(std::memory_order_relaxed);
  if (closing && sCloseTimeSpent.load(std::memory_order_relaxed))
  {
    SkipAfterClose();
    return false;
  }
  asIScriptContext* const outer = sRunning;
  sLibraryCalls.push_back({context, outer});
  if (!outer)
  {
    BeginCall();
    if (closing)
      StartScriptTime();
  }
  sRunning = context;
  return true;
}

void ScriptWatchdog::EndLibraryCall(asIScriptContext* context)
{
  // The library hands contexts back in the order it asked for them.
  for (auto call = sLibraryCalls.rbegin(); call != sLibraryCalls.rend(); ++call)
  {
    if (call->context != context)
      continue;
    asIScriptContext* const outer = call->outer;
    sLibraryCalls.erase(std::next(call).base());
    sRunning = outer;
    if (outer && CallStopped())
      EndStoppedPart(context, outer);
    if (!outer)
    {
      if (sClosing.load(std::memory_order_relaxed))
        StopScriptTime();
      EndCall();
    }
    break;
  }
}

bool ScriptWatchdog::IsLibraryContext(asIScriptContext* context)
{
  for (const LibraryCall& call : sLibraryCalls)
    if (call.context == context)
      return true;
  return false;
}

int ScriptWatchdog::EndStoppedPart(asIScriptContext* context, asIScriptContext* outer)
{
  // The outer context waits in the native call that ran this one (the same
  // context, nested, is ended by its caller).
  if (outer && outer != context)
    outer->Abort();
  return asEXECUTION_ABORTED;
}

void ScriptWatchdog::OnLine(asIScriptContext* context, void*)
{
  // No call running is kNoCall, which the watching thread never asks for.
  if (sStopCall.load(std::memory_order_relaxed) == sCall.load(std::memory_order_relaxed)) [[unlikely]]
    StopAtLine(context);
}

void ScriptWatchdog::StopAtLine(asIScriptContext* context)
{
  // The library calls the callback once more as Execute returns.
  if (context->GetState() != asEXECUTION_ACTIVE)
    return;
  // Pairs with the watching thread's store: the close's verdict before it is seen.
  sStopCall.load(std::memory_order_acquire);
  if (sTaken != sSerial)
  {
    sTaken = sSerial;
    ReportStop(context);
  }
  // The library ends the context at once, and a nested call's caller hands
  // the abort on to the call around it.
  context->Abort();
}

void ScriptWatchdog::ReportStop(asIScriptContext* context)
{
  const char* section = nullptr;
  const int at = context->GetLineNumber(0, nullptr, &section);
  const ScriptObjectsPool::SourceLine where = ScriptObjectsPool::GetInstance()->Locate(section, at);
  asIScriptFunction* function = context->GetFunction(0);
  const std::string why = CloseTimeSpent()
                              ? " ran past the " + LimitText() + " scripts get after the game's close and was stopped"
                              : " ran longer than " + LimitText() + " and was stopped";
  Log(3, "ERROR - " + ScriptManager::DisplayFunctionName(function) + " in " +
             ScriptManager::DisplayFileName(where.file) + why + " at line " + std::to_string(where.line));
}

int ScriptWatchdog::SkipAfterClose()
{
  if (sSkipped.fetch_add(1, std::memory_order_relaxed) == 0)
    Log(3, "ERROR - the game is closing and its scripts have used the " + LimitText() +
               " they get after the close: the script calls left are skipped");
  return asEXECUTION_ABORTED;
}

void ScriptWatchdog::Watch()
{
  std::uint64_t watched = kNoCall;
  Clock::time_point since{};
  for (;;)
  {
    const std::chrono::milliseconds interval = LookInterval(Limit());
    std::this_thread::sleep_for(interval);
    const std::uint64_t call = sCall.load(std::memory_order_acquire);
    // After the close every call shares one limit of script time, less a
    // look, so the last stop comes within the limit. Once it is used up,
    // whatever runs stops.
    if (sClosing.load(std::memory_order_acquire) && !sCloseTimeSpent.load(std::memory_order_relaxed))
    {
      std::int64_t spent = sScriptNs.load(std::memory_order_acquire);
      const std::int64_t start = sCallStartNs.load(std::memory_order_acquire);
      if (start != kNotTiming)
        spent += NowNs() - start;
      if (std::chrono::nanoseconds(spent) >= Limit() - interval)
        sCloseTimeSpent.store(true, std::memory_order_relaxed);
    }
    sLooks.fetch_add(1, std::memory_order_release);
    if (call == kNoCall)
    {
      watched = kNoCall;
      continue;
    }
    if (sCloseTimeSpent.load(std::memory_order_relaxed))
    {
      sStopCall.store(call, std::memory_order_release);
      continue;
    }
    const Clock::time_point now = sNow.load(std::memory_order_relaxed)();
    if (call != watched)
    {
      watched = call;
      since = now;
      continue;
    }
    // The same outermost call for longer than the limit: stopped at its next
    // line, with whatever it is running. If it ended just now, the ask names
    // a call that is over, and no later call ever matches it.
    if (now - since >= Limit())
      sStopCall.store(call, std::memory_order_release);
  }
}
