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
    if (!fs::exists(BRIVEL_EXE))
      GTEST_SKIP() << "brivel is not built in this build directory";
    dir = fs::temp_directory_path() / ("brivel_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = BRIVEL_SOURCE_DIR;
    fs::copy(source / "Config.ini", dir / "Config.ini");
    fs::copy(source / "ConfigInput.ini", dir / "ConfigInput.ini");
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
    command << "cd '" << dir.string() << "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
            << " -u SDL_AUDIODRIVER BRIVEL_FRAMES=" << frames << " '" << BRIVEL_EXE << "' > '" << log.string()
            << "' 2>&1";
    RunResult result;
    const int status = std::system(command.str().c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
  }
  // Writes a map of one object with a script component running `scripts`,
  // and a Config.ini that starts it with the console on.
  void WriteStartMap(const std::string& map, const std::vector<std::string>& scripts)
  {
    auto* level = new BlankState();
    GameObject* object = level->mManagedObjects.Create(level, true, "Scripted");
    auto* component = new CScript();
    component->SetDefaults();
    object->AddComponent(component, false, "CScript");
    for (const std::string& name : scripts)
    {
      auto* script = new Script();
      script->scriptName = name;
      script->myCScript = component;
      component->scripts.push_back(script);
    }
    WriteMapFile(*level, (dir / map).string());
    level->RebuildPropertyTable();
    level->Shutdown();
    std::ofstream(dir / "Config.ini") << "Map:\t" << map
                                      << "\nConsole:\t1\nFull:\t0\nPrefabs:\t0\nW:\t640\nH:\t360\nX:\tx\n";
  }
  static int Count(const std::string& text, const std::string& what)
  {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++count;
    return count;
  }
  fs::path dir;
};

const char* const kSettingsFile = "InputManager_ISerializable.xml";
const char* const kWroteSettings = "] Wrote ISerializeable to file\n";

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int CountOf(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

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
  EXPECT_GT(assets, device);
  EXPECT_EQ(run.output.find("no Direct3D device"), std::string::npos) << run.output;
  EXPECT_TRUE(std::regex_search(run.output, kLogLine)) << run.output;
  // The start map of the sample is looked for (and is not there yet).
  EXPECT_NE(run.output.find("] Loading new state from "), std::string::npos) << run.output;
  // Closing wrote the input manager's settings archive beside the game.
  EXPECT_EQ(CountOf(run.output, kWroteSettings), 1) << run.output;
  EXPECT_NE(ReadFile(dir / kSettingsFile).find("class_name=\"InputManager\""), std::string::npos);
}

// By BRIVEL_FRAMES (the close a user makes), by the script's Exit, or by both
// at once: the settings archive is written once, and the process ends with 0.
TEST_F(EndToEndTest, EveryWayOfClosingWritesTheSettingsOnce)
{
  const char* const exitingGreeter = R"(
int framesSeen;
void OnStart() {}
void OnEnd() {}
void OnUpdate()
{
  framesSeen = framesSeen + 1;
  if (framesSeen >= 3)
  {
    Log("Greeter: exiting");
    Exit();
  }
}
)";
  struct
  {
    const char* name;
    bool scriptExits;
    int frames;
  } cases[] = {
      {"BRIVEL_FRAMES", false, 20},
      {"script Exit, every frame from the third", true, 600},
      // With 3 the second close message is dispatched too (and writes nothing).
      {"script Exit and BRIVEL_FRAMES in the same frames", true, 3},
  };
  // The sample's start map puts the greeter on an object. Its level director
  // would load the next map once five seconds of frame time have passed, which
  // a slow start-up can bring within the first frames; here it keeps the
  // level, so the greeter sees as many frames as the case gives it.
  fs::copy(fs::path(BRIVEL_SOURCE_DIR) / "StartMap.xml", dir / "StartMap.xml");
  std::ofstream(dir / "Assets/Scripts/LevelDirector.as", std::ios::trunc)
      << "float levelTime;\nint jumps;\nvoid OnStart() {}\nvoid OnUpdate() {}\nvoid OnEnd() {}\n";
  const std::string original = ReadFile(dir / "Assets/Scripts/Greeter.as");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    fs::remove(dir / kSettingsFile);
    std::ofstream(dir / "Assets/Scripts/Greeter.as", std::ios::trunc) << (c.scriptExits ? exitingGreeter : original);
    const RunResult run = Run(c.frames);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, kWroteSettings), 1) << run.output;
    EXPECT_EQ(CountOf(run.output, "Greeter: exiting") > 0, c.scriptExits) << run.output;
    EXPECT_TRUE(fs::is_regular_file(dir / kSettingsFile));
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// A settings file left from an earlier run is never read; it is replaced at
// close, unless it is read-only: then the close logs the error, keeps it and
// still ends the process with 0.
TEST_F(EndToEndTest, SettingsFileFromAnEarlierRun)
{
  const std::string old = "left from an earlier run";
  struct
  {
    const char* name;
    bool readOnly;
  } cases[] = {{"writable", false}, {"read-only", true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    fs::remove(dir / kSettingsFile);
    std::ofstream(dir / kSettingsFile) << old;
    if (c.readOnly)
      fs::permissions(dir / kSettingsFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const RunResult run = Run(10);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "] Error saving InputManager: the file is read-only\n"), c.readOnly ? 1 : 0)
        << run.output;
    EXPECT_EQ(CountOf(run.output, kWroteSettings), c.readOnly ? 0 : 1) << run.output;
    EXPECT_EQ(ReadFile(dir / kSettingsFile) == old, c.readOnly);
    fs::permissions(dir / kSettingsFile, fs::perms::owner_all);
  }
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
  RunResult run = Run(10);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "Closer ends after "), 1) << run.output;

  WriteStartMap("Quitting.xml", {"Closer.as", "Quitter.as"});
  run = Run(600);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "Quitter ends"), 1) << run.output;
  EXPECT_EQ(Count(run.output, "Closer ends after "), 1) << run.output;
  EXPECT_EQ(run.output.find("Closer ends after 600"), std::string::npos) << run.output;
}

TEST_F(EndToEndTest, WithoutConsoleOrConfigNothingIsLogged)
{
  // What the settings reader still tells on standard error (null: nothing).
  struct
  {
    const char* name;
    const char* config;  // null: no Config.ini at all
    const char* told;
  } cases[] = {
      {"console off", "Map:\tStartMap.xml\nConsole:\t0\nFull:\t0\nPrefabs:\t0\nW:\t640\nH:\t360\nX:\tx\n", nullptr},
      {"no Config.ini", nullptr, "Config.ini: not found in "},
      {"spaces for TABs", "Map: StartMap.xml\nConsole: 1\nFull: 0\nPrefabs: 0\nW: 640\nH: 360\nX: x\n",
       "Config.ini: cannot read the start map setting (value 1 of 7): its label has no TAB after it"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "Config.ini");
    if (c.config != nullptr)
      std::ofstream(dir / "Config.ini") << c.config;
    const RunResult run = Run(10);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(kBannerLine), std::string::npos);
    EXPECT_NE(run.output.find("Number of cores found: "), std::string::npos);
    EXPECT_FALSE(std::regex_search(run.output, kLogLine)) << run.output;
    EXPECT_EQ(run.output.find("Config.ini: "), c.told ? run.output.find(c.told) : std::string::npos) << run.output;
    if (c.told != nullptr)
      EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
  }
}
}  // namespace
