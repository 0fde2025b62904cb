// Script code the library runs many times for one call, looping for ever, in
// a game run as the sample game runs (headless, closed after a number of
// frames): a sort whose comparison loops, and the destructors of many objects
// that loop. Each ends with the watchdog's first stop: one line, and the game
// goes on and exits with 0.
#include <string>

#include "HeadlessGame.h"

namespace
{
// Stops in a real game, by the game's own limit on the real clock.
class WatchdogGameTest : public OwnScriptsGame
{
public:
  WatchdogGameTest() { scriptLimitMs = kGameLimit; }
};

TEST_F(WatchdogGameTest, ALoopingComparisonAndLoopingDestructorsEndWithOneStopEach)
{
  WriteScript("Item.inc",
              "int compared;\n"
              "class Item {\n"
              "  int opCmp(const Item &in o) const { compared++; while (true) { } return 0; } }\n");
  WriteScript("Sorter.as",
              "#include \"Assets/Scripts/Item.inc\"\n"
              "int frames;\nvoid OnStart() { }\nvoid OnEnd() { }\n"
              "void OnUpdate()\n{\n"
              "  if (++frames == 1) { array<Item> items(10); items.sortAsc(); }\n"
              "  if (frames == 2) Log('comparisons entered ' + compared);\n}\n");
  WriteScript("Bomb.inc",
              "int exploded;\n"
              "class Bomb {\n"
              "  ~Bomb() { exploded++; while (true) { } } }\n");
  WriteScript("Bombs.as",
              "#include \"Assets/Scripts/Bomb.inc\"\n"
              "array<Bomb@> bombs(10);\nint frames;\n"
              "void OnStart() { for (uint i = 0; i < bombs.length(); ++i) @bombs[i] = Bomb(); }\n"
              "void OnEnd() { }\n"
              "void OnUpdate()\n{\n"
              "  if (++frames == 2) bombs.resize(0);\n"
              "  if (frames == 3) Log('destructors entered ' + exploded);\n}\n");
  WriteScriptedMap("Looping.xml", {"Sorter.as", "Bombs.as"});
  const HeadlessRun run = Run(4);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output,
                    "ERROR - int Item::opCmp(const Item&in) const in Assets/Scripts/Item.inc ran longer than 5 s "
                    "and was stopped at line 3"),
            1)
      << Tail(run.output);
  EXPECT_EQ(CountOf(run.output,
                    "ERROR - Bomb::~Bomb() in Assets/Scripts/Bomb.inc ran longer than 5 s and was stopped at line 3"),
            1)
      << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "ran longer than"), 2) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "] comparisons entered 1\n"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "] destructors entered 1\n"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "AddressSanitizer"), 0);
  EXPECT_EQ(CountOf(run.output, "runtime error"), 0);
}

// BRIVEL_SCRIPT_LIMIT_MS gives a run's calls a limit of its own: the loop is
// stopped at it, named by it, and the game goes on.
TEST_F(WatchdogGameTest, TheLimitFromTheEnvironmentStopsALoop)
{
  WriteScript("Spinner.as",
              "int frames;\nvoid OnStart() { }\nvoid OnEnd() { }\n"
              "void OnUpdate()\n{\n  if (++frames == 2)\n    while (true) { }\n  Log('frame ' + frames);\n}\n");
  WriteScriptedMap("Spinning.xml", {"Spinner.as"});
  scriptLimitMs = 1000;
  const HeadlessRun run = Run(4);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "Spinner.as ran longer than 1 s and was stopped at line 7"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "ran longer than"), 1) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "] frame 4\n"), 1) << Tail(run.output);
}

// A limit past a day is refused with a line, and the game keeps the 5 s.
TEST_F(WatchdogGameTest, ALimitFromTheEnvironmentPastADayIsRefused)
{
  WriteScript("Counter.as",
              "int frames;\nvoid OnStart() { }\nvoid OnEnd() { }\nvoid OnUpdate() { Log('frame ' + ++frames); }\n");
  WriteScriptedMap("Counting.xml", {"Counter.as"});
  scriptLimitMs = 24LL * 60 * 60 * 1000 + 1;
  const HeadlessRun run = Run(2);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  EXPECT_EQ(CountOf(run.output,
                    "BRIVEL_SCRIPT_LIMIT_MS=86400001 is not a number of milliseconds from 1 to 86400000: "
                    "a script call may run 5 s\n"),
            1)
      << Tail(run.output);
  EXPECT_EQ(CountOf(run.output, "] frame 2\n"), 1) << Tail(run.output);
}
}  // namespace
