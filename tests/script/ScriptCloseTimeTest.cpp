// The time scripts get after the game's close counts only the time scripts
// run: what the engine does between the close and the scripts (saving the
// settings, tearing levels down) does not spend it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "WatchdogLevelTest.h"

namespace
{
class ScriptCloseTimeTest : public WatchdogLevelTest
{
protected:
  // Lets the watching thread look twice (whatever the machine's speed).
  static void LetTheWatchdogLook()
  {
    const std::uint64_t looks = ScriptWatchdog::Looks();
    while (ScriptWatchdog::Looks() < looks + 2)
      std::this_thread::yield();
  }
};

TEST_F(ScriptCloseTimeTest, ASlowSaveAfterTheCloseSpendsNoScriptTime)
{
  WriteScript("CloseSaver.as",
              "int frames;\nvoid OnStart() { }\nvoid OnUpdate() { Log('frame ' + ++frames); }\n"
              "void OnEnd() { Log('saved progress'); }\n");
  MakeWithScript(state, "Saver", "CloseSaver");
  state->Update();
  ScriptWatchdog::BeginClosing();
  // The settings take ten limits to save; no script runs meanwhile.
  DrivenClock::Advance(2000);
  LetTheWatchdogLook();
  EXPECT_FALSE(ScriptWatchdog::CloseTimeSpent());
  state->Update();
  ClearStack();
  EXPECT_EQ(CountLogLines("frame 2"), 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(CountLogLines("saved progress"), 1);
  EXPECT_EQ(ScriptWatchdog::CallsSkippedAfterClose(), 0u);
}

TEST_F(ScriptCloseTimeTest, ScriptTimeAfterTheCloseAddsUpAcrossCalls)
{
  // Each update runs 50 ms of the scripts' clock: the fourth after the close
  // uses up the 200 ms (less a look), however long the engine waits between them.
  WriteScript("CloseWorker.as",
              "int frames;\nvoid OnStart() { }\n"
              "void OnUpdate() { Log('work ' + ++frames); for (int i = 0; i < 50; ++i) WatchdogTick(); }\n"
              "void OnEnd() { }\n");
  MakeWithScript(state, "Worker", "CloseWorker");
  state->Update();
  ScriptWatchdog::BeginClosing();
  for (int frame = 0; frame < 3; ++frame)
  {
    DrivenClock::Advance(1000);  // the engine's own work between frames
    LetTheWatchdogLook();
    state->Update();
  }
  LetTheWatchdogLook();
  EXPECT_FALSE(ScriptWatchdog::CloseTimeSpent());  // 150 ms of script time
  EXPECT_EQ(CountLogLines("work 4"), 1) << ::testing::PrintToString(Messages());
  state->Update();
  LetTheWatchdogLook();
  EXPECT_TRUE(ScriptWatchdog::CloseTimeSpent());  // 200 ms
  state->Update();
  EXPECT_EQ(CountLogLines("work 6"), 0);
  EXPECT_EQ(ScriptWatchdog::CallsSkippedAfterClose(), 1u);
}
}  // namespace
