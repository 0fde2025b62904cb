// The level tool (tools/make_start_map.cpp with the levels of tools/levels/):
// it writes every level cleanly, the same bytes run after run, and the maps
// in the repository are what it writes. A new level file dropped into
// tools/levels/ is built into the tool by the build as it is and its map
// loads, with no change to any CMake file.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestScratch.h"
#include "WorkingFolder.h"
#include "core/Config.h"
#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/StateSerializer.h"
#include "physics/CPhysics.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "services/Texture2D.h"

namespace
{
namespace fs = std::filesystem;

const fs::path kSource = BRIVEL_SOURCE_DIR;
const fs::path kTool = fs::path(BRIVEL_BINARY_DIR) / "make_start_map";

struct RunResult
{
  int exitCode = -1;
  std::string output;
};

// Runs a command from the repository root, standard error with standard output.
RunResult RunFromRoot(const std::string& command)
{
  const fs::path log = fs::path(TestScratchDir()) / "run.log";
  const std::string line = "cd '" + kSource.string() + "' && " + command + " > '" + log.string() + "' 2>&1";
  RunResult result;
  const int status = std::system(line.c_str());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

RunResult RunTool(const std::string& arguments) { return RunFromRoot("'" + kTool.string() + "' " + arguments); }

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

// The output of a clean run: one line per level written, nothing else.
std::string WroteLines(const fs::path& folder, const std::vector<std::string>& levels)
{
  std::string lines;
  for (const std::string& level : levels)
    lines += "Wrote " + (folder / (level + ".xml")).string() + "\n";
  return lines;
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
  // No log line at all: no effect, sound or component the engine complains of.
  EXPECT_EQ(run.output, WroteLines(out, levels));
  for (const std::string& level : levels)
  {
    SCOPED_TRACE(level);
    const std::string first = ReadFile(out / (level + ".xml"));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, ReadFile(kSource / (level + ".xml")))
        << level << ".xml in the repository is not what tools/levels/" << level
        << ".cpp writes: run the level tool again (see README)";
    fs::rename(out / (level + ".xml"), out / (level + ".first"));
  }
  run = RunTool("--out '" + out.string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& level : levels)
    EXPECT_EQ(ReadFile(out / (level + ".xml")), ReadFile(out / (level + ".first"))) << level << " changed between runs";
}

TEST_F(LevelToolTest, RefusesWhatItCannotDoWithAReason)
{
  struct
  {
    const char* name;
    std::string command;
    const char* said;
  } cases[] = {
      {"unknown level", "'" + kTool.string() + "' NoSuchLevel", "no level NoSuchLevel in tools/levels/"},
      {"unknown option", "'" + kTool.string() + "' --fast", "unknown option --fast"},
      {"not in the game's folder", "cd / && '" + kTool.string() + "'", "no Assets folder here"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const RunResult run = RunFromRoot(c.command);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

// The level a new user writes first: a camera, a static crate and a sign
// with a script, made in this order.
const char* const kNewLevel = R"(// Written by tests/tools/LevelToolTest.cpp, which deletes it again.
#include "objects/GameObject.h"
#include "render/CCamera.h"
#include "tools/LevelRegistry.h"

BRIVEL_LEVEL(level)
{
  GameObject* camera = level.Object("Main Camera", 0, 0, -10);
  level.Add<CCamera>(camera);
  GameObject* crate = level.Object("Probe Crate", 1, 2, 0, 2, 1);
  level.Sprite(crate, "Crate.png");
  level.Body(crate, 0.0f);
  GameObject* sign = level.Object("Sign", -3, 3, -2);
  level.Text(sign, "Made by a test", 0.5f, Color(1, 1, 1, 1));
  level.AttachScript(sign, "Spinner.as");
  level.Save();
}
)";

// A level file in tools/levels/ for as long as it lives; the tool is built
// again without it afterwards.
class NewLevelFile
{
public:
  explicit NewLevelFile(const std::string& name) : mPath(kSource / "tools" / "levels" / (name + ".cpp"))
  {
    std::ofstream(mPath) << kNewLevel;
  }
  ~NewLevelFile()
  {
    fs::remove(mPath);
    const RunResult rebuilt = Build();
    EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.output;
  }
  static RunResult Build()
  {
    return RunFromRoot("cmake --build '" + std::string(BRIVEL_BINARY_DIR) + "' --parallel 2 --target make_start_map");
  }

private:
  fs::path mPath;
};

std::vector<std::string> CMakeFiles()
{
  std::vector<std::string> texts;
  for (const fs::path& file : {kSource / "CMakeLists.txt", kSource / "tests" / "CMakeLists.txt"})
    texts.push_back(ReadFile(file));
  return texts;
}

TEST_F(LevelToolTest, ANewLevelFileIsBuiltAndItsMapLoadsWithoutTouchingCMake)
{
  const std::vector<std::string> cmakeBefore = CMakeFiles();
  const std::string name = "ProbeLevel" + std::to_string(::getpid());
  {
    NewLevelFile file(name);
    const RunResult build = NewLevelFile::Build();
    ASSERT_EQ(build.exitCode, 0) << build.output;
    const RunResult run = RunTool("--out '" + out.string() + "' " + name);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, WroteLines(out, {name}));
  }
  EXPECT_EQ(CMakeFiles(), cmakeBefore);
  // Built again without it, the tool no longer knows the level.
  EXPECT_EQ(RunTool("--list").output.find(name), std::string::npos);

  const fs::path map = out / (name + ".xml");
  const std::string text = ReadFile(map);
  const size_t camera = text.find("<mName>Main Camera</mName>");
  const size_t crate = text.find("<mName>Probe Crate</mName>");
  const size_t sign = text.find("<mName>Sign</mName>");
  ASSERT_NE(sign, std::string::npos);
  EXPECT_TRUE(camera < crate && crate < sign) << "the objects are not in the order the level made them";

  PrepareArchives();
  RegisterEngineComponents();
  ASSERT_TRUE(StateSerializer().LoadState(true, map.string()));
  BaseState* level = GSM::GetInstance()->GetTopState();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->mManagedObjects.Count(), 3u);
  GameObject* objects[3] = {};
  for (GameObject* g : level->mManagedObjects.Live())
    for (int i = 0; i < 3; ++i)
      if (g->mName == std::vector<std::string>{"Main Camera", "Probe Crate", "Sign"}[i])
        objects[i] = g;
  ASSERT_TRUE(objects[0] && objects[1] && objects[2]);
  EXPECT_NE(objects[0]->GetComponent<CCamera>(), nullptr);
  EXPECT_EQ(objects[1]->transform->position.y, 2.0f);
  EXPECT_EQ(objects[1]->transform->scale.x, 2.0f);
  auto* sprite = objects[1]->GetComponent<CMeshRenderer>();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->mMaterial.GetTexture(), nullptr);
  EXPECT_EQ(sprite->mMaterial.GetTexture()->mName, "Crate.png");
  ASSERT_NE(objects[1]->GetComponent<CPhysics>(), nullptr);
  EXPECT_EQ(objects[1]->GetComponent<CPhysics>()->GetMass(), 0.0f);
  auto* text2 = objects[2]->GetComponent<CFontRenderer>();
  ASSERT_NE(text2, nullptr);
  EXPECT_EQ(text2->text.Str(), "Made by a test");
  auto* scripts = objects[2]->GetComponent<CScript>();
  ASSERT_NE(scripts, nullptr);
  ASSERT_EQ(scripts->scripts.size(), 1u);
  EXPECT_EQ(scripts->scripts.front()->scriptName, "Spinner.as");

  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
}

// Level files in tools/levels/ for as long as they live; the tool is built
// once with them and once again without them afterwards.
class ProbeLevelFiles
{
public:
  explicit ProbeLevelFiles(const std::vector<std::pair<std::string, std::string>>& levels)
  {
    for (const auto& [name, body] : levels)
    {
      mPaths.push_back(kSource / "tools" / "levels" / (name + ".cpp"));
      std::ofstream(mPaths.back()) << "// Written by tests/tools/LevelToolTest.cpp, which deletes it again.\n"
                                      "#include \"objects/GameObject.h\"\n"
                                      "#include \"persistence/Prefab.h\"\n"
                                      "#include \"persistence/PrefabRegistry.h\"\n"
                                      "#include \"tools/LevelRegistry.h\"\n\n"
                                      "BRIVEL_LEVEL(level)\n{\n  GameObject* probe = level.Object(\"Probe\", 0, 0);\n"
                                   << body << "  level.Save();\n}\n";
    }
  }
  ~ProbeLevelFiles()
  {
    for (const fs::path& path : mPaths)
      fs::remove(path);
    const RunResult rebuilt = NewLevelFile::Build();
    EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.output;
  }

private:
  std::vector<fs::path> mPaths;
};

// A game of its own: a copy of the sample's Assets/ in a folder of the test's,
// with a prefab file. The level tool runs there, as a game's author runs it.
fs::path MakeGameFolder()
{
  const fs::path game = fs::path(TestScratchDir()) / "game";
  fs::remove_all(game);
  fs::create_directories(game);
  fs::copy(kSource / "Assets", game / "Assets", fs::copy_options::recursive);
  fs::create_directories(game / "Assets" / "Prefabs");
  std::ofstream(game / "Assets" / "Prefabs" / "Coin.prefab") << "a prefab file\n";
  return game;
}

// A name the game folder lacks fails the level tool before anything is
// written: exit 1, the object and the name, the folder it looked in and the
// file that differs only in letter case. A stored value for a member the
// script lacks, or a text that is more than a value ("1.5kg"), fails it too.
// A stored value the tool sets reaches the script before its OnStart when the
// engine loads the map.
TEST_F(LevelToolTest, ChecksEveryNameAgainstTheGameFolderAndStoresScriptValues)
{
  const std::string tag = "Probe" + std::to_string(::getpid());
  struct Case
  {
    std::string level;
    std::string body;
    std::vector<std::string> said;
  };
  const fs::path game = MakeGameFolder();
  const std::string assets = (game / "Assets").generic_string();
  const std::vector<Case> cases = {
      {tag + "Script",
       "  level.AttachScript(probe, \"spinner.as\");\n",
       {"names the script \"spinner.as\", which is not in " + assets + "/Scripts",
        "(Assets/Scripts/Spinner.as differs only in letter case)"}},
      {tag + "Texture",
       "  level.Sprite(probe, \"crate.png\");\n",
       {"names the texture \"crate.png\", which is not in " + assets + "/Textures",
        "(Assets/Textures/Crate.png differs only in letter case)"}},
      {tag + "Sound",
       "  level.Sound(probe, \"coin.ogg\");\n",
       {"names the sound \"Assets/Sounds/coin.ogg\", which is not in " + assets + "/Sounds",
        "(Assets/Sounds/Coin.ogg differs only in letter case)"}},
      {tag + "Mesh",
       "  level.Mesh(probe, \"quad.mesh\");\n",
       {"names the mesh \"quad.mesh\", which is not one of the engine's built-in meshes",
        "(Quad.mesh differs only in letter case)"}},
      {tag + "Prefab",
       "  auto* coin = new Prefab();\n  coin->mName = \"coin\";\n  GetPrefabRegistry()->Add(coin);\n",
       {"the map lists the prefab \"coin\", whose file coin.prefab is not in " + assets + "/Prefabs",
        "(Assets/Prefabs/Coin.prefab differs only in letter case)"}},
      {tag + "Member",
       "  level.StoreValue(level.AttachScript(probe, \"Spinner.as\"), \"turnPerFrme\", \"0.05\");\n",
       {"the script Spinner.as on the object \"Probe\" has no member turnPerFrme (its members: ",
        "float turnPerFrame)"}},
      {tag + "Value",
       "  level.StoreValue(level.AttachScript(probe, \"Spinner.as\"), \"turnPerFrame\", \"1.5kg\");\n",
       {"the value \"1.5kg\" for the member turnPerFrame of Spinner.as is not a value of the type float"}},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const Case& c : cases)
    files.emplace_back(c.level, c.body);
  const std::string stored = tag + "Stored";
  files.emplace_back(stored,
                     "  level.StoreValue(level.AttachScript(probe, \"Spinner.as\"), \"turnPerFrame\", "
                     "\"0.05\");\n");
  const fs::path written = game / "out";
  {
    ProbeLevelFiles probes(files);
    const RunResult build = NewLevelFile::Build();
    ASSERT_EQ(build.exitCode, 0) << build.output;
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.level);
      const RunResult run = RunFromRoot("cd '" + game.string() + "' && '" + kTool.string() + "' --out out " + c.level);
      EXPECT_EQ(run.exitCode, 1) << run.output;
      EXPECT_NE(run.output.find("make_start_map: level " + c.level + ": "), std::string::npos) << run.output;
      for (const std::string& said : c.said)
        EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
      EXPECT_FALSE(fs::exists(written / (c.level + ".xml")));
    }
    const RunResult run = RunFromRoot("cd '" + game.string() + "' && '" + kTool.string() + "' --out out " + stored);
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }

  // The engine, in the game's folder, loads the map and runs a frame.
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;  // the log keeps lines only while the console is on
  bool loaded = false;
  GSM* gsm = GSM::GetInstance();
  {
    const WorkingFolder in(game);
    PrepareArchives();
    RegisterEngineComponents();
    loaded = StateSerializer().LoadState(true, (written / (stored + ".xml")).string());
    if (loaded)
      gsm->GetTopState()->Update();
  }
  gConsoleEnabled = console;
  ASSERT_TRUE(loaded);
  bool started = false;
  for (const LogRecord& record : GetLogHistory())
    started = started || record.line.find("Spinner: turning by 0.05 per frame") != std::string::npos;
  EXPECT_TRUE(started) << "the stored value did not reach OnStart";
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
}
}  // namespace
