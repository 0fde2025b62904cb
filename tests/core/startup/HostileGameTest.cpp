// Games whose scripts misbehave, run as the sample game runs (headless, closed
// after a number of frames as by hand): each ends with 0, and the log names
// what was wrong. Under the sanitizer build a leak also fails the run.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "objects/BlankState.h"
#include "objects/GameObject.h"
#include "persistence/MapWriter.h"
#include "script/CScript.h"
#include "script/Script.h"

namespace
{
namespace fs = std::filesystem;

int CountOf(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

class HostileGameTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!fs::exists(BRIVEL_EXE))
      GTEST_SKIP() << "brivel is not built in this build directory";
    dir = fs::temp_directory_path() / ("brivel_hostile_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = BRIVEL_SOURCE_DIR;
    for (const char* file : {"ConfigInput.ini", "Level2.xml"})
      fs::copy(source / file, dir / file);
    fs::copy(source / "Assets", dir / "Assets", fs::copy_options::recursive);
    WriteStartMap();
  }
  void TearDown() override
  {
    if (!dir.empty())
      fs::remove_all(dir);
  }
  // "Hostile.xml": one object, "Scripted", running Assets/Scripts/Hostile.as;
  // the start map of a Config.ini with the console on.
  void WriteStartMap()
  {
    auto* level = new BlankState();
    GameObject* object = level->mManagedObjects.Create(level, true, "Scripted");
    auto* component = new CScript();
    component->SetDefaults();
    object->AddComponent(component, false, "CScript");
    auto* script = new Script();
    script->scriptName = "Hostile.as";
    script->myCScript = component;
    component->scripts.push_back(script);
    WriteMapFile(*level, (dir / "Hostile.xml").string());
    level->RebuildPropertyTable();
    level->Shutdown();
    std::ofstream(dir / "Config.ini")
        << "Map:\tHostile.xml\nConsole:\t1\nFull:\t0\nPrefabs:\t0\nW:\t640\nH:\t360\nX:\tx\n";
  }
  // Runs the game with `script` as Hostile.as; exit code and output. A game
  // that never ends is stopped after ten minutes, far beyond any run's work.
  std::pair<int, std::string> Play(const std::string& script, int frames)
  {
    std::ofstream(dir / "Assets/Scripts/Hostile.as", std::ios::trunc) << script;
    const fs::path log = dir / "run.log";
    std::ostringstream command;
    command << "cd '" << dir.string() << "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
            << " -u SDL_AUDIODRIVER BRIVEL_FRAMES=" << frames << " timeout 600 '" << BRIVEL_EXE << "' > '"
            << log.string() << "' 2>&1";
    const int status = std::system(command.str().c_str());
    std::ifstream in(log);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  }
  fs::path dir;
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
       "] ERROR - exception Divide by zero inHostile.as at 3\n", nullptr},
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
