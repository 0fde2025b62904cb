// A script of flat code that the compiler would take minutes to build (one
// expression of thousands of calls joined by '+'), run as the sample game
// runs: the script is refused with its file, line and reason, the game ends
// with 0, and its memory stays that of a small game. Large scripts as games
// write them (a state machine of hundreds of cases, a shared include of
// thousands of functions) build and run.
#include <sys/resource.h>

#include "HeadlessGame.h"
#include "script/ScriptSectionCheck.h"

namespace
{

class FlatCodeGameTest : public HeadlessGame
{};

// The most memory any child of this process has taken, in KiB.
long LargestChildKiB()
{
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

TEST_F(FlatCodeGameTest, AnExpressionOfThousandsOfCallsIsRefusedWithItsLine)
{
  std::string sum = "float Sum(float x) {\n  return x";
  for (int i = 0; i < 32000; ++i)
    sum += " + Clamp(x + 1.0f, 0.0f, 2.0f)";
  WriteScript("FlatSum.as",
              "void OnStart() { Log('flat start'); }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n" + sum + ";\n}\n");
  WriteScript("Steady.as",
              "int frames;\nvoid OnStart() { }\nvoid OnUpdate() { ++frames; }\n"
              "void OnEnd() { Log('steady ran ' + frames); }\n");
  WriteScriptedMap("Flat.xml", {"FlatSum", "Steady"});
  const HeadlessRun run = Run(30);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Refused where the count passes its limit: line 5 of the file.
  EXPECT_EQ(CountOf(run.output, "ERR0 FlatSum.as[5,"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "] Script too long to build: more than " + std::to_string(kMaxExpressionOperators) +
                                    " binary operators or arguments in one expression"),
            1)
      << run.output;
  EXPECT_EQ(CountOf(run.output, "flat start"), 0);
  EXPECT_EQ(CountOf(run.output, "steady ran "), 1) << run.output;
  // Far below what building the expression takes (hundreds of megabytes).
  EXPECT_LT(LargestChildKiB(), 400 * 1024);
}

// A state machine of 200 cases (a block with a local string and a break in
// each, some 1,400 lines) that calls a shared include of 2,000 functions,
// and a second script that includes the same file: both build and run.
TEST_F(FlatCodeGameTest, ALargeStateMachineAndALargeSharedIncludeBuildAndRun)
{
  std::string library;
  for (int i = 0; i < 2000; ++i)
    library += "int Lib" + std::to_string(i) + "(int x) { return x + " + std::to_string(i % 2) + "; }\n";
  WriteScript("Lib.inc", library);
  std::string machine =
      "#include \"Assets/Scripts/Lib.inc\"\n"
      "int state;\nstring said;\nvoid OnStart() { }\nvoid OnEnd() { }\n"
      "void OnUpdate()\n{\n"
      "  if (state >= 200) return;\n"
      "  while (Step()) { }\n"
      "  Log('machine stopped at ' + state + ' having said ' + said);\n}\n"
      "bool Step()\n{\n  switch (state)\n  {\n";
  for (int i = 0; i < 200; ++i)
  {
    const std::string index = std::to_string(i);
    machine += "  case " + index + ":\n  {\n    string name = 'state " + index + "';\n    said = name;\n" +
               "    state = Lib" + std::to_string(1 + 2 * (i % 1000)) + "(state);\n    break;\n  }\n";
  }
  machine += "  default:\n    return false;\n  }\n  return true;\n}\n";
  WriteScript("Machine.as", machine);
  WriteScript("Counter.as",
              "#include \"Assets/Scripts/Lib.inc\"\n"
              "int frames;\nvoid OnStart() { }\nvoid OnUpdate() { frames = Lib1999(frames); }\n"
              "void OnEnd() { Log('counter ran ' + frames + ' frames, ' + Lib0(7)); }\n");
  WriteScriptedMap("Large.xml", {"Machine", "Counter"});
  const HeadlessRun run = Run(5);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERR0"), 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERROR"), 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "machine stopped at 200 having said state 199"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "counter ran "), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, " frames, 7"), 1) << run.output;
}

}  // namespace
