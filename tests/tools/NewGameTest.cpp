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
const char* const kMissingLines[] = {"not found",    "Could not find",     "cannot be read", "does not exist",
                                     "stays silent", "declares no player", "ERROR",          "could not be made"};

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
  for (const char* file :
       {"Config.ini", "ConfigInput.ini", "Start.xml", "levels/Start.cpp", "Assets/Scripts/Game.as",
        "Assets/Scripts/Player.as", "Assets/Scripts/_ASRegistrations_.as", "Assets/Scripts/TemplateScript.as",
        "Assets/EditorAssets/EditorFont.png", "Assets/Textures/Monster.png", "Assets/Shaders/QuarnColor.fx"})
    EXPECT_TRUE(fs::is_regular_file(dir / file)) << file;
  // The seven values the guide lists, the last one as the sample has it.
  const std::string config = ReadWholeFile(dir / "Config.ini");
  EXPECT_EQ(CountOf(config, "\t"), 7) << config;
  EXPECT_EQ(CountOf(config, "\nExtra:\tnone\n"), 1) << config;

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
  EXPECT_EQ(CountOf(run.output,
                    "ConfigInput.ini binds no Ctrl, Alt, Del for player 0, so this stays silent: "
                    "Ctrl+Alt+Del held together minimises the window"),
            1)
      << run.output;
  EXPECT_EQ(CountOf(run.output, "ConfigInput.ini binds no MouseLClick for player 0, so this stays silent: "), 1)
      << run.output;
  // Player.as asks player 0 for Right and Left, Game.as for Quit, both ask player 1.
  EXPECT_EQ(CountOf(run.output, "Could not find input name: "), 3) << run.output;
  EXPECT_EQ(CountOf(run.output, "Could not find input name: Quit for player 0 ("), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Could not find input name: Right for player 0 ("), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Could not find input name: Left for player 0 ("), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Player does not exist"), 1) << run.output;
}

// A game folder without the engine's effects and fallback image, and a level
// naming a script, a prefab's texture and sound and a sprite the folder lacks:
// one run of the level tool names each file, and no line without a name.
TEST_F(NewGameTest, TheLevelToolNamesEveryMissingFileInOneRun)
{
  ASSERT_EQ(NewGame(dir).exitCode, 0);
  const std::string startMap = ReadWholeFile(dir / "Start.xml");
  fs::remove_all(dir / "Assets" / "Shaders");
  fs::remove(dir / "Assets" / "Textures" / "Monster.png");
  std::ofstream(dir / "levels" / "Start.cpp", std::ios::trunc) << R"(#include "tools/LevelRegistry.h"

BRIVEL_LEVEL(level)
{
  GameObject* hero = level.Object("Hero", 0, 0);
  level.StoreValue(level.AttachScript(hero, "Hero.as"), "speed", "2");
  GameObject* coin = level.Object("Coin", 1, 0);
  level.Sprite(coin, "Coin.png");
  level.Sound(coin, "Ding.wav");
  level.MakePrefab(coin);
  level.Sprite(level.Object("Wall", 2, 0), "Brick.png");
  level.Save();
}
)";
  const fs::path log = root / "levels.log";
  const std::string command = "cd '" + dir.string() + "' && BRIVEL_BUILD='" + BRIVEL_BINARY_DIR +
                              "' BRIVEL_ENGINE_BUILT=1 '" + BRIVEL_SOURCE_DIR + "/tools/levels.sh' > '" + log.string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadWholeFile(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  for (const char* named : {"PostProcessShader.fx", "debug.fx", "QuarnColor.fx", "Assets/Textures/Monster.png",
                            "names the script \"Hero.as\"", "names the texture \"Coin.png\"",
                            "names the sound \"Assets/Sounds/Ding.wav\"", "names the texture \"Brick.png\""})
    EXPECT_GE(CountOf(output, named), 1) << named << "\n" << output;
  // The graphics calls' traces name no file; the lines beside them do.
  for (const char* unnamed : {"Unexpected error encountered", "D3DX11CompileFromFile", "D3DX11_ERR_INVALID_DATA"})
    EXPECT_EQ(CountOf(output, unnamed), 0) << unnamed << "\n" << output;
  EXPECT_EQ(ReadWholeFile(dir / "Start.xml"), startMap) << "a level that lacks files is not written";
  EXPECT_FALSE(fs::exists(dir / "Assets" / "Prefabs" / "Coin.prefab"));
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
