// A script of flat code that the compiler would take minutes to build (one
// expression of thousands of calls joined by '+'), run as the sample game
// runs: the script is refused with its file, line and reason, the game ends
// with 0, and its memory stays that of a small game.
#include <sys/resource.h>

#include "HeadlessGame.h"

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
  EXPECT_EQ(CountOf(run.output,
                    "] Script too long to build: more than 1000 binary operators or arguments in one "
                    "expression"),
            1)
      << run.output;
  EXPECT_EQ(CountOf(run.output, "flat start"), 0);
  EXPECT_EQ(CountOf(run.output, "steady ran "), 1) << run.output;
  // Far below what building the expression takes (hundreds of megabytes).
  EXPECT_LT(LargestChildKiB(), 400 * 1024);
}

}  // namespace
