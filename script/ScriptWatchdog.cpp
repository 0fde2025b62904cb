#include "script/ScriptWatchdog.h"

#include <algorithm>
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
  sScriptNs.store(0, std::memory_order_relaxed);
  // A call running as the window closes (a script's Exit) keeps the limit of
  // a call; the calls after it count.
  sCallStartNs.store(kNoCall, std::memory_order_relaxed);
  sClosing.store(true, std::memory_order_release);
}

void ScriptWatchdog::CancelClosing()
{
  sClosing.store(false, std::memory_order_release);
  sCloseTimeSpent.store(false, std::memory_order_relaxed);
  sSkipped.store(0, std::memory_order_relaxed);
  sScriptNs.store(0, std::memory_order_relaxed);
  sCallStartNs.store(kNoCall, std::memory_order_relaxed);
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
  const std::int64_t start = sCallStartNs.exchange(kNoCall, std::memory_order_acq_rel);
  if (start != kNoCall)
    sScriptNs.fetch_add(NowNs() - start, std::memory_order_release);
}

int ScriptWatchdog::RunAfterClose(asIScriptContext* context)
{
  if (sCloseTimeSpent.load(std::memory_order_relaxed))
    return SkipAfterClose();
  const bool outermost = !sRunning.load(std::memory_order_relaxed);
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
  asIScriptContext* const outer = sRunning.load(std::memory_order_relaxed);
  sLibraryCalls.push_back({context, outer});
  if (!outer)
  {
    sCall.store(sCall.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (closing)
      StartScriptTime();
  }
  sRunning.store(context, std::memory_order_release);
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
    sRunning.store(outer, std::memory_order_release);
    if (!outer && sClosing.load(std::memory_order_relaxed))
      StopScriptTime();
    break;
  }
  context->ClearLineCallback();
}

bool ScriptWatchdog::IsLibraryContext(asIScriptContext* context)
{
  for (const LibraryCall& call : sLibraryCalls)
    if (call.context == context)
      return true;
  return false;
}

void ScriptWatchdog::AskToStop(asIScriptContext* running, std::uint64_t call)
{
  sStopped.store(call, std::memory_order_release);
  sAsked.store(running, std::memory_order_release);
  // The library documents the line callback as settable while the context
  // runs; it runs on the main thread at the context's next line.
  running->SetLineCallback(asFUNCTION(StopAtLine), nullptr, asCALL_CDECL);
}

void ScriptWatchdog::StopAtLine(asIScriptContext* context, void*)
{
  context->ClearLineCallback();
  const std::uint64_t stopped = sStopped.load(std::memory_order_acquire);
  const bool closeSpent = sCloseTimeSpent.load(std::memory_order_relaxed);
  if (!closeSpent && (stopped != sCall.load(std::memory_order_relaxed) || context != sRunning.load()))
    return;  // aimed at a call that has ended
  sStopSeen.store(stopped, std::memory_order_release);
  // Code the library runs (on a context of its own, or nested on a call's
  // context) is resumed by the library when suspended: it is aborted here.
  if (IsLibraryContext(context) || context->IsNested())
  {
    ReportLibraryStop(context);
    context->Abort();
  }
  else
    context->Suspend();
}

std::string ScriptWatchdog::LimitText()
{
  const auto limitMs = Limit().count();
  return limitMs % 1000 == 0 ? std::to_string(limitMs / 1000) + " s" : std::to_string(limitMs) + " ms";
}

void ScriptWatchdog::ReportLibraryStop(asIScriptContext* context)
{
  const char* section = nullptr;
  const int at = context->GetLineNumber(0, nullptr, &section);
  const ScriptObjectsPool::SourceLine where = ScriptObjectsPool::GetInstance()->Locate(section, at);
  asIScriptFunction* function = context->GetFunction(0);
  const std::string why = CloseTimeSpent()
                              ? " ran past the " + LimitText() + " scripts get after the game's close and was stopped"
                              : " ran longer than " + LimitText() + " and was stopped";
  Log(3, "ERROR - " + std::string(function ? function->GetDeclaration(true, false) : "a script function") + " in " +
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
  std::uint64_t watched = 0;
  Clock::time_point since{};
  for (;;)
  {
    const std::chrono::milliseconds interval = LookInterval(Limit());
    std::this_thread::sleep_for(interval);
    asIScriptContext* const running = sRunning.load(std::memory_order_acquire);
    // After the close every call shares one limit of script time, less a
    // look, so the last stop comes within the limit. Once it is used up,
    // whatever runs stops.
    if (sClosing.load(std::memory_order_acquire) && !sCloseTimeSpent.load(std::memory_order_relaxed))
    {
      std::int64_t spent = sScriptNs.load(std::memory_order_acquire);
      const std::int64_t start = sCallStartNs.load(std::memory_order_acquire);
      if (start != kNoCall)
        spent += NowNs() - start;
      if (std::chrono::nanoseconds(spent) >= Limit() - interval)
        sCloseTimeSpent.store(true, std::memory_order_relaxed);
    }
    sLooks.fetch_add(1, std::memory_order_release);
    if (running && sCloseTimeSpent.load(std::memory_order_relaxed))
    {
      AskToStop(running, sCall.load(std::memory_order_relaxed));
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
    // An ask the context has not taken up yet (its callback may have been
    // cleared by the main thread as it was set): asked again.
    if (sStopped.load(std::memory_order_relaxed) == call && sStopSeen.load(std::memory_order_acquire) != call &&
        sAsked.load(std::memory_order_relaxed) == running)
    {
      AskToStop(running, call);
      continue;
    }
    if (now - since < Limit())
      continue;
    // Still the same outermost call: stop the innermost context. A stopped
    // inner call returns to an outer one, which then has a whole limit of its
    // own (it may loop as well, or only need a moment to finish: how soon the
    // next look comes must not decide that). The context may have finished
    // just now; then the ask reaches a later call, which drops it.
    AskToStop(running, call);
    since = now;
  }
}
