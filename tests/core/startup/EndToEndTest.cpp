#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "HeadlessGame.h"

namespace
{
namespace fs = std::filesystem;

// Runs the game headless in a copy of the sample folder.
class EndToEndTest : public HeadlessGame
{};

const char* const kSettingsFile = "InputManager_ISerializable.xml";
const char* const kWroteSettings = "] Wrote ISerializeable to file\n";

const std::regex kLogLine(R"((^|\n)\[\d\d:\d\d:\d\d\] [^\n]*)");
const char* const kBannerLine = " ######  ######  ### #     # ####### #";

TEST_F(EndToEndTest, SampleGameRunsHeadlessAndClosesCleanly)
{
  const HeadlessRun run = Run(120);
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
  EXPECT_NE(ReadWholeFile(dir / kSettingsFile).find("class_name=\"InputManager\""), std::string::npos);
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
  const std::string original = ReadWholeFile(dir / "Assets/Scripts/Greeter.as");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    fs::remove(dir / kSettingsFile);
    std::ofstream(dir / "Assets/Scripts/Greeter.as", std::ios::trunc) << (c.scriptExits ? exitingGreeter : original);
    const HeadlessRun run = Run(c.frames);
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
    const HeadlessRun run = Run(10);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "] Error saving InputManager: the file is read-only\n"), c.readOnly ? 1 : 0)
        << run.output;
    EXPECT_EQ(CountOf(run.output, kWroteSettings), c.readOnly ? 0 : 1) << run.output;
    EXPECT_EQ(ReadWholeFile(dir / kSettingsFile) == old, c.readOnly);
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
  WriteScriptedMap("Closing.xml", {"Closer.as"});
  HeadlessRun run = Run(10);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "Closer ends after "), 1) << run.output;

  WriteScriptedMap("Quitting.xml", {"Closer.as", "Quitter.as"});
  run = Run(600);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "Quitter ends"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Closer ends after "), 1) << run.output;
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
    const HeadlessRun run = Run(10);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(kBannerLine), std::string::npos);
    EXPECT_NE(run.output.find("Number of cores found: "), std::string::npos);
    EXPECT_FALSE(std::regex_search(run.output, kLogLine)) << run.output;
    EXPECT_EQ(run.output.find("Config.ini: "), c.told ? run.output.find(c.told) : std::string::npos) << run.output;
    if (c.told != nullptr)
    {
      EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
    }
  }
}
}  // namespace
