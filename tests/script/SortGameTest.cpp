// A game whose script sorts large arrays in OnStart, run as the sample game
// runs (headless, closed after a number of frames): 200,000 ints by sortAsc()
// and 30,000 by a script comparison (sort(less), and opCmp), each sorted in
// one call, and the game ends with 0. The frame count is far beyond the work.
#include "HeadlessGame.h"

namespace
{

class SortGameTest : public HeadlessGame
{};

TEST_F(SortGameTest, LargeSortsInOnStartEndAndTheGameCarriesOn)
{
  WriteScript("Sorter.as",
              "class Num { int v; int opCmp(const Num &in o) const { return v < o.v ? -1 : (v > o.v ? 1 : 0); } }\n"
              "bool Less(const int &in a, const int &in b) { return a < b; }\n"
              "uint seed = 7;\n"
              "int Next() { seed = seed * 1103515245 + 12345; return int(seed >> 8); }\n"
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
              "  byLess.sort(Less);\n"
              "  array<Num> nums(30000); for (uint i = 0; i < nums.length(); i++) nums[i].v = Next();\n"
              "  nums.sortAsc();\n"
              "  bool numsAscending = true;\n"
              "  for (uint i = 1; i < nums.length(); i++) if (nums[i - 1].v > nums[i].v) numsAscending = false;\n"
              "  Log('sorted ' + Ascending(reversed) + ' ' + Ascending(shuffled) + ' ' + Ascending(byLess) + ' ' +\n"
              "      numsAscending);\n"
              "}\n"
              "void OnUpdate() { if (++frames == 2) Log('frame after the sorts'); }\n"
              "void OnEnd() { }\n");
  WriteScriptedMap("Sorts.xml", {"Sorter"});
  const HeadlessRun run = Run(8);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "sorted true true true true"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "frame after the sorts"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERROR"), 0) << run.output;
}

}  // namespace
