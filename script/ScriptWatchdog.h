#pragma once
// Stops script calls that never end (a `while (true) {}` in OnUpdate).
//
// Every script context runs through ScriptWatchdog::Run on the main thread,
// which only notes which call is running: a few plain stores, no clock. A
// thread of the watchdog's own looks at the outermost call now and then;
// when the same call has been running for longer than the limit, it asks the
// innermost running context to suspend at its next line cue. Run then hands
// the suspended call back to its caller, which reports the script, function
// and line and aborts it; the frame goes on. A suspend that reaches a call it
// was not meant for (the call it was aimed at ended meanwhile) is resumed at
// once.
//
// Once the game window is closed, the scripts together get one limit of time
// for everything left (the rest of the frame, the frame that ends the loop,
// every level's OnEnd): when it is used up, the call running is stopped and
// every later call is skipped, so a game whose scripts loop ends within one
// limit of its close instead of one limit per call.

#include <atomic>
#include <chrono>
#include <cstdint>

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
    if (sCloseTimeSpent.load(std::memory_order_relaxed)) [[unlikely]]
      return SkipAfterClose();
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

private:
  // Puts back the call this one was nested in (none for an outermost call).
  struct RunningRestore
  {
    AngelScript::asIScriptContext* outer;
    ~RunningRestore() { sRunning.store(outer, std::memory_order_release); }
  };

  static int ResumeUnlessStopped(AngelScript::asIScriptContext* context);
  static int SkipAfterClose();
  static void Watch();

  // Written by the main thread, read by the watching thread.
  static inline std::atomic<AngelScript::asIScriptContext*> sRunning{nullptr};  // innermost call, or none
  static inline std::atomic<std::uint64_t> sCall{0};                            // serial of the outermost call
  // Written by the watching thread: the outermost call it stopped.
  static inline std::atomic<std::uint64_t> sStopped{0};
  static inline std::atomic<std::int64_t> sLimitMs{kDefaultLimit.count()};
  static inline std::atomic<bool> sStarted{false};
  static inline std::atomic<NowFn> sNow{&Clock::now};
  // The close, on the watchdog's clock, once the window is closed.
  static inline std::atomic<bool> sClosing{false};
  static inline std::atomic<std::int64_t> sClosedAtNs{0};
  static inline std::atomic<bool> sCloseTimeSpent{false};
  static inline std::atomic<std::uint64_t> sSkipped{0};
};
