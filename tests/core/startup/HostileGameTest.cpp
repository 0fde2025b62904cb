// Games whose scripts misbehave, run as the sample game runs (headless, closed
// after a number of frames as by hand): each ends with 0, and the log names
// what was wrong. Under the sanitizer build a leak also fails the run.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HeadlessGame.h"

namespace
{
class HostileGameTest : public HeadlessGame
{
protected:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini", "Level2.xml"}; }
  // "Hostile.xml": one object, "Scripted", running Assets/Scripts/Hostile.as;
  // the start map of a Config.ini with the console on.
  void SetUp() override
  {
    HeadlessGame::SetUp();
    if (!IsSkipped())
      WriteScriptedMap("Hostile.xml", {"Hostile.as"});
  }
  // Runs the game with `script` as Hostile.as; exit code and output.
  std::pair<int, std::string> Play(const std::string& script, int frames)
  {
    WriteScript("Hostile.as", script);
    HeadlessRun run = Run(frames);
    return {run.exitCode, std::move(run.output)};
  }
};

TEST_F(HostileGameTest, EachEndsWhenClosedAndNamesTheCause)
{
  const int frames = 30;
  struct
  {
    const char* name;
    const char* body;   // the script, after its empty OnStart
    const char* named;  // a line of the log
    const char* never;  // text the log must not hold (null: none)
  } cases[] = {
      // Every frame loads a map, and so does every level's end: one load a
      // frame, and the window's close still ends the game.
      {"maps loaded in OnUpdate and OnEnd",
       "void OnUpdate() { LoadMap('Hostile.xml'); }\n"
       "void OnEnd() { LoadMap('Hostile.xml'); }\n",
       "] LoadMap Hostile.xml waits for the next frame: a map is being loaded or unloaded\n", nullptr},
      {"a copy made as the level is unloaded",
       "int frames;\nvoid OnUpdate() { if (++frames == 3) LoadMap('Hostile.xml'); }\n"
       "void OnEnd() { gameObject.Duplicate(); }\n",
       "] Duplicate of Scripted refused: its level is being unloaded\n", nullptr},
      {"objects and components made as the level is unloaded",
       "void OnUpdate() { }\nvoid OnEnd() { Instantiate('Anything'); gameObject.AddComponentByName('CSound'); }\n",
       "] Instantiate Anything refused: the level is being unloaded\n", nullptr},
      {"a destroyed object copying itself",
       "void OnUpdate() { Destroy(gameObject); }\n"
       "void OnEnd() { gameObject.Duplicate(); }\n",
       "] Duplicate of Scripted refused: the object was destroyed\n", nullptr},
      {"a map name holding a NUL", "void OnUpdate() { LoadMap('Level2.xml\\0junk'); }\nvoid OnEnd() { }\n",
       "] Refused map name \"Level2.xml\\0junk\" in LoadMap: a map name cannot hold NUL\n",
       "Loading new state from Level2.xml"},
      // Its call stack is 1,000 levels deep.
      {"an exception deep down every frame",
       "int zero;\nint Down(int n) { return n == 0 ? 1 / zero : Down(n - 1) + 1; }\n"
       "void OnUpdate() { Down(998); }\nvoid OnEnd() { }\n",
       "] ERROR - exception Divide by zero in Hostile.as at 3\n", nullptr},
      {"a log line of many leading '!'",
       "void OnUpdate() { string s; for (int i = 0; i < 20000; ++i) s += '!'; Log(s + 'ux sucks'); }\n"
       "void OnEnd() { }\n",
       "] I agree\n", nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const auto [exitCode, output] = Play(std::string("void OnStart() { }\n") + c.body, frames);
    EXPECT_EQ(exitCode, 0) << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
    EXPECT_GE(CountOf(output, c.named), 1) << output.substr(0, 6000);
    if (c.never)
    {
      EXPECT_EQ(CountOf(output, c.never), 0);
    }
    // Nothing floods the output: a few lines a frame at most.
    EXPECT_LT(CountOf(output, "\n"), 20 * frames);
    // At most one map load a frame (the frames until the close message is
    // handled, and the start map).
    EXPECT_LE(CountOf(output, "] Loading new state from "), frames + 5);
  }
}
}  // namespace
