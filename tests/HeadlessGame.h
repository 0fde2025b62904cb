// A game folder in a scratch directory and the engine run in it as a user
// runs the sample headless: no display, the window closed after a number of
// frames. Shared by the tests that play whole games.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "objects/BlankState.h"
#include "objects/GameObject.h"
#include "persistence/MapWriter.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "TextCount.h"

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct HeadlessRun
{
  int exitCode = -1;  // -1: the process did not exit by itself
  std::string output;
};

class HeadlessGame : public ::testing::Test
{
public:
  // The sample's files copied into the game folder; Assets always comes too.
  virtual std::vector<const char*> SampleFiles() const { return {"Config.ini", "ConfigInput.ini"}; }

  void SetUp() override
  {
    if (!std::filesystem::exists(BRIVEL_EXE))
      GTEST_SKIP() << "brivel is not built in this build directory";
    namespace fs = std::filesystem;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fs::temp_directory_path() / ("brivel_game_" + std::to_string(::getpid()) + "_" + test);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = BRIVEL_SOURCE_DIR;
    for (const char* file : SampleFiles())
      fs::copy(source / file, dir / file);
    fs::copy(source / "Assets", dir / "Assets", fs::copy_options::recursive);
  }
  void TearDown() override
  {
    if (!dir.empty())
      std::filesystem::remove_all(dir);
  }

  // How long one script call may run in the game (BRIVEL_SCRIPT_LIMIT_MS), in
  // milliseconds. By default as long as the whole run may take: a game that
  // fills a bound or does a heavy frame on purpose is never stopped because
  // the machine is slow or busy. A test of a stop sets it (kGameLimit: the
  // game's own 5 s).
  static constexpr std::int64_t kGameLimit = 0;
  std::int64_t scriptLimitMs = 600 * 1000;

  // Runs the engine in the game folder for `frames` frames. A game that never
  // ends is stopped after ten minutes, far beyond any run's work.
  HeadlessRun Run(int frames)
  {
    const std::filesystem::path log = dir / "run.log";
    std::ostringstream command;
    command << "cd '" << dir.string() << "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
            << " -u SDL_AUDIODRIVER -u BRIVEL_SCRIPT_LIMIT_MS";
    if (scriptLimitMs != kGameLimit)
      command << " BRIVEL_SCRIPT_LIMIT_MS=" << scriptLimitMs;
    command << " BRIVEL_FRAMES=" << frames << " timeout 600 '" << BRIVEL_EXE << "' > '" << log.string() << "' 2>&1";
    HeadlessRun result;
    const int status = std::system(command.str().c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ReadWholeFile(log);
    return result;
  }

  // A Config.ini with the console on that starts `startMap`.
  void WriteConfig(const std::string& startMap, bool prefabsAtStart = false)
  {
    std::filesystem::remove(dir / "Config.ini");
    std::ofstream(dir / "Config.ini") << "Map:\t" << startMap << "\nConsole:\t1\nFull:\t0\nPrefabs:\t" << prefabsAtStart
                                      << "\nW:\t640\nH:\t360\nX:\tx\n";
  }

  // `map`, written by the engine's writer: one object, "Scripted", running
  // the scripts named; then a Config.ini that starts it.
  void WriteScriptedMap(const std::string& map, const std::vector<std::string>& scripts)
  {
    WriteObjectsMap(map, {{"Scripted", scripts}});
  }

  // An object of a map written by WriteObjectsMap.
  struct Placed
  {
    std::string name;
    std::vector<std::string> scripts;  // run by its script component
    bool enabled = true;               // whether that component is
  };

  // `map` with one scripted object per entry; then a Config.ini that starts it.
  void WriteObjectsMap(const std::string& map, const std::vector<Placed>& objects)
  {
    auto* level = new BlankState();
    for (const Placed& placed : objects)
      AttachScripts(level->mManagedObjects.Create(level, true, placed.name), placed.scripts)->enabled = placed.enabled;
    WriteMapFile(*level, (dir / map).string());
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig(map);
  }

  // A script component on `object` running the scripts named, as a map
  // stores it (the instances are made when the game loads the map).
  static CScript* AttachScripts(GameObject* object, const std::vector<std::string>& scripts)
  {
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
    return component;
  }

  void WriteScript(const std::string& name, const std::string& text)
  {
    std::ofstream(dir / "Assets/Scripts" / name, std::ios::trunc) << text;
  }

  void MakeFifo(const std::filesystem::path& path)
  {
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
  void LinkToZero(const std::filesystem::path& path)
  {
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
  }

  std::filesystem::path dir;
};

// A game of the test's own map and scripts, with the sample's input settings.
class OwnScriptsGame : public HeadlessGame
{
public:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini"}; }
  // The end of a run's output, for a failure's message.
  static std::string Tail(const std::string& output)
  {
    return output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
  }
};

// The sample's start map with the console on.
class SampleMapGame : public HeadlessGame
{
public:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini", "StartMap.xml"}; }
  void SetUp() override
  {
    HeadlessGame::SetUp();
    if (!IsSkipped())
      WriteConfig("StartMap.xml", false);
  }
  // The game's output after `frames` frames, having checked that it ended with 0.
  std::string RunChecked(int frames)
  {
    const HeadlessRun run = Run(frames);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
  }
};
