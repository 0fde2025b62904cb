// Closing the game while its scripts loop for ever: all the script time left
// after the close is one watchdog limit, not one limit per call, so the game
// ends within one limit of its close. Scripts that return are run as before.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "WatchdogLevelTest.h"

namespace
{
class ScriptCloseTest : public WatchdogLevelTest
{};

TEST_F(ScriptCloseTest, SixLoopingScriptsShareOneLimitAfterTheClose)
{
  // Each logs as it begins a call, then loops; OnEnd loops as well.
  for (int i = 0; i < 6; ++i)
  {
    const std::string name = "CloseLooper" + std::to_string(i);
    WriteScript(name + ".as",
                "void OnStart() { }\n"
                "void OnUpdate() { Log('update " +
                    name +
                    "'); while (true) { WatchdogTick(); } }\n"
                    "void OnEnd() { Log('end " +
                    name + "'); while (true) { WatchdogTick(); } }\n");
    MakeWithScript(state, name, name);
  }
  ScriptWatchdog::BeginClosing();
  // The frame of the close and the frame that ends the loop, then the
  // levels end.
  state->Update();
  state->Update();
  ClearStack();
  EXPECT_EQ(CountLogLines("update CloseLooper") + CountLogLines("end CloseLooper"), 1)
      << ::testing::PrintToString(Messages());
  EXPECT_EQ(CountLogLines("ran past the 200 ms scripts get after the game's close and was stopped at line 2"), 1);
  EXPECT_EQ(CountLogLines("ran longer than"), 0);
  EXPECT_EQ(CountLogLines("ERROR - the game is closing and its scripts have used the 200 ms they get after the "
                          "close: the script calls left are skipped"),
            1);
  EXPECT_GE(ScriptWatchdog::CallsSkippedAfterClose(), 11u);
}

TEST_F(ScriptCloseTest, ScriptsThatReturnRunAsBeforeAfterTheClose)
{
  WriteScript("CloseReturner.as",
              "int frames;\nvoid OnStart() { }\nvoid OnUpdate() { Log('frame ' + ++frames); }\n"
              "void OnEnd() { Log('ended'); }\n");
  MakeWithScript(state, "Returner", "CloseReturner");
  state->Update();
  ScriptWatchdog::BeginClosing();
  state->Update();
  state->Update();
  ClearStack();
  EXPECT_EQ(CountLogLines("frame 3"), 1);
  EXPECT_EQ(CountLogLines("ended"), 1);
  EXPECT_EQ(ScriptWatchdog::CallsSkippedAfterClose(), 0u);
}
}  // namespace
