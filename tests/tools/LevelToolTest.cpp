// The level tool: the sample's tool writes every level cleanly, the same bytes
// run after run, and the maps in the repository are what it writes; it runs
// only in its own game's folder. A game of its own keeps its level files in
// its own folder and builds its tool there with tools/levels.sh. Names and
// values are checked by the engine's own rules: what the game would refuse or
// read differently, the tool refuses. Levels make prefabs the engine reads.
// Everything here is written below the build folder.

#include <gtest/gtest.h>

#include <angelscript.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestScratch.h"
#include "TextCount.h"
#include "WorkingFolder.h"
#include "core/Config.h"
#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GUIViewModel.h"
#include "objects/GameObject.h"
#include "persistence/Prefab.h"
#include "persistence/StateSerializer.h"
#include "physics/CPhysics.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptObjectsPool.h"
#include "services/Texture2D.h"
#include "tools/LevelBuilder.h"
#include "tools/LevelNameCheck.h"
#include "tools/LevelTool.h"

namespace
{
namespace fs = std::filesystem;

const fs::path kSource = BRIVEL_SOURCE_DIR;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif
const fs::path kTool = fs::path(BRIVEL_BINARY_DIR) / "make_start_map";

struct RunResult
{
  int exitCode = -1;
  std::string output;
};

// Runs a command from `folder`, standard error with standard output.
RunResult RunIn(const fs::path& folder, const std::string& command)
{
  const fs::path log = fs::path(TestScratchDir()) / "run.log";
  const std::string line = "cd '" + folder.string() + "' && " + command + " > '" + log.string() + "' 2>&1";
  RunResult result;
  const int status = std::system(line.c_str());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

RunResult RunTool(const std::string& arguments) { return RunIn(kSource, "'" + kTool.string() + "' " + arguments); }

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> LevelFiles()
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSource / "tools" / "levels"))
    if (entry.path().extension() == ".cpp")
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::vector<std::string>& names)
{
  std::string joined;
  for (const std::string& name : names)
    joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// The output of a clean run: one line per level written, nothing else.
std::string WroteLines(const fs::path& folder, const std::vector<std::string>& levels)
{
  std::string lines;
  for (const std::string& level : levels)
    lines += "Wrote " + (folder / (level + ".xml")).string() + "\n";
  return lines;
}

// A game folder of the test's, below the build folder: a copy of the
// sample's Assets/.
fs::path MakeGameFolder(const std::string& name)
{
  const fs::path game = fs::path(TestScratchDir()) / name;
  fs::remove_all(game);
  fs::create_directories(game);
  fs::copy(kSource / "Assets", game / "Assets", fs::copy_options::recursive);
  return game;
}

class LevelToolTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!fs::exists(kTool))
      GTEST_SKIP() << "the level tool is not built in this build directory";
    out = fs::path(TestScratchDir()) / "levels";
    fs::remove_all(out);
    fs::create_directories(out);
  }
  fs::path out;
};

TEST_F(LevelToolTest, WritesEveryLevelCleanlyTheSameEachRunAsTheRepositoryHasThem)
{
  const std::vector<std::string> levels = LevelFiles();
  ASSERT_GE(levels.size(), 2u);
  EXPECT_EQ(RunTool("--list").output, [&] {
    std::string list;
    for (const std::string& level : levels)
      list += level + "\n";
    return list;
  }());

  RunResult run = RunTool("--out '" + out.string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Which levels, then no log line at all: no effect, sound or component the
  // engine complains of.
  EXPECT_EQ(run.output, "Levels of the game in " + kSource.string() + " (tools/levels/): " + Joined(levels) + "\n" +
                            WroteLines(out, levels));
  for (const std::string& level : levels)
  {
    SCOPED_TRACE(level);
    const std::string first = ReadFile(out / (level + ".xml"));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, ReadFile(kSource / (level + ".xml")))
        << level << ".xml in the repository is not what tools/levels/" << level
        << ".cpp writes: run the level tool again (see docs/making-a-game.md)";
    fs::rename(out / (level + ".xml"), out / (level + ".first"));
  }
  run = RunTool("--out '" + out.string() + "' " + levels.front());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, WroteLines(out, {levels.front()})) << "named levels are written without the list";
  run = RunTool("--out '" + out.string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& level : levels)
    EXPECT_EQ(ReadFile(out / (level + ".xml")), ReadFile(out / (level + ".first"))) << level << " changed between runs";
}

TEST_F(LevelToolTest, RefusesWhatItCannotDoWithAReason)
{
  // Another game's folder: the sample's levels are not its levels.
  const fs::path other = fs::path(TestScratchDir()) / "other_game";
  fs::create_directories(other / "Assets");
  struct
  {
    const char* name;
    fs::path folder;
    std::string arguments;
    std::string said;
  } cases[] = {
      {"unknown level", kSource, "NoSuchLevel", "no level NoSuchLevel in tools/levels/"},
      {"unknown option", kSource, "--fast", "unknown option --fast"},
      {"not in a game's folder", "/", "",
       "no Assets folder here: run the tool from the game's folder (" + kSource.string() + ")"},
      {"another game's folder", other, "StartMap",
       "this tool writes the levels of the game in " + kSource.string() + " (tools/levels/), not of the game in " +
           fs::canonical(other).generic_string() + ": build and run a game's own levels from its folder with " +
           (kSource / "tools" / "levels.sh").string()},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const RunResult run = RunIn(c.folder, "'" + kTool.string() + "' " + c.arguments);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
  EXPECT_FALSE(fs::exists(other / "StartMap.xml"));
}

// A level a game of its own writes first: a camera, a static crate and a sign
// with a script, made in this order; a prefab besides.
const char* const kCaveLevel = R"(#include "levels/Common.h"

BRIVEL_LEVEL(level)
{
  GameObject* camera = level.Object("Main Camera", 0, 0, -10);
  level.Add<CCamera>(camera);
  GameObject* crate = level.Object("Cave Crate", 1, 2, 0, 2, 1);
  level.Sprite(crate, "Crate.png");
  level.Body(crate, 0.0f);
  GameObject* sign = level.Object("Sign", -3, 3, -2);
  level.Text(sign, kSignText, 0.5f, Color(1, 1, 1, 1));
  level.AttachScript(sign, "Spinner.as");
  GameObject* coin = level.Object("Coin", 0, 0);
  level.Sprite(coin, "Ball.png");
  level.MakePrefab(coin);
  level.Save();
}
)";

// A level file built from the game's folder and run there, its maps loaded by
// the engine; a level file added later is built by the next run, with no
// build file touched; a level that names what the game lacks fails the run
// and writes nothing; the game's tool refuses to run for another game.
TEST_F(LevelToolTest, AGameBuildsItsOwnLevelFilesFromItsOwnFolder)
{
  const fs::path game = MakeGameFolder("own_game");
  fs::create_directories(game / "levels");
  // Level files may share a header of the game's.
  std::ofstream(game / "levels" / "Common.h") << "#pragma once\n#include \"render/CCamera.h\"\n"
                                                 "#include \"tools/LevelRegistry.h\"\n"
                                                 "constexpr const char* kSignText = \"Made by a test\";\n";
  std::ofstream(game / "levels" / "Cave.cpp") << kCaveLevel;
  const std::string levels = "BRIVEL_BUILD='" + std::string(BRIVEL_BINARY_DIR) + "' BRIVEL_ENGINE_BUILT=1 '" +
                             (kSource / "tools" / "levels.sh").string() + "'";
  const std::string shownGame = fs::canonical(game).generic_string();
  RunResult run = RunIn(game, levels);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "Levels of the game in " + shownGame +
                            " (levels/): Cave\nWrote Assets/Prefabs/Coin.prefab\n"
                            "Wrote Cave.xml\n");
  const std::string text = ReadFile(game / "Cave.xml");
  const size_t camera = text.find("<mName>Main Camera</mName>");
  const size_t crate = text.find("<mName>Cave Crate</mName>");
  const size_t sign = text.find("<mName>Sign</mName>");
  ASSERT_NE(sign, std::string::npos);
  EXPECT_TRUE(camera < crate && crate < sign) << "the objects are not in the order the level made them";
  EXPECT_EQ(text.find("<mName>Coin</mName>"), std::string::npos) << "a prefab's object stays out of the map";
  EXPECT_TRUE(fs::is_regular_file(game / "Assets" / "Prefabs" / "Coin.prefab"));

  // A new level, one that fails, and nothing else changed.
  const std::string buildFiles = ReadFile(kSource / "CMakeLists.txt") + ReadFile(kSource / "tests" / "CMakeLists.txt");
  std::ofstream(game / "levels" / "Forest.cpp") << "#include \"levels/Common.h\"\n\nBRIVEL_LEVEL(level)\n{\n"
                                                   "  level.Add<CCamera>(level.Object(\"Main Camera\", 0, 0, -10));\n"
                                                   "  level.Save();\n}\n";
  std::ofstream(game / "levels" / "Swamp.cpp") << "#include \"levels/Common.h\"\n\nBRIVEL_LEVEL(level)\n{\n"
                                                  "  level.Sprite(level.Object(\"Log\", 0, 0), \"log.png\");\n"
                                                  "  level.Save();\n}\n";
  run = RunIn(game, levels + " Forest");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "Wrote Forest.xml\n");
  run = RunIn(game, levels + " --list");
  EXPECT_EQ(run.output, "Cave\nForest\nSwamp\n");
  run = RunIn(game, levels + " Swamp");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(
      run.output.find("levels.sh: level Swamp: it names what the game folder " + shownGame +
                      " lacks, so Swamp.xml was not written:\n  the object \"Log\" names the texture \"log.png\", "
                      "which is not in " +
                      shownGame + "/Assets/Textures"),
      std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(game / "Swamp.xml"));
  // Every level, one that never saves and one failing: the opening line
  // comes first, each failure where it happened, and nothing is written.
  std::ofstream(game / "levels" / "Bog.cpp") << "#include \"levels/Common.h\"\n\nBRIVEL_LEVEL(level)\n{\n"
                                                "  level.Object(\"Reed\", 0, 0);\n}\n";
  const std::string forest = ReadFile(game / "Forest.xml");
  run = RunIn(game, levels);
  fs::remove(game / "levels" / "Bog.cpp");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(run.output.rfind("Levels of the game in " + shownGame +
                                 " (levels/): Bog, Cave, Forest, Swamp\nlevels.sh: level Bog did not call Save\n",
                             0),
            0u)
      << run.output;
  EXPECT_EQ(CountOf(run.output, "Levels of the game in "), 1) << run.output;
  EXPECT_NE(run.output.find("levels.sh: level Swamp: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Wrote "), std::string::npos) << run.output;
  EXPECT_EQ(ReadFile(game / "Forest.xml"), forest);
  EXPECT_EQ(ReadFile(kSource / "CMakeLists.txt") + ReadFile(kSource / "tests" / "CMakeLists.txt"), buildFiles);
  // The game's tool in the sample's folder.
  run = RunIn(kSource, "'" + (game / "build-levels" / "make_start_map").string() + "' Forest");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("this tool writes the levels of the game in " + shownGame + " (levels/)"),
            std::string::npos)
      << run.output;
  // Without level files there is nothing to build, and it says where they go.
  const fs::path bare = MakeGameFolder("bare_game");
  run = RunIn(bare, levels);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("no level files in " + fs::canonical(bare).generic_string() + "/levels/"),
            std::string::npos)
      << run.output;

  // The engine, in the game's folder, loads the map.
  bool loaded = false;
  {
    const WorkingFolder in(game);
    StartLevelToolEngine();
    loaded = StateSerializer().LoadState(true, "Cave.xml");
  }
  ASSERT_TRUE(loaded);
  BaseState* level = GSM::GetInstance()->GetTopState();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->mManagedObjects.Count(), 3u);
  std::map<std::string, GameObject*> objects;
  for (GameObject* g : level->mManagedObjects.Live())
    objects[g->mName] = g;
  ASSERT_TRUE(objects["Main Camera"] && objects["Cave Crate"] && objects["Sign"]);
  EXPECT_NE(objects["Main Camera"]->GetComponent<CCamera>(), nullptr);
  EXPECT_EQ(objects["Cave Crate"]->transform->position.y, 2.0f);
  EXPECT_EQ(objects["Cave Crate"]->transform->scale.x, 2.0f);
  auto* sprite = objects["Cave Crate"]->GetComponent<CMeshRenderer>();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->mMaterial.GetTexture(), nullptr);
  EXPECT_EQ(sprite->mMaterial.GetTexture()->mName, "Crate.png");
  ASSERT_NE(objects["Cave Crate"]->GetComponent<CPhysics>(), nullptr);
  EXPECT_EQ(objects["Cave Crate"]->GetComponent<CPhysics>()->GetMass(), 0.0f);
  auto* font = objects["Sign"]->GetComponent<CFontRenderer>();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->text.Str(), "Made by a test");
  auto* scripts = objects["Sign"]->GetComponent<CScript>();
  ASSERT_NE(scripts, nullptr);
  ASSERT_EQ(scripts->scripts.size(), 1u);
  EXPECT_EQ(scripts->scripts.front()->scriptName, "Spinner.as");
  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
}

// Alpha and Charlie each make a crate and a coin prefab, placed by the run's
// ROUND (the levels as edited between two runs); Bravo fails as BRAVO_FAILS
// says, in the ways a level goes wrong.
const char* const kRoundHeader = R"(#pragma once
#include <cstdlib>
#include <string>
#include "tools/LevelRegistry.h"

inline float Round() { return std::getenv("ROUND") ? std::stof(std::getenv("ROUND")) : 1.0f; }

inline void CrateAndCoin(LevelBuilder& level, const std::string& name)
{
  level.Sprite(level.Object(name + " Crate", Round(), 0), "Crate.png");
  GameObject* coin = level.Object(name + "Coin", 0, Round());
  level.Sprite(coin, "Ball.png");
  level.MakePrefab(coin);
  level.Save();
}
)";

const char* const kBravoLevel = R"(#include <stdexcept>
#include "levels/Round.h"
#include "objects/CTransform.h"

BRIVEL_LEVEL(level)
{
  const std::string fails = std::getenv("BRAVO_FAILS") ? std::getenv("BRAVO_FAILS") : "";
  GameObject* rock = level.Object("Rock", Round(), 0);
  if (fails == "throws")
    throw std::runtime_error("the cave collapsed");
  if (fails == "throws an int")
    throw 7;
  if (fails == "null object")
    level.Sprite(nullptr, "Crate.png");
  if (fails == "null script")
    level.StoreValue(nullptr, "speed", "1");
  if (fails == "missing texture")
    level.Sprite(rock, "Nope.png");
  if (fails == "null pointer")
  {
    GameObject* volatile missing = nullptr;
    missing->transform->position.x = 1;
  }
  if (fails == "abort")
    std::abort();
  if (fails == "a ring of three")
  {
    GameObject* body = level.Object("Body", 0, 0);
    GameObject* arm = level.Object("Arm", 1, 0);
    GameObject* hand = level.Object("Hand", 2, 0);
    arm->mParent = body;
    hand->mParent = arm;
    body->mParent = hand;
  }
  if (fails == "a ring of one")
  {
    GameObject* gem = level.Object("Gem", 0, 0);
    level.MakePrefab(gem);
    gem->mParent = gem;
  }
  if (fails != "never saves")
    level.Save();
}
)";

// One level failing in any way leaves every map and prefab of the game as it
// was, those of the levels before it as well as after, and the tool's line
// names the level; a file that cannot be written is found before any is
// replaced. No temporary file is left behind.
TEST_F(LevelToolTest, AFailingLevelLeavesEveryFileOfTheGameAsItWas)
{
  const fs::path game = MakeGameFolder("all_or_none_game");
  fs::create_directories(game / "levels");
  std::ofstream(game / "levels" / "Round.h") << kRoundHeader;
  std::ofstream(game / "levels" / "Alpha.cpp") << "#include \"levels/Round.h\"\n\n"
                                                  "BRIVEL_LEVEL(level) { CrateAndCoin(level, \"Alpha\"); }\n";
  std::ofstream(game / "levels" / "Bravo.cpp") << kBravoLevel;
  std::ofstream(game / "levels" / "Charlie.cpp") << "#include \"levels/Round.h\"\n\n"
                                                    "BRIVEL_LEVEL(level) { CrateAndCoin(level, \"Charlie\"); }\n";
  const std::string levels = "BRIVEL_BUILD='" + std::string(BRIVEL_BINARY_DIR) + "' BRIVEL_ENGINE_BUILT=1 '" +
                             (kSource / "tools" / "levels.sh").string() + "'";
  const std::vector<fs::path> files = {"Alpha.xml", "Bravo.xml", "Charlie.xml", "Assets/Prefabs/AlphaCoin.prefab",
                                       "Assets/Prefabs/CharlieCoin.prefab"};
  const auto contents = [&] {
    std::map<fs::path, std::string> read;
    for (const fs::path& file : files)
      read[file] = ReadFile(game / file);
    return read;
  };
  const auto temporaries = [&] {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(game))
      if (entry.path().filename().string().find(".tmp") != std::string::npos)
        left.push_back(entry.path().string());
    return left;
  };
  RunResult run = RunIn(game, "ROUND=1 " + levels);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Wrote Assets/Prefabs/AlphaCoin.prefab\nWrote Alpha.xml\nWrote Bravo.xml\n"
                            "Wrote Assets/Prefabs/CharlieCoin.prefab\nWrote Charlie.xml\n"),
            std::string::npos)
      << run.output;
  const std::map<fs::path, std::string> before = contents();

  const fs::path readOnly = game / "Charlie.xml";
  const struct
  {
    const char* fails;
    int exitCode;  // a fatal signal: the shell's 128 + the signal
    std::string said;
  } cases[] = {
      {"throws", 1, "levels.sh: level Bravo: the cave collapsed\n"},
      {"throws an int", 1, "levels.sh: level Bravo: it threw something that is not a std::exception\n"},
      {"null object", 1, "levels.sh: level Bravo: Sprite was given a null object"},
      {"null script", 1, "levels.sh: level Bravo: StoreValue was given a null script"},
      {"missing texture", 1, "levels.sh: level Bravo: it names what the game folder"},
      {"a ring of three", 1,
       "levels.sh: level Bravo: its objects' parents would not load as it set them, so Bravo.xml was not written:\n"
       "  the parents form a ring: \"Body\" > \"Hand\" > \"Arm\" > \"Body\"\n"},
      {"a ring of one", 1,
       "levels.sh: level Bravo: its objects' parents would not load as it set them, so Bravo.xml was not written:\n"
       "  the parents form a ring: \"Gem\" > \"Gem\"\n"},
      {"never saves", 1, "levels.sh: level Bravo did not call Save\n"},
      {"null pointer", 128 + SIGSEGV, "levels.sh: level Bravo ended the tool while it was being built (signal SIGSEGV"},
      {"abort", 128 + SIGABRT, "levels.sh: level Bravo ended the tool while it was being built (signal SIGABRT"},
      {"", 1, "levels.sh: could not write Charlie.xml (the file is read-only)"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.fails);
    const bool fileFails = std::string(c.fails).empty();
    if (fileFails)
      fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    run = RunIn(game, "ROUND=2 BRAVO_FAILS='" + std::string(c.fails) + "' " + levels);
    if (fileFails)
      fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
    std::string said = c.said;
    if (kSanitized)
    {
      // The sanitizer reports a fault and ends the run its own way (an abort
      // after its report of a bad read), so only the level is sure.
      EXPECT_NE(run.exitCode, 0) << run.output;
      if (const size_t signal = said.find("(signal "); signal != std::string::npos)
        said.resize(signal + 8);
    }
    else
      EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no map or prefab was written"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Wrote "), std::string::npos) << run.output;
    EXPECT_TRUE(contents() == before) << "a failing run changed the game's files";
    EXPECT_FALSE(fs::exists(game / "Assets" / "Prefabs" / "Gem.prefab"));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
  }
  // The edits were there to write: a clean run writes them all.
  run = RunIn(game, "ROUND=2 " + levels);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::map<fs::path, std::string> after = contents();
  for (const fs::path& file : files)
    EXPECT_NE(after.at(file), before.at(file)) << file;
}

// Alpha stands in for a slow disk: with STALL_AT=<n>, the n-th temporary
// file the tool syncs is held there, once "stalled" is made in the game's
// folder, until a signal ends the tool; with RENAME_STALL_AT=<n>, the n-th
// rename waits, once "renaming" is made, until a SIGINT is pending. Bravo,
// with LOOP set, never ends once "looping" is made.
const char* const kStallingAlpha = R"(#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "levels/Round.h"

extern "C" int fsync(int fd)
{
  static int synced = 0;
  const char* at = std::getenv("STALL_AT");
  char link[64];
  char name[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, name, sizeof name);
  if (at && length > 0 && std::string(name, length).find(".tmp") != std::string::npos && ++synced == std::atoi(at))
  {
    close(open("stalled", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    for (;;)
      pause();
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to)
{
  static int renamed = 0;
  const char* at = std::getenv("RENAME_STALL_AT");
  if (at && ++renamed == std::atoi(at))
  {
    close(open("renaming", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    sigset_t pending;
    while (sigpending(&pending) == 0 && !sigismember(&pending, SIGINT))
      usleep(1000);
  }
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

BRIVEL_LEVEL(level) { CrateAndCoin(level, "Alpha"); }
)";

const char* const kLoopingBravo = R"(#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include "levels/Round.h"

BRIVEL_LEVEL(level)
{
  if (std::getenv("LOOP"))
  {
    close(open("looping", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    while (std::getenv("LOOP"))
    {
    }
  }
  CrateAndCoin(level, "Bravo");
}
)";

// A command started from `folder` after `setup` (shell commands), with the
// signals of a fresh process, standard error with standard output into
// `log`. Its process is the command's own: the shell and env give way to it.
pid_t StartIn(const fs::path& folder, const std::string& setup, const std::string& command, const fs::path& log)
{
  const std::string line =
      "cd '" + folder.string() + "' || exit 1; " + setup + " exec env " + command + " > '" + log.string() + "' 2>&1";
  const pid_t child = ::fork();
  if (child == 0)
  {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ})
      std::signal(signal, SIG_DFL);
    ::execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

// Waits until `file` appears: true, or false when the process ended first.
// The limit is far above what the work takes.
bool AppearsWhileRunning(const fs::path& file, pid_t process)
{
  for (int waited = 0; waited < 600 * 100; ++waited)
  {
    if (fs::exists(file))
      return true;
    if (::waitpid(process, nullptr, WNOHANG) == process)
      return false;
    ::usleep(10 * 1000);
  }
  return false;
}

// Ctrl-C and the other signals that stop the tool from outside, while the
// files are written, leave every old map and prefab whole and no temporary
// file, and end the tool by the signal; a level that never ends, stopped, is
// named; a file-size limit fails the write with its reason. Once the files
// are being put in place, a stop waits until they all are. What a run that
// was killed outright left is removed by the next run, and only that.
TEST_F(LevelToolTest, AStoppedRunLeavesTheOldFilesAndNoTemporaryFile)
{
  const fs::path game = MakeGameFolder("stopped_game");
  fs::create_directories(game / "levels");
  std::ofstream(game / "levels" / "Round.h") << kRoundHeader;
  std::ofstream(game / "levels" / "Alpha.cpp") << kStallingAlpha;
  std::ofstream(game / "levels" / "Bravo.cpp") << kLoopingBravo;
  std::ofstream(game / "levels" / "Charlie.cpp") << "#include \"levels/Round.h\"\n\n"
                                                    "BRIVEL_LEVEL(level) { CrateAndCoin(level, \"Charlie\"); }\n";
  const std::string levels = "BRIVEL_BUILD='" + std::string(BRIVEL_BINARY_DIR) + "' BRIVEL_ENGINE_BUILT=1 '" +
                             (kSource / "tools" / "levels.sh").string() + "'";
  const std::vector<fs::path> files = {"Alpha.xml",
                                       "Bravo.xml",
                                       "Charlie.xml",
                                       "Assets/Prefabs/AlphaCoin.prefab",
                                       "Assets/Prefabs/BravoCoin.prefab",
                                       "Assets/Prefabs/CharlieCoin.prefab"};
  const auto contents = [&] {
    std::map<fs::path, std::string> read;
    for (const fs::path& file : files)
      read[file] = ReadFile(game / file);
    return read;
  };
  const auto temporaries = [&] {
    std::set<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(game))
      if (entry.path().filename().string().find(".tmp") != std::string::npos)
        left.insert(entry.path().lexically_relative(game).string());
    return left;
  };
  RunResult run = RunIn(game, "ROUND=1 " + levels);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::map<fs::path, std::string> before = contents();
  const fs::path log = fs::path(TestScratchDir()) / "stopped.log";
  // Started with the edits of a second round, held while the fourth file's
  // text (Bravo.xml's) is synced: Alpha's are on disk beside their files.
  const auto startStalled = [&](const std::string& limits) {
    fs::remove(game / "stalled");
    const pid_t tool = StartIn(game, limits, "ROUND=2 STALL_AT=4 " + levels, log);
    EXPECT_TRUE(AppearsWhileRunning(game / "stalled", tool)) << ReadFile(log);
    EXPECT_EQ(temporaries().size(), 4u);
    return tool;
  };
  const auto endedBy = [](pid_t tool) {
    int status = 0;
    ::waitpid(tool, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  };

  const struct
  {
    int signal;
    const char* name;
  } stops[] = {
      {SIGINT, "SIGINT, an interrupt: Ctrl-C"},
      {SIGTERM, "SIGTERM, a request to end: kill"},
      {SIGHUP, "SIGHUP, the terminal was closed"},
      {SIGQUIT, "SIGQUIT, a quit: Ctrl-\\"},
  };
  for (const auto& stop : stops)
  {
    SCOPED_TRACE(stop.name);
    // No core file of SIGQUIT's in the game's folder.
    const pid_t tool = startStalled("ulimit -c 0;");
    ::kill(tool, stop.signal);
    EXPECT_EQ(endedBy(tool), stop.signal);
    const std::string output = ReadFile(log);
    EXPECT_NE(output.find(std::string("levels.sh: stopped while the files were written (signal ") + stop.name +
                          "); no map or prefab was written, and the temporary files beside them were removed\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Wrote "), std::string::npos) << output;
    EXPECT_TRUE(contents() == before) << "a stopped run changed the game's files";
    EXPECT_EQ(temporaries(), std::set<std::string>{});
  }

  // A level that never ends, stopped by Ctrl-C.
  {
    fs::remove(game / "looping");
    const pid_t tool = StartIn(game, "", "ROUND=2 LOOP=1 " + levels, log);
    ASSERT_TRUE(AppearsWhileRunning(game / "looping", tool)) << ReadFile(log);
    ::kill(tool, SIGINT);
    EXPECT_EQ(endedBy(tool), SIGINT);
    const std::string output = ReadFile(log);
    EXPECT_NE(output.find("levels.sh: level Bravo was being built when the tool was stopped (signal SIGINT, an "
                          "interrupt: Ctrl-C); no map or prefab was written\n"),
              std::string::npos)
        << output;
    EXPECT_TRUE(contents() == before);
  }

  // A file-size limit below a file's size: the write fails with its reason.
  // The limit is the tool's alone, its output goes through a pipe.
  {
    const std::string tool = "'" + (game / "build-levels" / "make_start_map").string() + "'";
    run = RunIn(game, "bash -c \"set -o pipefail; (ulimit -f 1; ROUND=2 exec " + tool + ") 2>&1 | cat\"");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("(File too large), so no map or prefab was written"), std::string::npos) << run.output;
    EXPECT_TRUE(contents() == before);
    EXPECT_EQ(temporaries(), std::set<std::string>{});
  }

  // Killed outright, the tool leaves its temporary files; the next run
  // removes them and says so, but not the file of a run still going (this
  // test's own process stands in for it).
  {
    const pid_t tool = startStalled("");
    const std::set<std::string> left = temporaries();
    ::kill(tool, SIGKILL);
    EXPECT_EQ(endedBy(tool), SIGKILL);
    ASSERT_EQ(temporaries(), left);
    const std::string running = "Charlie.xml.tmp" + std::to_string(::getpid()) + "-0";
    std::ofstream(game / running) << "another run's";
    run = RunIn(game, "ROUND=2 " + levels);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string named;
    for (const std::string& file : left)
      named += (named.empty() ? "" : ", ") + file;
    EXPECT_NE(run.output.find("Removed " + named + ": temporary files of an earlier run that was killed\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(temporaries(), std::set<std::string>{running});
    EXPECT_EQ(ReadFile(game / running), "another run's");
    fs::remove(game / running);
    const std::map<fs::path, std::string> after = contents();
    for (const fs::path& file : files)
      EXPECT_TRUE(after.at(file) != before.at(file)) << file << " was left as it was";
  }

  // Ctrl-C once the renames have begun waits for them: every file is new.
  {
    const std::map<fs::path, std::string> written = contents();
    fs::remove(game / "renaming");
    const pid_t tool = StartIn(game, "", "ROUND=3 RENAME_STALL_AT=3 " + levels, log);
    ASSERT_TRUE(AppearsWhileRunning(game / "renaming", tool)) << ReadFile(log);
    ::kill(tool, SIGINT);
    EXPECT_EQ(endedBy(tool), SIGINT);
    const std::map<fs::path, std::string> after = contents();
    for (const fs::path& file : files)
      EXPECT_TRUE(after.at(file) != written.at(file)) << file << " was left as it was";
    EXPECT_EQ(temporaries(), std::set<std::string>{});
    EXPECT_EQ(ReadFile(log).find("Wrote "), std::string::npos) << ReadFile(log);
  }
}

// A script with members of every kind a map may store a value for, and of
// kinds it may not.
const char* const kValuesScript = R"(int i;
float f;
double d;
bool b;
Color c;
XMFLOAT2 v2;
XMFLOAT3 v3;
XMFLOAT4 v4;
Point3 p;
QuarnString s;
uint u;
int8 i8;
int64 i64;
string str;
Rect r;
Vector vec;
GameObject@ other;
void OnStart() { }
void OnUpdate() { }
void OnEnd() { }
)";

// The levels below are built in this process, as the tool builds them, in a
// game folder of the test's: a copy of the sample's Assets/ with Values.as,
// a file just outside Assets/Scripts and the game folder, a pipe and a file
// larger than the engine reads where a script or texture should be.
class LevelBuilderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    game = MakeGameFolder("built_game");
    std::ofstream(game / "Assets" / "Scripts" / "Values.as") << kValuesScript;
    std::ofstream(game / "Assets" / "Outside.as") << kValuesScript;
    std::ofstream(game.parent_path() / "Outside.png") << ReadFile(kSource / "Assets" / "Textures" / "Crate.png");
    ASSERT_EQ(::mkfifo((game / "Assets" / "Scripts" / "Pipe.as").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((game / "Assets" / "Textures" / "Pipe.png").c_str(), 0600), 0);
    // Sparse: larger than the engine reads a script, without the bytes.
    std::ofstream(game / "Assets" / "Scripts" / "Huge.as").close();
    fs::resize_file(game / "Assets" / "Scripts" / "Huge.as", (std::uintmax_t(64) << 20) + 1);
    before = fs::current_path();
    fs::current_path(game);
    console = gConsoleEnabled;
    gConsoleEnabled = true;  // the log keeps lines only while the console is on
    StartLevelToolEngine();
  }
  void TearDown() override
  {
    GSM* gsm = GSM::GetInstance();
    while (!gsm->mStates.empty())
      gsm->RemoveState(gsm->mStates.back());
    gConsoleEnabled = console;
    if (!before.empty())
      fs::current_path(before);
  }

  // What the call refused, or "" when it did not.
  static std::string Refusal(const std::function<void()>& call)
  {
    try
    {
      call();
    }
    catch (const std::runtime_error& e)
    {
      return e.what();
    }
    return std::string();
  }

  // Loads the map as the game does and runs one frame: stored values reach
  // the scripts' members.
  BaseState* LoadAndStart(const std::string& map)
  {
    if (!StateSerializer().LoadState(true, map))
      return nullptr;
    BaseState* level = GSM::GetInstance()->GetTopState();
    level->Update();
    return level;
  }

  fs::path game;
  fs::path before;
  bool console = false;
};

// A script name is refused by the tool exactly when the engine will not
// build the script by that name: one that climbs out of the scripts folder
// or is absolute (even when a file is there), a pipe, a file too large, a
// name that differs in letter case. Asset names are held to the same folder
// rule (the engine would follow them out of the game folder).
TEST_F(LevelBuilderTest, NamesTheEngineRefusesAreRefused)
{
  const std::string absoluteScript = (game / "Assets" / "Scripts" / "Spinner.as").string();
  const struct
  {
    std::string name;
    std::string said;  // empty: accepted
  } scripts[] = {
      {"Spinner.as", ""},
      {"Spinner", ""},
      {"../Outside.as", "which the engine refuses: a script name may not be an absolute path or hold a \"..\" part"},
      {"..\\Outside.as", "which the engine refuses"},
      {"Sub/../Spinner.as", "which the engine refuses"},
      {absoluteScript, "which the engine refuses"},
      {"c:Spinner.as", "which the engine refuses"},
      {"Pipe.as", "which the engine cannot read: not a regular file"},
      {"Huge.as", "which the engine cannot read: larger than 64 MiB"},
      {"spinner.as", "(Assets/Scripts/Spinner.as differs only in letter case)"},
  };
  for (const auto& c : scripts)
  {
    SCOPED_TRACE(c.name);
    const std::string problem = LevelNameCheck().ScriptProblem("Probe", c.name);
    if (c.said.empty())
      EXPECT_EQ(problem, "");
    else
      EXPECT_TRUE(problem.rfind("the object \"Probe\" names the script \"" + c.name + "\", ", 0) == 0 &&
                  problem.find(c.said) != std::string::npos)
          << problem;
    EXPECT_EQ(ScriptObjectsPool::GetInstance()->GetScriptClass(c.name) != nullptr, problem.empty())
        << "the tool and the engine disagree";
  }

  const std::string absoluteTexture = (game / "Assets" / "Textures" / "Crate.png").string();
  const std::string outside =
      "which lies outside the game folder (a name may not be an absolute path or hold a \"..\" part)";
  const struct
  {
    std::string kind;
    std::string name;
    std::string said;
  } assets[] = {
      {"texture", "Crate.png", ""},
      {"texture", "Assets/Textures/Crate.png", ""},
      {"texture", "../Outside.png", outside},
      {"texture", absoluteTexture, outside},
      {"texture", "Pipe.png", "which the engine cannot read: not a regular file"},
      {"texture", "crate.png", "(Assets/Textures/Crate.png differs only in letter case)"},
      {"sound", "Assets/Sounds/Jump.ogg", ""},
      {"sound", "Assets/Sounds/../../../Outside.png", outside},
  };
  for (const auto& c : assets)
  {
    SCOPED_TRACE(c.name);
    const std::string problem = c.kind == "texture" ? LevelNameCheck().TextureProblem("Probe", c.name)
                                                    : LevelNameCheck().SoundProblem("Probe", c.name);
    if (c.said.empty())
      EXPECT_EQ(problem, "");
    else
      EXPECT_TRUE(problem.rfind("the object \"Probe\" names the " + c.kind + " \"" + c.name + "\", ", 0) == 0 &&
                  problem.find(c.said) != std::string::npos)
          << problem;
  }

  // A level holding such a name is not written.
  LevelBuilder level("Climb", "Climb.xml");
  level.AttachScript(level.Object("Probe", 0, 0), "../Outside.as");
  EXPECT_NE(Refusal([&] { level.Save(); }).find("names the script \"../Outside.as\", which the engine refuses"),
            std::string::npos);
  EXPECT_FALSE(fs::exists("Climb.xml"));
}

// A stored value is checked by the engine's own converter: a text it would
// read only in part, out of range, as another value or not at all is
// refused, and so is a value the map's six significant digits would change.
// What the tool takes, the game reads back as the converter writes it.
TEST_F(LevelBuilderTest, ValuesTheEngineReadsDifferentlyAreRefused)
{
  const std::string notRead = "is not a value of the type";
  const struct
  {
    const char* member;
    const char* text;
    std::string said;
  } refused[] = {
      {"f", "0x1p3", notRead + " float as the engine reads it"},
      {"f", "1.5kg", notRead + " float"},
      {"f", "1e39", notRead + " float"},
      {"f", "nan", notRead + " float"},
      {"f", "-inf", notRead + " float"},
      {"f", "", notRead + " float"},
      {"f", "3.14159265", "would be kept in the map as \"3.14159\" (a map keeps six significant digits)"},
      {"d", "0.1234567", "would be kept in the map as \"0.123457\""},
      {"d", "1e400", notRead + " double"},
      {"i", "2.5", notRead + " int"},
      {"i", "12abc", notRead + " int"},
      {"i", "2147483648", notRead + " int"},
      {"i", "0x10", notRead + " int"},
      {"b", "2", notRead + " bool as the engine reads it (0 or 1)"},
      {"b", "true", notRead + " bool"},
      {"b", "false", notRead + " bool"},
      {"b", " 1", notRead + " bool"},
      {"b", "", notRead + " bool"},
      {"c", " 0", notRead + " Color"},
      {"c", "1, 2, 3", notRead + " Color"},
      {"c", "1,,2,3", notRead + " Color"},
      {"c", "nan, inf, -1e39, 5", notRead + " Color"},
      {"c", "", notRead + " Color"},
      {"v2", "abc, 2", notRead + " XMFLOAT2"},
      {"v3", "1, 2", notRead + " XMFLOAT3"},
      {"p", "1, 2, 3, 4", notRead + " Point3"},
      {"s", "", "stores nothing: a map keeps an empty text as no value"},
  };
  const struct
  {
    const char* member;
    const char* text;
    const char* read;  // what the game's member holds, in the converter's text
  } taken[] = {
      {"f", " 2.5 ", "2.5"},
      {"f", "0.05", "0.05"},
      {"f", "1e-3", "0.001"},
      {"f", "-0", "-0"},
      {"d", "1e300", "1e+300"},
      {"i", "-2147483648", "-2147483648"},
      {"i", "+7", "7"},
      {"b", "0", "0"},
      {"b", "1", "1"},
      {"c", "0", "0, 0, 0, 1"},
      {"c", "1, 0.5, 0.25, 1", "1, 0.5, 0.25, 1"},
      {"c", "1, 2, 3, 4,", "1, 2, 3, 4"},
      {"v2", "1, 2", "1, 2"},
      {"v3", "1.5, 2, -3", "1.5, 2, -3"},
      {"v4", "1,2,3,4", "1, 2, 3, 4"},
      {"p", "1, 2, 3", "1, 2, 3"},
      {"s", "Hello, world", "Hello, world"},
  };
  LevelBuilder level("Values", "Values.xml");
  for (const auto& c : refused)
  {
    SCOPED_TRACE(std::string(c.member) + " = \"" + c.text + "\"");
    Script* script = level.AttachScript(level.Object("Refused", 0, 0), "Values.as");
    const std::string refusal = Refusal([&] { level.StoreValue(script, c.member, c.text); });
    EXPECT_NE(refusal.find("the value \"" + std::string(c.text) + "\" for the member " + c.member + " of Values.as " +
                           c.said),
              std::string::npos)
        << refusal;
    EXPECT_TRUE(script->globalVarDefaults.empty());
  }
  for (size_t i = 0; i < std::size(taken); ++i)
  {
    SCOPED_TRACE(taken[i].text);
    Script* script = level.AttachScript(level.Object("Taken" + std::to_string(i), 0, 0), "Values.as");
    EXPECT_EQ(Refusal([&] { level.StoreValue(script, taken[i].member, taken[i].text); }), "");
  }
  level.Save();

  BaseState* loaded = LoadAndStart("Values.xml");
  ASSERT_NE(loaded, nullptr);
  std::map<std::string, GameObject*> objects;
  for (GameObject* g : loaded->mManagedObjects.Live())
    objects[g->mName] = g;
  for (size_t i = 0; i < std::size(taken); ++i)
  {
    SCOPED_TRACE(taken[i].text);
    GameObject* g = objects["Taken" + std::to_string(i)];
    ASSERT_NE(g, nullptr);
    auto* scripts = g->GetComponent<CScript>();
    ASSERT_TRUE(scripts && !scripts->scripts.empty() && scripts->scripts.front()->mInstance);
    AngelScript::asIScriptObject* instance = scripts->scripts.front()->mInstance;
    std::string read = "(no such member)";
    for (AngelScript::asUINT p = 0; p < instance->GetPropertyCount(); ++p)
      if (std::string(instance->GetPropertyName(p)) == taken[i].member)
      {
        const int typeId = instance->GetPropertyTypeId(p);
        AngelScript::asITypeInfo* type = instance->GetEngine()->GetTypeInfoById(typeId);
        const std::string typeName = type ? type->GetName() : instance->GetEngine()->GetTypeDeclaration(typeId);
        read = FindViewModel(typeName)->ToString(instance->GetAddressOfProperty(p));
      }
    EXPECT_EQ(read, taken[i].read);
  }
}

// The types the refusal lists are exactly those a value is taken for: each
// listed type takes a value of its own, and every other kind is refused.
TEST_F(LevelBuilderTest, TheTypesTheMessageListsAreTheTypesThatKeepAValue)
{
  const std::map<std::string, std::pair<const char*, const char*>> good = {
      {"int", {"i", "1"}},
      {"float", {"f", "1.5"}},
      {"double", {"d", "2.5"}},
      {"bool", {"b", "1"}},
      {"Color", {"c", "0"}},
      {"XMFLOAT2", {"v2", "1, 2"}},
      {"XMFLOAT3", {"v3", "1, 2, 3"}},
      {"XMFLOAT4", {"v4", "1, 2, 3, 4"}},
      {"Point3", {"p", "1, 2, 3"}},
      {"QuarnString", {"s", "x"}},
  };
  const struct
  {
    const char* member;
    const char* type;
  } noValue[] = {{"u", "uint"}, {"i8", "int8"},    {"i64", "int64"},       {"str", "string"},
                 {"r", "Rect"}, {"vec", "Vector"}, {"other", "GameObject"}};
  LevelBuilder level("Types", "Types.xml");
  std::string listed;
  for (const auto& c : noValue)
  {
    SCOPED_TRACE(c.type);
    Script* script = level.AttachScript(level.Object("NoValue", 0, 0), "Values.as");
    const std::string refusal = Refusal([&] { level.StoreValue(script, c.member, "0"); });
    const std::string lead = "the member " + std::string(c.member) + " of Values.as is a " + c.type +
                             ", which a map keeps no value for (stored values exist for ";
    ASSERT_EQ(refusal.rfind(lead, 0), 0u) << refusal;
    listed = refusal.substr(lead.size(), refusal.find(" members)") - lead.size());
  }
  // "a, b and c": the types, each once.
  std::set<std::string> types;
  std::string rest = listed;
  for (size_t and_; (and_ = rest.find(" and ")) != std::string::npos;)
    rest.replace(and_, 5, ", ");
  for (size_t start = 0, comma;; start = comma + 2)
  {
    comma = rest.find(", ", start);
    types.insert(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos)
      break;
  }
  std::set<std::string> expected;
  for (const auto& [type, value] : good)
    expected.insert(type);
  EXPECT_EQ(types, expected) << listed;
  for (const std::string& type : types)
  {
    SCOPED_TRACE(type);
    ASSERT_TRUE(good.count(type)) << "a listed type with no member to try";
    Script* script = level.AttachScript(level.Object("Listed", 0, 0), "Values.as");
    EXPECT_EQ(Refusal([&] { level.StoreValue(script, good.at(type).first, good.at(type).second); }), "");
  }
}

// A prefab made from a level's object: written by the engine's prefab writer
// where the engine reads prefabs, with its components and stored values, and
// not in the map. A name that cannot be a file, a name the game lacks, a
// second prefab of one name or an object tied to another is refused, and
// nothing of that prefab is written.
TEST_F(LevelBuilderTest, MakesPrefabsTheEngineReads)
{
  fs::remove_all("Assets/Prefabs");  // made when missing
  {
    LevelBuilder level("Shop", "Shop.xml");
    level.Add<CCamera>(level.Object("Main Camera", 0, 0, -10));
    GameObject* coin = level.Object("Coin", 0, 0, 0, 0.5f, 0.5f);
    level.Sprite(coin, "Ball.png");
    CPhysics* body = level.Body(coin, 1.0f);
    body->mIsGravityOn = false;
    level.StoreValue(level.AttachScript(coin, "Spinner.as"), "turnPerFrame", "0.25");
    level.MakePrefab(coin);
    level.Object("Counter", 1, 1);
    level.Save();
    EXPECT_EQ(level.PrefabFiles(), std::vector<std::string>{"Assets/Prefabs/Coin.prefab"});
  }
  const std::string map = ReadFile("Shop.xml");
  EXPECT_NE(map.find("<mName>Counter</mName>"), std::string::npos);
  EXPECT_EQ(map.find("<mName>Coin</mName>"), std::string::npos);

  Prefab read;
  read.mName = "Coin";
  read.mPath = "Assets/Prefabs/Coin.prefab";
  ASSERT_NO_THROW(read.LoadFromFile());
  GameObject* dormant = read.GetDormantObject();
  ASSERT_NE(dormant, nullptr);
  EXPECT_EQ(dormant->mName, "Coin");
  EXPECT_EQ(dormant->transform->scale.x, 0.5f);
  auto* body = static_cast<CPhysics*>(dormant->FindComponent(CPhysics::ClassName(), false));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetMass(), 1.0f);
  EXPECT_FALSE(body->mIsGravityOn);
  auto* scripts = static_cast<CScript*>(dormant->FindComponent(CScript::ClassName(), false));
  ASSERT_TRUE(scripts && scripts->scripts.size() == 1u);
  ASSERT_EQ(scripts->scripts.front()->globalVarDefaults.size(), 1u);
  EXPECT_EQ(scripts->scripts.front()->globalVarDefaults.front().savedDefault, "0.25");

  const struct
  {
    const char* name;
    std::function<void(LevelBuilder&)> build;
    std::string said;
    const char* file;
  } refused[] = {
      {"a name that is no file", [](LevelBuilder& level) { level.MakePrefab(level.Object("../Coin", 0, 0)); },
       "the object \"../Coin\" cannot be a prefab: invalid prefab name", "Assets/Coin.prefab"},
      {"a texture the game lacks",
       [](LevelBuilder& level) {
         GameObject* gem = level.Object("Gem", 0, 0);
         level.Sprite(gem, "Gem.png");
         level.MakePrefab(gem);
         level.Save();
       },
       "the object \"Gem\" names the texture \"Gem.png\", which is not in", "Assets/Prefabs/Gem.prefab"},
      {"two of one name",
       [](LevelBuilder& level) {
         level.MakePrefab(level.Object("Twin", 0, 0));
         level.MakePrefab(level.Object("Twin", 1, 0));
       },
       "the level makes two prefabs named \"Twin\"", "Assets/Prefabs/Twin.prefab"},
      {"a child",
       [](LevelBuilder& level) {
         GameObject* child = level.Object("Child", 0, 0);
         child->mParent = level.Object("Parent", 0, 0);
         level.MakePrefab(child);
       },
       "the object \"Child\" cannot be a prefab: it has a parent", "Assets/Prefabs/Child.prefab"},
  };
  for (const auto& c : refused)
  {
    SCOPED_TRACE(c.name);
    LevelBuilder level("Refused", "Refused.xml");
    EXPECT_NE(Refusal([&] { c.build(level); }).find(c.said), std::string::npos);
    EXPECT_FALSE(fs::exists(c.file));
  }
  EXPECT_FALSE(fs::exists("Refused.xml"));
}

// Every call that takes an object or a script refuses a null one, and one of
// another level (its pointer is never read: it may be gone), naming the
// call; the level is still whole and saves.
TEST_F(LevelBuilderTest, EveryCallRefusesAnObjectOrScriptNotOfItsLevel)
{
  LevelBuilder other("Other", "Other.xml");
  GameObject* foreign = other.Object("Foreign", 0, 0);
  Script* foreignScript = other.AttachScript(foreign, "Spinner.as");
  const size_t foreignComponents = foreign->mComponents.size();
  LevelBuilder level("Mine", "Mine.xml");
  level.Object("Kept", 0, 0);
  const struct
  {
    const char* call;
    std::function<void(GameObject*)> use;
  } calls[] = {
      {"Add<CCamera>", [&](GameObject* g) { level.Add<CCamera>(g); }},
      {"Sprite", [&](GameObject* g) { level.Sprite(g, "Crate.png"); }},
      {"AnimatedSprite", [&](GameObject* g) { level.AnimatedSprite(g, "Crate.png"); }},
      {"Text", [&](GameObject* g) { level.Text(g, "Hi", 1, Color(1, 1, 1, 1)); }},
      {"Body", [&](GameObject* g) { level.Body(g, 1); }},
      {"Sound", [&](GameObject* g) { level.Sound(g, "Jump.ogg"); }},
      {"Mesh", [&](GameObject* g) { level.Mesh(g, "Quad.mesh"); }},
      {"AttachScript", [&](GameObject* g) { level.AttachScript(g, "Spinner.as"); }},
      {"MakePrefab", [&](GameObject* g) { level.MakePrefab(g); }},
  };
  for (const auto& c : calls)
  {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Refusal([&] { c.use(nullptr); }), std::string(c.call) + " was given a null object (GameObject* nullptr)");
    EXPECT_EQ(Refusal([&] { c.use(foreign); })
                  .rfind(std::string(c.call) + " was given an object this level does not "
                                               "hold",
                         0),
              0u);
  }
  EXPECT_EQ(Refusal([&] { level.StoreValue(nullptr, "turnPerFrame", "1"); }),
            "StoreValue was given a null script (Script* nullptr)");
  EXPECT_EQ(Refusal([&] {
              level.StoreValue(foreignScript, "turnPerFrame", "1");
            }).rfind("StoreValue was given a script no object of this level holds", 0),
            0u);
  EXPECT_TRUE(foreignScript->globalVarDefaults.empty());
  EXPECT_EQ(foreign->mComponents.size(), foreignComponents) << "the other level's object changed";
  level.Save();
  EXPECT_NE(ReadFile("Mine.xml").find("<mName>Kept</mName>"), std::string::npos);
}

// Everything a level names that the folder lacks is told in one refusal,
// each once: the script a value was stored for, the prefab's files, the
// map's own. Nothing is written.
TEST_F(LevelBuilderTest, EveryMissingFileOfALevelIsToldAtOnce)
{
  LevelBuilder level("Lacking", "Lacking.xml");
  GameObject* hero = level.Object("Hero", 0, 0);
  level.StoreValue(level.AttachScript(hero, "Hero.as"), "speed", "2");
  GameObject* coin = level.Object("Coin", 1, 0);
  level.Sprite(coin, "Coin.png");
  level.Sound(coin, "Ding.wav");
  level.MakePrefab(coin);
  level.Sprite(level.Object("Wall", 2, 0), "Brick.png");
  level.AttachScript(level.Object("Door", 3, 0), "Door.as");
  const std::string refusal = Refusal([&] { level.Save(); });
  const std::string said[] = {
      "names the script \"Hero.as\", which is not in", "names the texture \"Coin.png\", which is not in",
      "names the sound \"Assets/Sounds/Ding.wav\", which is not in", "names the texture \"Brick.png\", which is not in",
      "names the script \"Door.as\", which is not in"};
  for (const std::string& line : said)
    EXPECT_EQ(CountOf(refusal, line), 1) << line << "\n" << refusal;
  EXPECT_EQ(level.Lacks().size(), 5u) << refusal;
  EXPECT_FALSE(fs::exists("Lacking.xml"));
  EXPECT_FALSE(fs::exists("Assets/Prefabs/Coin.prefab"));
}

// Parents the map would not keep as the level set them are refused at Save,
// every one named, and neither the map nor the level's prefabs are written:
// a ring (of one object too), a parent of another level, a prefab's object
// linked to another after MakePrefab. Chains of any shape are written and
// load as they were made.
TEST_F(LevelBuilderTest, ParentsTheMapWouldNotKeepAreRefusedAndNamed)
{
  const std::string lead = "its objects' parents would not load as it set them, so Parents.xml was not written:";
  LevelBuilder other("Elsewhere", "Elsewhere.xml");
  GameObject* foreign = other.Object("Foreign", 0, 0);
  const struct
  {
    const char* name;
    std::function<void(LevelBuilder&)> build;
    std::vector<std::string> said;
  } refused[] = {
      {"a ring of three",
       [](LevelBuilder& level) {
         GameObject* body = level.Object("Body", 0, 0);
         GameObject* arm = level.Object("Arm", 0, 0);
         GameObject* hand = level.Object("Hand", 0, 0);
         arm->mParent = body;
         hand->mParent = arm;
         body->mParent = hand;
       },
       {"the parents form a ring: \"Body\" > \"Hand\" > \"Arm\" > \"Body\""}},
      {"a ring of one, and one entered from a chain",
       [](LevelBuilder& level) {
         GameObject* lamp = level.Object("Lamp", 0, 0);
         lamp->mParent = lamp;
         GameObject* leg = level.Object("Leg", 0, 0);
         GameObject* foot = level.Object("Foot", 0, 0);
         GameObject* toe = level.Object("Toe", 0, 0);
         leg->mParent = foot;
         foot->mParent = toe;
         toe->mParent = foot;
       },
       {"the parents form a ring: \"Lamp\" > \"Lamp\"", "the parents form a ring: \"Foot\" > \"Toe\" > \"Foot\""}},
      {"a parent of another level",
       [foreign](LevelBuilder& level) { level.Object("Stray", 0, 0)->mParent = foreign; },
       {"the object \"Stray\" has a parent this level does not hold (one made by another level, or one it no longer "
        "holds)"}},
      {"a prefab given a parent after MakePrefab",
       [](LevelBuilder& level) {
         GameObject* gem = level.Object("Gem", 0, 0);
         level.MakePrefab(gem);
         gem->mParent = level.Object("Chest", 0, 0);
       },
       {"the object \"Gem\" cannot be a prefab: it has a parent"}},
      {"a prefab given a child after MakePrefab",
       [](LevelBuilder& level) {
         GameObject* gem = level.Object("Gem", 0, 0);
         level.MakePrefab(gem);
         level.Object("Shine", 0, 0)->mParent = gem;
       },
       {"the object \"Gem\" cannot be a prefab: \"Shine\" is its child"}},
  };
  for (const auto& c : refused)
  {
    SCOPED_TRACE(c.name);
    LevelBuilder level("Parents", "Parents.xml");
    level.MakePrefab(level.Object("Coin", 0, 0));
    c.build(level);
    std::string expected = lead;
    for (const std::string& line : c.said)
      expected += "\n  " + line;
    EXPECT_EQ(Refusal([&] { level.Save(); }), expected);
    EXPECT_FALSE(fs::exists("Parents.xml"));
    EXPECT_FALSE(fs::exists("Assets/Prefabs/Coin.prefab"));
    EXPECT_FALSE(fs::exists("Assets/Prefabs/Gem.prefab"));
  }

  // Chains made parents first and parents last are written and read back
  // with every link, and nothing dropped.
  {
    LevelBuilder level("Chains", "Chains.xml");
    GameObject* body = level.Object("Body", 0, 0);
    GameObject* arm = level.Object("Arm", 1, 0);
    level.Object("Hand", 2, 0)->mParent = arm;
    arm->mParent = body;
    GameObject* toe = level.Object("Toe", 3, 0);
    GameObject* foot = level.Object("Foot", 4, 0);
    toe->mParent = foot;
    foot->mParent = level.Object("Leg", 5, 0);
    EXPECT_EQ(Refusal([&] { level.Save(); }), "");
  }
  ResetLogForTests();
  ASSERT_TRUE(StateSerializer().LoadState(true, "Chains.xml"));
  EXPECT_EQ(CountLogLines("Archive:"), 0);
  std::map<std::string, std::string> parents;
  for (GameObject* g : GSM::GetInstance()->GetTopState()->mManagedObjects.Live())
    parents[g->mName] = g->mParent ? g->mParent->mName : "";
  EXPECT_EQ(parents,
            (std::map<std::string, std::string>{
                {"Body", ""}, {"Arm", "Body"}, {"Hand", "Arm"}, {"Toe", "Foot"}, {"Foot", "Leg"}, {"Leg", ""}}));
}

// What the guide (docs/making-a-game.md) tells a level to set on a body reaches the game: gravity
// off, a collision id and the state's table that lets it meet id 0, a trigger.
TEST_F(LevelBuilderTest, BodyFieldsALevelSetsReachTheGame)
{
  {
    LevelBuilder level("Space", "Space.xml");
    GameObject* ship = level.Object("Ship", 0, 0);
    CPhysics* body = level.Body(ship, 1.0f);
    body->mIsGravityOn = false;
    body->mCollisionID = 3;
    body->mDampingX = body->mDampingY = 1.0f;
    CPhysics* zone = level.Body(level.Object("Zone", 2, 0), 0.0f);
    zone->mIsTriggered = true;
    level.State().collisionTable[3][0] = level.State().collisionTable[0][3] = true;
    level.Save();
  }
  ASSERT_TRUE(StateSerializer().LoadState(true, "Space.xml"));
  BaseState* loaded = GSM::GetInstance()->GetTopState();
  std::map<std::string, CPhysics*> bodies;
  for (GameObject* g : loaded->mManagedObjects.Live())
    bodies[g->mName] = static_cast<CPhysics*>(g->FindComponent(CPhysics::ClassName(), false));
  ASSERT_TRUE(bodies["Ship"] && bodies["Zone"]);
  EXPECT_FALSE(bodies["Ship"]->mIsGravityOn);
  EXPECT_EQ(bodies["Ship"]->mCollisionID, 3);
  EXPECT_EQ(bodies["Ship"]->mDampingX, 1.0f);
  EXPECT_TRUE(bodies["Zone"]->mIsTriggered);
  EXPECT_TRUE(bodies["Zone"]->mIsGravityOn);
  EXPECT_TRUE(loaded->collisionTable[3][0] && loaded->collisionTable[0][3]);
}
}  // namespace
