// Scripts that overran the heap, nested past the compiler's stack, chained
// includes past the builder's, or loop for ever when the game closes, run as
// the sample game runs (headless, closed after a number of frames): each run
// ends with 0 and one log line names the cause. Under the sanitizer build any
// memory fault also fails the run.
#include <gtest/gtest.h>

#include <string>

#include "HeadlessGame.h"
#include "script/ScriptObjectsPool.h"

namespace
{
class HostileScriptsTest : public HeadlessGame
{
protected:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini"}; }
};

std::string Repeat(const std::string& text, int count)
{
  std::string out;
  for (int i = 0; i < count; ++i)
    out += text;
  return out;
}

TEST_F(HostileScriptsTest, EachEndsWithZeroAndNamesItsCause)
{
  const struct
  {
    const char* name;
    std::string members;  // the script, before its empty OnStart and OnEnd
    std::string named;    // the log line that names the cause
  } cases[] = {
      {"a number wider than its buffer", "void OnUpdate() { Log('wide ' + formatFloat(1e300).length()); }\n",
       "] wide 301\n"},
      {"a width that wraps the buffer size", "void OnUpdate() { formatFloat(1.5, '', 0x7fffffff, 0x7fffffff); }\n",
       "Format width or precision out of range"},
      {"a range that wraps past the end",
       "void OnUpdate() { array<int> a = {1, 2}; a.removeRange(1, 0xffffffff); Log('left ' + a.length()); }\n",
       "] left 1\n"},
      {"5,000 levels of parentheses",
       "int f() { return " + Repeat("(", 5000) + "1" + Repeat(")", 5000) + "; }\nvoid OnUpdate() { }\n",
       "] ERR0 Hostile.as[1,273] Script nested too deeply to build: past 256 levels of parentheses"},
  };
  WriteScriptedMap("Hostile.xml", {"Hostile.as"});
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    WriteScript("Hostile.as", c.members + "void OnStart() { }\nvoid OnEnd() { }\n");
    const HeadlessRun run = Run(3);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
    EXPECT_GE(CountOf(run.output, c.named), 1) << run.output.substr(0, 6000);
    EXPECT_EQ(CountOf(run.output, "AddressSanitizer"), 0);
    EXPECT_EQ(CountOf(run.output, "runtime error"), 0);
  }
}

TEST_F(HostileScriptsTest, AnIncludeChainTenThousandFilesDeepIsRefused)
{
  const int links = 10000;
  for (int i = 0; i < links; ++i)
    WriteScript("Link" + std::to_string(i) + ".inc",
                i + 1 < links ? "#include \"Assets/Scripts/Link" + std::to_string(i + 1) + ".inc\"\n" : "\n");
  WriteScriptedMap("Chained.xml", {"Chained.as"});
  WriteScript("Chained.as",
              "#include \"Assets/Scripts/Link0.inc\"\nvoid OnStart() { }\nvoid OnUpdate() { }\n"
              "void OnEnd() { }\n");
  const HeadlessRun run = Run(3);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
  EXPECT_EQ(CountOf(run.output, "Includes chained more than " + std::to_string(kMaxIncludeDepth) +
                                    " files deep: 'Assets/Scripts/Link" + std::to_string(kMaxIncludeDepth) +
                                    ".inc' is not read"),
            1)
      << run.output.substr(0, 6000);
}

// Six scripts loop for ever in every call. The window closes before the first
// frame's updates, so every call comes after the close: one is stopped when
// the scripts' time after the close is used, and every later one is skipped,
// where each used to cost a whole limit (a minute for the two frames).
TEST_F(HostileScriptsTest, SixLoopingScriptsEndTheGameWithinOneLimitOfTheClose)
{
  std::vector<std::string> scripts;
  for (int i = 0; i < 6; ++i)
  {
    const std::string name = "Looper" + std::to_string(i);
    WriteScript(name + ".as", "void OnStart() { }\nvoid OnUpdate() { Log('update " + name +
                                  "'); while (true) { } }\nvoid OnEnd() { Log('end " + name +
                                  "'); while (true) { } }\n");
    scripts.push_back(name + ".as");
  }
  WriteScriptedMap("Loopers.xml", scripts);
  scriptLimitMs = kGameLimit;
  const HeadlessRun run = Run(0);
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
  EXPECT_EQ(CountOf(run.output, "] update Looper") + CountOf(run.output, "] end Looper"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "scripts get after the game's close and was stopped"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output,
                    "ERROR - the game is closing and its scripts have used the 5 s they get after the "
                    "close: the script calls left are skipped"),
            1)
      << run.output;
  EXPECT_EQ(CountOf(run.output, "ran longer than"), 0);
}
}  // namespace
