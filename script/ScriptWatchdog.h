#pragma once
// Stops script calls that never end (a `while (true) {}` in OnUpdate).
//
// Every script context runs through ScriptWatchdog::Run on the main thread,
// which only notes which call is running: a few plain stores, no clock. Code
// the script library runs in a context of its own (a global variable's
// initialiser, a destructor, the garbage collector's work) is noted the same
// way through BeginLibraryCall / EndLibraryCall, which the engine's context
// callbacks call. Each outermost call gets a serial number.
//
// A thread of the watchdog's own looks at the outermost call now and then;
// when the same call has been running for longer than the limit, it posts
// that call's number, and that is all it writes: it never touches a context,
// which the main thread may be running. Every context the engine makes
// carries the watchdog's line callback (WatchContext), which the library runs
// on the main thread at each line and each script function entered: two
// loads and a compare. When the posted number is the call running, the
// callback reports the function and line once and aborts the context; from
// then on every further line of that call is aborted too, unreported, and a
// part of it that ends hands the abort on to the code it is nested in. That
// ends whatever the library goes on running for the call (the rest of a
// sort's comparisons, the destructors of many objects, a find), the script
// calls nested in it and the rest of the call itself, so a call that loops
// ends within one limit with one line. The next call gets a whole limit.
// Scripts are built without a cue on every line: the callback runs at every
// turn of a loop and every function entered, which every endless run passes.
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
  // before it are not watched. BRIVEL_SCRIPT_LIMIT_MS in the environment,
  // when it holds a positive number, is the limit from then on.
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

  // Puts the watchdog's line callback on a context, for good: the engine
  // makes every context it runs scripts on this way. A context without it
  // cannot be stopped.
  static void WatchContext(AngelScript::asIScriptContext* context);

  // Executes a prepared context, as asIScriptContext::Execute. A call the
  // watchdog stopped (it ran longer than the limit, or past the time scripts
  // get after the close) comes back asEXECUTION_ABORTED, already reported,
  // and so does whatever the call runs after the stop. A call made after the
  // close's time is not run: asEXECUTION_ABORTED, the context left as
  // prepared.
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
  // True once the call running has been stopped: what it still runs (an
  // exception raised as the library unwinds it) is part of that stop.
  static bool CallStopped() { return sRunning && sTaken == sSerial; }

  // Times the watching thread has looked (tests wait on it instead of a clock).
  static std::uint64_t Looks() { return sLooks.load(std::memory_order_acquire); }

private:
  static int RunWatched(AngelScript::asIScriptContext* context)
  {
    AngelScript::asIScriptContext* const outer = sRunning;
    if (!outer)
      BeginCall();
    sRunning = context;
    const RunningRestore restore{outer};
    const int result = context->Execute();
    if (CallStopped()) [[unlikely]]
      return EndStoppedPart(context, outer);
    return result;
  }
  // A part of a stopped call came back (aborted, or with an exception of
  // native code the stop cut short): the code it is nested in ends as soon
  // as it has control again.
  static int EndStoppedPart(AngelScript::asIScriptContext* context, AngelScript::asIScriptContext* outer);

  // Puts back the call this one was nested in (none for an outermost call).
  struct RunningRestore
  {
    AngelScript::asIScriptContext* outer;
    ~RunningRestore()
    {
      sRunning = outer;
      if (!outer)
        EndCall();
    }
  };

  // An outermost call begins or ends: its number, for the watching thread.
  static void BeginCall() { sCall.store(++sSerial, std::memory_order_release); }
  static void EndCall() { sCall.store(kNoCall, std::memory_order_release); }

  static void LimitFromEnvironment();
  static int RunAfterClose(AngelScript::asIScriptContext* context);
  static int SkipAfterClose();
  // Script time after the close: an outermost call begins or ends.
  static void StartScriptTime();
  static void StopScriptTime();
  static std::int64_t NowNs();
  static void Watch();
  // The line callback every context carries (main thread).
  static void OnLine(AngelScript::asIScriptContext* context, void*);
  static void StopAtLine(AngelScript::asIScriptContext* context);
  static void ReportStop(AngelScript::asIScriptContext* context);

  static constexpr std::uint64_t kNoCall = UINT64_MAX;
  // Written by the main thread, read by the watching thread and the line
  // callback: the number of the outermost call running, or kNoCall.
  static inline std::atomic<std::uint64_t> sCall{kNoCall};
  // Written by the watching thread only: the call it asks to stop (0: none).
  static inline std::atomic<std::uint64_t> sStopCall{0};
  static inline std::atomic<std::uint64_t> sLooks{0};
  // Main thread only: the innermost context running, the last outermost
  // call's number, the last call stopped, and the library contexts running,
  // each with the call it is nested in (innermost last).
  static inline AngelScript::asIScriptContext* sRunning = nullptr;
  static inline std::uint64_t sSerial = 0;
  static inline std::uint64_t sTaken = 0;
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
  // that ended) and the start of the outermost call running (kNotTiming:
  // none), on the watchdog's clock.
  static constexpr std::int64_t kNotTiming = INT64_MIN;
  static inline std::atomic<bool> sClosing{false};
  static inline std::atomic<std::int64_t> sScriptNs{0};
  static inline std::atomic<std::int64_t> sCallStartNs{kNotTiming};
  static inline std::atomic<bool> sCloseTimeSpent{false};
  static inline std::atomic<std::uint64_t> sSkipped{0};
};
