// The game started headless on game files that are no regular files (a pipe,
// a link to /dev/zero) or that nest too deeply: each is refused with one log
// line naming the file and its cause, and the game runs its frames and exits
// with 0 instead of hanging, filling the memory or running out of stack.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "objects/BlankState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "persistence/CheckedXmlIArchive.h"
#include "persistence/MapWriter.h"
#include "persistence/Prefab.h"
#include "script/CScript.h"
#include "script/Script.h"

namespace
{
namespace fs = std::filesystem;

// Links of a parent chain that nests well past the reader's limit: each
// link adds at least one level.
constexpr int kDeepChain = static_cast<int>(CheckedXmlIArchive::kMaxDepth) + 50;

const std::string kDeepRefused =
    ": elements nested deeper than " + std::to_string(CheckedXmlIArchive::kMaxDepth) + " levels, file refused";

class HostileFilesTest : public ::testing::Test
{
public:
  void SetUp() override
  {
    if (!fs::exists(BRIVEL_EXE))
      GTEST_SKIP() << "brivel is not built in this build directory";
    dir = fs::temp_directory_path() / ("brivel_hostile_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = BRIVEL_SOURCE_DIR;
    fs::copy(source / "ConfigInput.ini", dir / "ConfigInput.ini");
    fs::copy(source / "StartMap.xml", dir / "StartMap.xml");
    fs::copy(source / "Assets", dir / "Assets", fs::copy_options::recursive);
    WriteConfig("StartMap.xml", false);
  }
  void TearDown() override
  {
    if (!dir.empty())
      fs::remove_all(dir);
  }
  // The game's output, or the reason it did not end with 0.
  std::string Run()
  {
    const fs::path log = dir / "run.log";
    std::ostringstream command;
    command << "cd '" << dir.string() << "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
            << " -u SDL_AUDIODRIVER BRIVEL_FRAMES=5 '" << BRIVEL_EXE << "' > '" << log.string() << "' 2>&1";
    const int status = std::system(command.str().c_str());
    std::ifstream in(log);
    const std::string output(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
  }
  void WriteConfig(const std::string& startMap, bool prefabsAtStart)
  {
    fs::remove(dir / "Config.ini");
    std::ofstream(dir / "Config.ini") << "Map:\t" << startMap << "\nConsole:\t1\nFull:\t0\nPrefabs:\t" << prefabsAtStart
                                      << "\nW:\t640\nH:\t360\nX:\tx\n";
  }
  // A start map of one object running the script `name`, whose text is `text`.
  void WriteScriptedStartMap(const std::string& name, const std::string& text)
  {
    std::ofstream(dir / "Assets/Scripts" / name) << text;
    auto* level = new BlankState();
    GameObject* object = level->mManagedObjects.Create(level, true, "Scripted");
    auto* component = new CScript();
    component->SetDefaults();
    object->AddComponent(component, false, "CScript");
    auto* script = new Script();
    script->scriptName = name;
    script->myCScript = component;
    component->scripts.push_back(script);
    WriteMapFile(*level, (dir / "Scripted.xml").string());
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig("Scripted.xml", false);
  }
  // A start map of a parent chain, written by the engine's writer.
  void WriteDeepStartMap()
  {
    // The writer lists objects by address and writes each whole where it
    // first meets it: each is the parent of the one below it in memory.
    auto* level = new BlankState();
    std::vector<GameObject*> links;
    for (int i = 0; i < kDeepChain; ++i)
      links.push_back(level->mManagedObjects.Create(level, true, "Link" + std::to_string(i)));
    std::sort(links.begin(), links.end(), std::less<GameObject*>());
    for (size_t i = 0; i + 1 < links.size(); ++i)
      links[i]->mParent = links[i + 1];
    WriteMapFile(*level, (dir / "Deep.xml").string());
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig("Deep.xml", false);
  }
  // A prefab of a parent chain, written by the engine's prefab writer, read
  // when prefabs load at start.
  void WriteDeepPrefabAtStart()
  {
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    GSM* gsm = GSM::GetInstance();
    auto* state = new BlankState();
    state->active = true;
    gsm->PushState(state);
    GameObject* head = nullptr;
    GameObject* child = nullptr;
    for (int i = 0; i < kDeepChain; ++i)
    {
      GameObject* g = ObjectFactory::GetInstance()->CreateGameObject(i ? "Link" + std::to_string(i) : "Deep");
      (child ? child->mParent : head) = g;
      child = g;
    }
    Prefab written(head);
    EXPECT_TRUE(fs::is_regular_file(written.GetPath()));
    while (!gsm->mStates.empty())
      gsm->RemoveState(gsm->mStates.back());
    fs::current_path(previous);
    WriteConfig("StartMap.xml", true);
  }
  void MakeFifo(const fs::path& path)
  {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
  void LinkToZero(const fs::path& path)
  {
    fs::remove(path);
    fs::create_symlink("/dev/zero", path);
  }
  fs::path dir;
};

int CountOf(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

TEST_F(HostileFilesTest, EachIsRefusedWithItsCauseAndTheGameExitsCleanly)
{
  using Self = HostileFilesTest;
  const std::string notRegular = ": not a regular file";
  struct
  {
    const char* name;
    std::function<void(Self&)> make;
    std::string told;
  } cases[] = {
      {"a pipe as the start map",
       [](Self& t) {
         t.MakeFifo(t.dir / "Pipe.xml");
         t.WriteConfig("Pipe.xml", false);
       },
       "] Pipe.xml" + notRegular + "\n"},
      {"a link to /dev/zero as the start map",
       [](Self& t) {
         t.LinkToZero(t.dir / "Zero.xml");
         t.WriteConfig("Zero.xml", false);
       },
       "] Zero.xml" + notRegular + "\n"},
      {"a pipe as the map LoadMap names",
       [](Self& t) {
         t.MakeFifo(t.dir / "Pipe.xml");
         t.WriteScriptedStartMap(
             "Loader.as",
             "void OnStart()\n{\n  LoadMap(\"Pipe.xml\");\n}\nvoid OnUpdate()\n{\n}\nvoid OnEnd()\n{\n}\n");
       },
       "] Pipe.xml" + notRegular + "\n"},
      {"a link to /dev/zero as ConfigInput.ini", [](Self& t) { t.LinkToZero(t.dir / "ConfigInput.ini"); },
       "] ERROR: ConfigInput.ini cannot be read (not a regular file), not loading any input settings\n"},
      {"a pipe as ConfigInput.ini", [](Self& t) { t.MakeFifo(t.dir / "ConfigInput.ini"); },
       "] ERROR: ConfigInput.ini cannot be read (not a regular file), not loading any input settings\n"},
      // The console setting is in the file, so it is told on standard error.
      {"a pipe as Config.ini", [](Self& t) { t.MakeFifo(t.dir / "Config.ini"); },
       "Config.ini: cannot be opened; every setting keeps its default"},
      {"a link to /dev/zero as Config.ini", [](Self& t) { t.LinkToZero(t.dir / "Config.ini"); },
       "Config.ini: cannot be opened; every setting keeps its default"},
      {"a pipe as a script of the start map", [](Self& t) { t.MakeFifo(t.dir / "Assets/Scripts/Greeter.as"); },
       "] Assets/Scripts/Greeter.as" + notRegular + "\n"},
      {"a link to /dev/zero as a script of the start map",
       [](Self& t) { t.LinkToZero(t.dir / "Assets/Scripts/Greeter.as"); },
       "] Assets/Scripts/Greeter.as" + notRegular + "\n"},
      {"a start map nested too deeply", [](Self& t) { t.WriteDeepStartMap(); },
       "] ERROR occurred during loading: Deep.xml" + kDeepRefused + "\n"},
      {"a prefab nested too deeply, prefabs loaded at start", [](Self& t) { t.WriteDeepPrefabAtStart(); },
       "Deep.prefab" + kDeepRefused + "\n"},
  };
  const fs::path source = BRIVEL_SOURCE_DIR;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    c.make(*this);
    const std::string output = Run();
    EXPECT_EQ(CountOf(output, c.told), 1) << output;
    // Put back what the case replaced.
    for (const char* file : {"Config.ini", "ConfigInput.ini", "Pipe.xml", "Zero.xml"})
      fs::remove(dir / file);
    fs::copy(source / "ConfigInput.ini", dir / "ConfigInput.ini");
    fs::remove(dir / "Assets/Scripts/Greeter.as");
    fs::copy(source / "Assets/Scripts/Greeter.as", dir / "Assets/Scripts/Greeter.as");
    fs::remove(dir / "Assets/Prefabs/Deep.prefab");
    WriteConfig("StartMap.xml", false);
  }
}
}  // namespace
