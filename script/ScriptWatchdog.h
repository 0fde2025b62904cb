#pragma once
// Stops script calls that never end (a `while (true) {}` in OnUpdate).
//
// Every script context runs through ScriptWatchdog::Run on the main thread,
// which only notes which call is running: a few plain stores, no clock. Code
// the script library runs in a context of its own (a global variable's
// initialiser, a destructor, the garbage collector's work) is noted the same
// way through BeginLibraryCall / EndLibraryCall, which the engine's context
// callbacks call. A thread of the watchdog's own looks at the outermost call
// now and then; when the same call has been running for longer than the
// limit, it asks the innermost running context to stop at its next line (a
// line callback, run on the main thread, does the stopping). A call Run
// started is suspended there and handed back to its caller, which reports
// the script, function and line and aborts it; code the library runs (which
// would resume a suspended call) is reported and aborted on the spot. The
// frame goes on. An ask that reaches a call it was not meant for (the call
// it was aimed at ended meanwhile) is dropped.
//
// Once the game window is closed, the scripts together get one limit of time
// for everything left (the rest of the frame, the frame that ends the loop,
// every level's OnEnd): only the time scripts run counts, not saving the
// settings or tearing down the levels. When it is used up, the call running
// is stopped and every later call is skipped, so a game whose scripts loop
// ends within one limit of script time instead of one limit per call.

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <angelscript.h>

class ScriptWatchdog
{
public:
  // How long one call may run before it is stopped.
  static constexpr std::chrono::milliseconds kDefaultLimit{5000};

  // Starts the watching thread (once; later calls do nothing). Calls run
  // before it are not watched.
  static void Start();
  // Changes the limit (tests use a short one).
  static void SetLimit(std::chrono::milliseconds limit);
  static std::chrono::milliseconds Limit();
  // The limit as messages give it ("5 s", "200 ms").
  static std::string LimitText();

  // The clock the watching thread measures calls by. Tests install one they
  // drive, so a stop never depends on how fast the machine runs; null puts
  // the steady clock back.
  using Clock = std::chrono::steady_clock;
  using NowFn = Clock::time_point (*)();
  static void SetClock(NowFn now);

  // The game window was closed: from now on all script calls share one
  // limit. Later calls do nothing.
  static void BeginClosing();
  // Back to before the close (tests that close more than once).
  static void CancelClosing();
  // True once the time scripts get after the close is used up.
  static bool CloseTimeSpent() { return sCloseTimeSpent.load(std::memory_order_relaxed); }
  // Calls skipped because the time after the close was used up.
  static std::uint64_t CallsSkippedAfterClose() { return sSkipped.load(std::memory_order_relaxed); }

  // Executes a prepared (or suspended) context, as asIScriptContext::Execute.
  // asEXECUTION_SUSPENDED comes back only for a call that ran longer than the
  // limit, or past the time scripts get after the close: the caller reports
  // it and aborts the context. A call made after that time is not run:
  // asEXECUTION_ABORTED, the context left as prepared.
  static int Run(AngelScript::asIScriptContext* context)
  {
    if (sClosing.load(std::memory_order_relaxed)) [[unlikely]]
      return RunAfterClose(context);
    return RunWatched(context);
  }

  // A context the script library asked for to run code of its own (a
  // global's initialiser, a destructor): watched like a call of Run from
  // here until EndLibraryCall. False when the time after the close is used
  // up: the caller hands the library no context, which skips that code.
  static bool BeginLibraryCall(AngelScript::asIScriptContext* context);
  static void EndLibraryCall(AngelScript::asIScriptContext* context);

  // True while the context runs code the library asked for it.
  static bool IsLibraryContext(AngelScript::asIScriptContext* context);

  // Times the watching thread has looked (tests wait on it instead of a clock).
  static std::uint64_t Looks() { return sLooks.load(std::memory_order_acquire); }

private:
  static int RunWatched(AngelScript::asIScriptContext* context)
  {
    AngelScript::asIScriptContext* const outer = sRunning.load(std::memory_order_relaxed);
    if (!outer)
      sCall.store(sCall.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    sRunning.store(context, std::memory_order_release);
    const RunningRestore restore{outer};
    int result = context->Execute();
    if (result == AngelScript::asEXECUTION_SUSPENDED) [[unlikely]]
      result = ResumeUnlessStopped(context);
    return result;
  }

  // Puts back the call this one was nested in (none for an outermost call).
  struct RunningRestore
  {
    AngelScript::asIScriptContext* outer;
    ~RunningRestore() { sRunning.store(outer, std::memory_order_release); }
  };

  static int ResumeUnlessStopped(AngelScript::asIScriptContext* context);
  static int RunAfterClose(AngelScript::asIScriptContext* context);
  static int SkipAfterClose();
  // Script time after the close: an outermost call begins or ends.
  static void StartScriptTime();
  static void StopScriptTime();
  static std::int64_t NowNs();
  static void Watch();
  // Asks the context to stop at its next line (watching thread).
  static void AskToStop(AngelScript::asIScriptContext* running, std::uint64_t call);
  // The line callback an ask installs (main thread).
  static void StopAtLine(AngelScript::asIScriptContext* context, void*);
  static void ReportLibraryStop(AngelScript::asIScriptContext* context);

  // Written by the main thread, read by the watching thread.
  static inline std::atomic<AngelScript::asIScriptContext*> sRunning{nullptr};  // innermost call, or none
  static inline std::atomic<std::uint64_t> sCall{0};                            // serial of the outermost call
  // Written by the watching thread: the outermost call it asked to stop, and
  // the context asked; by the main thread: the last ask that arrived.
  static inline std::atomic<std::uint64_t> sStopped{0};
  static inline std::atomic<AngelScript::asIScriptContext*> sAsked{nullptr};
  static inline std::atomic<std::uint64_t> sStopSeen{0};
  static inline std::atomic<std::uint64_t> sLooks{0};
  // Main thread only: library contexts running, each with the call it is
  // nested in (innermost last).
  struct LibraryCall
  {
    AngelScript::asIScriptContext* context;
    AngelScript::asIScriptContext* outer;
  };
  static inline std::vector<LibraryCall> sLibraryCalls;
  static inline std::atomic<std::int64_t> sLimitMs{kDefaultLimit.count()};
  static inline std::atomic<bool> sStarted{false};
  static inline std::atomic<NowFn> sNow{&Clock::now};
  // Once the window is closed: the script time spent since (outermost calls
  // that ended) and the start of the outermost call running (kNoCall: none),
  // on the watchdog's clock.
  static constexpr std::int64_t kNoCall = INT64_MIN;
  static inline std::atomic<bool> sClosing{false};
  static inline std::atomic<std::int64_t> sScriptNs{0};
  static inline std::atomic<std::int64_t> sCallStartNs{kNoCall};
  static inline std::atomic<bool> sCloseTimeSpent{false};
  static inline std::atomic<std::uint64_t> sSkipped{0};
};
