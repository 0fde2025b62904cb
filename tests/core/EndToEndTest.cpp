/*
 * End-to-end tests that run the brivel executable headless, through the shell, inside a copy of
 * the sample folder in a temporary directory. SetUp copies the sample Config.ini, the input
 * settings and the Assets tree. WriteStartMap can replace the start map and the config with a map
 * holding one scripted object. Run starts the game for a set number of frames and returns its exit
 * code and its combined output. The checks look for the banner, the start-up lines and timestamped
 * log lines, count each script's OnEnd message, and confirm that no log line appears with the
 * console off or without a config.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "objects/BlankState.h"
#include "objects/GameObject.h"
#include "persistence/MapWriter.h"
#include "script/CScript.h"
#include "script/Script.h"

namespace
{
namespace fs = std::filesystem;

// exitCode stays -1 when the process did not exit normally, for instance when a signal ended it.
struct RunResult
{
  int exitCode = -1;
  std::string output;
};

// Runs the game headless in a copy of the sample folder.
class EndToEndTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Where BRIVEL_EXE was not built in this build directory, the test is skipped instead of
    // failing.
    if (!fs::exists(BRIVEL_EXE))
      GTEST_SKIP() << "brivel is not built in this build directory";
    // The process id in the folder name keeps concurrent test processes apart; remove_all clears a
    // folder left by an earlier run that had the same id.
    dir = fs::temp_directory_path() / ("brivel_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = BRIVEL_SOURCE_DIR;
    fs::copy(source / "Config.ini", dir / "Config.ini");
    fs::copy(source / "ConfigInput.ini", dir / "ConfigInput.ini");
    // The copy is recursive because Assets has subfolders, among them Scripts, which a test writes
    // into.
    fs::copy(source / "Assets", dir / "Assets", fs::copy_options::recursive);
  }
  void TearDown() override
  {
    if (!dir.empty())
      fs::remove_all(dir);
  }
  RunResult Run(int frames)
  {
    const fs::path log = dir / "run.log";
    std::ostringstream command;
    // The display and SDL driver variables are unset so the game finds no display or audio device
    // and runs headless; BRIVEL_FRAMES limits the run to the given number of frames.
    command << "cd '" << dir.string() << "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
            << " -u SDL_AUDIODRIVER BRIVEL_FRAMES=" << frames << " '" << BRIVEL_EXE << "' > '" << log.string()
            << "' 2>&1";
    RunResult result;
    const int status = std::system(command.str().c_str());
    // std::system returns a wait status, and WEXITSTATUS is read only when WIFEXITED says the
    // process exited normally.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    // Both standard output and standard error were redirected into run.log, so the whole output is
    // read back in one piece.
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
  }
  // Writes a map of one object with a script component running `scripts`,
  // and a Config.ini that starts it with the console on.
  void WriteStartMap(const std::string& map, const std::vector<std::string>& scripts)
  {
    // The map is built with the engine's own classes and saved with WriteMapFile, so the game
    // loads exactly what the writer produced.
    auto* level = new BlankState();
    GameObject* object = level->mManagedObjects.Create(level, true, "Scripted");
    auto* component = new CScript();
    component->SetDefaults();
    object->AddComponent(component, false, "CScript");
    for (const std::string& name : scripts)
    {
      auto* script = new Script();
      // Each Script is linked both ways by hand: it points to its component, and the component
      // lists it.
      script->scriptName = name;
      script->myCScript = component;
      component->scripts.push_back(script);
    }
    WriteMapFile(*level, (dir / map).string());
    level->RebuildPropertyTable();
    level->Shutdown();
    // The seven values are in the file's order, each label ending in a TAB; the console is 1 so
    // that log lines appear.
    std::ofstream(dir / "Config.ini") << "Map:\t" << map
                                      << "\nConsole:\t1\nFull:\t0\nPrefabs:\t0\nW:\t640\nH:\t360\nX:\tx\n";
  }
  static int Count(const std::string& text, const std::string& what)
  {
    int count = 0;
    // The search goes on from at + 1, so overlapping matches are counted too: "aa" is found twice
    // in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++count;
    return count;
  }
  fs::path dir;
};

// A log line opens the output or follows a newline and starts with a bracketed hh:mm:ss time, for
// example "[12:03:59] Loading".
const std::regex kLogLine(R"((^|\n)\[\d\d:\d\d:\d\d\] [^\n]*)");
const char* const kBannerLine = " ######  ######  ### #     # ####### #";

TEST_F(EndToEndTest, SampleGameRunsHeadlessAndClosesCleanly)
{
  const RunResult run = Run(120);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(kBannerLine), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Initializing TaskManager...\nNumber of cores found: "), std::string::npos);
  // The device is up (headless Mesa) before the asset manager starts; the frames then run with it.
  const size_t device =
      run.output.find("Direct3D was Initialized correctly!\nQuarn Engine ready to render kickass graphics\n");
  EXPECT_NE(device, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Direct3D Feature Level "), std::string::npos) << run.output;
  const size_t assets = run.output.find("Asset Manager Initialized\n");
  EXPECT_NE(assets, std::string::npos) << run.output;
  // The asset manager line must come after the device lines, not just somewhere in the output.
  EXPECT_GT(assets, device);
  EXPECT_EQ(run.output.find("no Direct3D device"), std::string::npos) << run.output;
  EXPECT_TRUE(std::regex_search(run.output, kLogLine)) << run.output;
  // The start map of the sample is looked for (and is not there yet).
  EXPECT_NE(run.output.find("] Loading new state from "), std::string::npos) << run.output;
}

TEST_F(EndToEndTest, EveryScriptEndsOnceWhenTheGameCloses)
{
  // Closed after a number of frames (as by hand), and by a script's Exit.
  std::ofstream(dir / "Assets/Scripts/Closer.as")
      << "int frames;\nvoid OnStart() { }\nvoid OnUpdate() { ++frames; }\n"
         "void OnEnd() { Log('Closer ends after ' + frames + ' frames'); }\n";
  std::ofstream(dir / "Assets/Scripts/Quitter.as")
      << "int frames;\nvoid OnStart() { }\nvoid OnUpdate() { if (++frames == 3) Exit(); }\n"
         "void OnEnd() { Log('Quitter ends'); }\n";
  WriteStartMap("Closing.xml", {"Closer.as"});
  // This 10-frame run is ended by the frame limit, and Closer's OnEnd must show exactly once.
  RunResult run = Run(10);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "Closer ends after "), 1) << run.output;

  WriteStartMap("Quitting.xml", {"Closer.as", "Quitter.as"});
  // 600 frames are allowed, but Quitter's Exit on frame 3 must end the game first: both scripts
  // end once, and Closer never reports 600 frames.
  run = Run(600);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "Quitter ends"), 1) << run.output;
  EXPECT_EQ(Count(run.output, "Closer ends after "), 1) << run.output;
  EXPECT_EQ(run.output.find("Closer ends after 600"), std::string::npos) << run.output;
}

TEST_F(EndToEndTest, WithoutConsoleOrConfigNothingIsLogged)
{
  struct
  {
    const char* name;
    const char* config;  // null: no Config.ini at all
  } cases[] = {
      {"console off", "Map:\tStartMap.xml\nConsole:\t0\nFull:\t0\nPrefabs:\t0\nW:\t640\nH:\t360\nX:\tx\n"},
      {"no Config.ini", nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The config left by SetUp or by the previous case is removed first, so the "no Config.ini"
    // case really runs without one.
    fs::remove(dir / "Config.ini");
    if (c.config != nullptr)
      std::ofstream(dir / "Config.ini") << c.config;
    const RunResult run = Run(10);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(kBannerLine), std::string::npos);
    EXPECT_NE(run.output.find("Number of cores found: "), std::string::npos);
    // The banner and the core count still print, but no timestamped log line may appear.
    EXPECT_FALSE(std::regex_search(run.output, kLogLine)) << run.output;
  }
}
}  // namespace
