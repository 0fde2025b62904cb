// Script code the script library runs on its own, looping for ever, in a game
// run as the sample game runs (headless, closed after a number of frames): a
// global variable's initialiser in an include, and destructors, one reached
// in a frame and one at the close. Each run ends with 0, the game goes on
// after each stop, and one log line names each cause.
#include <gtest/gtest.h>

#include <string>

#include "HeadlessGame.h"

namespace
{
// Stops in a real game, by the game's own limit on the real clock.
class UnwatchedScriptsGameTest : public OwnScriptsGame
{
public:
  UnwatchedScriptsGameTest() { scriptLimitMs = kGameLimit; }
};

TEST_F(UnwatchedScriptsGameTest, ALoopingIncludeInitialiserIsStoppedAndTheGameGoesOn)
{
  WriteScript("Spin.inc", "int Spin()\n{\n  while (true) { }\n  return 1;\n}\nint gSpin = Spin();\n");
  WriteScript("Spinning.as",
              "#include \"Assets/Scripts/Spin.inc\"\nvoid OnStart() { }\nvoid OnUpdate() { }\n"
              "void OnEnd() { }\n");
  WriteScript("Ticker.as",
              "int frames;\nvoid OnStart() { }\nvoid OnUpdate() { Log('tick ' + ++frames); }\n"
              "void OnEnd() { }\n");
  WriteScriptedMap("Spinning.xml", {"Spinning.as", "Ticker.as"});
  const HeadlessRun run = Run(3);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output,
                    "ERROR - int Spin() in Assets/Scripts/Spin.inc ran longer than 5 s and was stopped "
                    "at line 3"),
            1)
      << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "] tick 3\n"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "AddressSanitizer"), 0);
  EXPECT_EQ(CountOf(run.output, "runtime error"), 0);
}

TEST_F(UnwatchedScriptsGameTest, LoopingDestructorsAreStoppedInAFrameAndAtTheClose)
{
  WriteScript("Bomb.inc",
              "final class Bomb\n{\n  string name;\n  ~Bomb()\n  {\n    Log('bomb ' + name);\n"
              "    while (true) { }\n  }\n}\n");
  WriteScript("Bombs.as",
              "#include \"Assets/Scripts/Bomb.inc\"\nBomb@ early;\nBomb@ late;\nint frames;\n"
              "void OnStart() { @early = Bomb(); early.name = 'early'; @late = Bomb(); late.name = 'late'; }\n"
              "void OnUpdate() { Log('frame ' + ++frames); if (frames == 2) @early = null; }\n"
              "void OnEnd() { }\n");
  WriteScriptedMap("Bombs.xml", {"Bombs.as"});
  const HeadlessRun run = Run(4);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "] bomb early\n"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output,
                    "ERROR - Bomb::~Bomb() in Assets/Scripts/Bomb.inc ran longer than 5 s and was "
                    "stopped at line 7"),
            1)
      << Tail(run.output);
  // The frames after the stop ran.
  EXPECT_EQ(CountOf(run.output, "] frame 4\n"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "] bomb late\n"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output,
                    "ERROR - Bomb::~Bomb() in Assets/Scripts/Bomb.inc ran past the 5 s scripts get after "
                    "the game's close and was stopped at line 7"),
            1)
      << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "AddressSanitizer"), 0);
  EXPECT_EQ(CountOf(run.output, "runtime error"), 0);
}
}  // namespace
