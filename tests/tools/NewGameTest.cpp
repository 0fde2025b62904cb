// tools/new-game.sh as a new user runs it: a game folder made outside the
// engine, its first level built with its own level tool, and the game run
// headless at once, with nothing missing told.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessGame.h"
#include "TextCount.h"

namespace
{
namespace fs = std::filesystem;

// What a game that lacks nothing never logs.
const char* const kMissingLines[] = {"not found", "Could not find", "cannot be read", "does not exist",
                                     "stays silent", "declares no player", "ERROR", "could not be made"};

class NewGameTest : public HeadlessGame
{
public:
  std::vector<const char*> SampleFiles() const override { return {}; }
  void SetUp() override
  {
    HeadlessGame::SetUp();
    if (IsSkipped())
      return;
    root = dir;
    dir = root / "My Game";  // a name with a space, as users give
  }
  void TearDown() override
  {
    if (!root.empty())
      fs::remove_all(root);
    dir.clear();
  }

  // new-game.sh on `folder` with the engine of this build; its exit code and output.
  HeadlessRun NewGame(const fs::path& folder)
  {
    const fs::path log = root / "new-game.log";
    const std::string command = "cd '" + root.string() + "' && BRIVEL_BUILD='" + BRIVEL_BINARY_DIR +
                                "' BRIVEL_ENGINE_BUILT=1 '" + BRIVEL_SOURCE_DIR + "/tools/new-game.sh' '" +
                                folder.string() + "' > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    HeadlessRun result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ReadWholeFile(log);
    return result;
  }

  fs::path root;
};

TEST_F(NewGameTest, MakesAGameThatRunsAtOnceWithNothingMissing)
{
  const HeadlessRun made = NewGame(dir);
  ASSERT_EQ(made.exitCode, 0) << made.output;
  EXPECT_EQ(CountOf(made.output, "Wrote Start.xml\n"), 1) << made.output;
  EXPECT_EQ(CountOf(made.output, "Run it:"), 1) << made.output;
  for (const char* file : {"Config.ini", "ConfigInput.ini", "Start.xml", "levels/Start.cpp", "Assets/Scripts/Game.as",
                           "Assets/Scripts/Player.as", "Assets/Scripts/_ASRegistrations_.as",
                           "Assets/Scripts/TemplateScript.as", "Assets/EditorAssets/EditorFont.png",
                           "Assets/Textures/Monster.png", "Assets/Shaders/QuarnColor.fx"})
    EXPECT_TRUE(fs::is_regular_file(dir / file)) << file;

  const HeadlessRun run = Run(300);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "Loading new state from Start.xml"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Game: started"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Player: ready, speed 4"), 1) << run.output;
  for (const char* line : kMissingLines)
    EXPECT_EQ(CountOf(run.output, line), 0) << line << "\n" << run.output;
}

// A ConfigInput.ini without the engine's names and without what the game's
// scripts ask for every frame: each is told once over many frames.
TEST_F(NewGameTest, InputNamesTheSettingsLackAreToldOnce)
{
  ASSERT_EQ(NewGame(dir).exitCode, 0);
  std::ofstream(dir / "ConfigInput.ini", std::ios::trunc) << "Player: 0\nJump Key: 32 Button: 0\n";
  const HeadlessRun run = Run(600);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "ConfigInput.ini binds no Ctrl, Alt, Del for player 0, so this stays silent: "
                                "Ctrl+Alt+Del held together minimises the window"),
            1)
      << run.output;
  EXPECT_EQ(CountOf(run.output, "ConfigInput.ini binds no MouseLClick for player 0, so this stays silent: "),
            1)
      << run.output;
  // Player.as asks player 0 for Right and Left and player 1 for more.
  EXPECT_EQ(CountOf(run.output, "Could not find input name: "), 2) << run.output;
  EXPECT_EQ(CountOf(run.output, "Could not find input name: Right for player 0 ("), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Could not find input name: Left for player 0 ("), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Player does not exist"), 1) << run.output;
}

TEST_F(NewGameTest, RefusesAFolderThatIsNotEmptyAndChangesNothing)
{
  fs::create_directories(dir);
  std::ofstream(dir / "notes.txt") << "mine";
  const HeadlessRun refused = NewGame(dir);
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_EQ(CountOf(refused.output, "is not empty"), 1) << refused.output;
  EXPECT_EQ(ReadWholeFile(dir / "notes.txt"), "mine");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  std::ofstream(root / "a file") << "mine";
  const HeadlessRun file = NewGame(root / "a file");
  EXPECT_NE(file.exitCode, 0);
  EXPECT_EQ(CountOf(file.output, "is not a folder"), 1) << file.output;
  EXPECT_EQ(ReadWholeFile(root / "a file"), "mine");
}
}  // namespace
