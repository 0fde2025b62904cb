// A game whose script sorts large arrays in OnUpdate, one sort a frame, run
// as the sample game runs (headless, closed after a number of frames):
// 200,000 ints by sortAsc(), reversed and shuffled, and 30,000 by a script
// comparison (sort(less)), each sort in one call; the frames after them run
// and the game ends with 0.
#include "HeadlessGame.h"

namespace
{

class SortGameTest : public HeadlessGame
{};

TEST_F(SortGameTest, LargeSortsInOnUpdateEndAndTheGameCarriesOn)
{
  // One fill, sort or check of one array to a call: each call stays far
  // inside the watchdog's limit however slow the machine.
  WriteScript("Sorter.as",
              "uint seed = 7;\n"
              "int Next() { seed = (seed * 75 + 74) % 65537; return int(seed); }\n"
              "bool Ascending(const array<int> &in a) {\n"
              "  for (uint i = 1; i < a.length(); i++) if (a[i - 1] > a[i]) return false;\n"
              "  return true; }\n"
              "array<int> reversed(200000), shuffled(200000), byLess(30000);\n"
              "string verdict = 'sorted';\n"
              "int frames;\n"
              "void OnStart() { for (uint i = 0; i < reversed.length(); i++) reversed[i] = 200000 - i; }\n"
              "void OnUpdate() {\n"
              "  switch (++frames) {\n"
              "  case 1: reversed.sortAsc(); break;\n"
              "  case 2: for (uint i = 0; i < shuffled.length(); i++) shuffled[i] = Next(); break;\n"
              "  case 3: shuffled.sortAsc(); break;\n"
              "  case 4: for (uint i = 0; i < byLess.length(); i++) byLess[i] = Next(); break;\n"
              "  case 5: byLess.sort(function(a, b) { return a < b; }); break;\n"
              "  case 6: verdict += ' ' + Ascending(reversed); break;\n"
              "  case 7: verdict += ' ' + Ascending(shuffled); break;\n"
              "  case 8: Log(verdict + ' ' + Ascending(byLess)); break;\n"
              "  case 9: Log('frame after the sorts'); break;\n"
              "  }\n"
              "}\n"
              "void OnEnd() { }\n");
  WriteScriptedMap("Sorts.xml", {"Sorter"});
  const HeadlessRun run = Run(16);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "sorted true true true"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "frame after the sorts"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERROR"), 0) << run.output;
}

}  // namespace
