// A game whose script sorts large arrays in OnStart, run as the sample game
// runs (headless, closed after a number of frames): 200,000 ints by sortAsc(),
// reversed and shuffled, and 30,000 by a script comparison (sort(less)), each
// in one call; the frames after it run and the game ends with 0.
#include "HeadlessGame.h"

namespace
{

class SortGameTest : public HeadlessGame
{};

TEST_F(SortGameTest, LargeSortsInOnStartEndAndTheGameCarriesOn)
{
  WriteScript("Sorter.as",
              "uint seed = 7;\n"
              "int Next() { seed = (seed * 75 + 74) % 65537; return int(seed); }\n"
              "bool Ascending(const array<int> &in a) {\n"
              "  for (uint i = 1; i < a.length(); i++) if (a[i - 1] > a[i]) return false;\n"
              "  return true; }\n"
              "int frames;\n"
              "void OnStart() {\n"
              "  array<int> reversed(200000); for (uint i = 0; i < reversed.length(); i++) reversed[i] = 200000 - i;\n"
              "  reversed.sortAsc();\n"
              "  array<int> shuffled(200000); for (uint i = 0; i < shuffled.length(); i++) shuffled[i] = Next();\n"
              "  shuffled.sortAsc();\n"
              "  array<int> byLess(30000); for (uint i = 0; i < byLess.length(); i++) byLess[i] = Next();\n"
              "  byLess.sort(function(a, b) { return a < b; });\n"
              "  Log('sorted ' + Ascending(reversed) + ' ' + Ascending(shuffled) + ' ' + Ascending(byLess));\n"
              "}\n"
              "void OnUpdate() { if (++frames == 2) Log('frame after the sorts'); }\n"
              "void OnEnd() { }\n");
  WriteScriptedMap("Sorts.xml", {"Sorter"});
  const HeadlessRun run = Run(8);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "sorted true true true"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "frame after the sorts"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERROR"), 0) << run.output;
}

}  // namespace
