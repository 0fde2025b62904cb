// The game started headless on game files that are no regular files (a pipe,
// a link to /dev/zero) or that nest too deeply: each is refused with one log
// line naming the file and its cause, and the game runs its frames and exits
// with 0 instead of hanging, filling the memory or running out of stack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "DeepChain.h"
#include "HeadlessGame.h"
#include "WorkingFolder.h"
#include "persistence/CheckedXmlIArchive.h"
#include "persistence/Prefab.h"

namespace
{
namespace fs = std::filesystem;

// Links of a parent chain that nests well past the reader's limit: each
// link adds at least one level.
constexpr int kDeepChain = static_cast<int>(CheckedXmlIArchive::kMaxDepth) + 50;

const std::string kDeepRefused =
    ": elements nested deeper than " + std::to_string(CheckedXmlIArchive::kMaxDepth) + " levels, file refused";

class HostileFilesTest : public SampleMapGame
{
public:
  // A start map of one object running the script `name`, whose text is `text`.
  void WriteScriptedStartMap(const std::string& name, const std::string& text)
  {
    WriteScript(name, text);
    WriteScriptedMap("Scripted.xml", {name});
  }
  // A start map of a parent chain, as the archive library writes it: the
  // engine's writer refuses to write it.
  void WriteDeepStartMap()
  {
    auto* level = new BlankState();
    ChainInLevel(*level, kDeepChain);
    const fs::path path = dir / "Deep.xml";
    EXPECT_THROW(WriteMapFile(*level, path.string()), ArchiveDepthError);
    EXPECT_FALSE(fs::exists(path));
    std::ofstream(path, std::ios::binary) << LibraryMapText(*level);
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig("Deep.xml", false);
  }
  // A prefab of a parent chain, as the archive library writes it (the
  // engine's prefab writer refuses to), read when prefabs load at start.
  void WriteDeepPrefabAtStart()
  {
    auto* level = new BlankState();
    GameObject* head = ChainInLevel(*level, kDeepChain, "Deep");
    const fs::path path = dir / "Assets/Prefabs/Deep.prefab";
    {
      const WorkingFolder in(dir);
      Prefab refused(head);
    }
    EXPECT_FALSE(fs::exists(path));
    std::ofstream(path, std::ios::binary) << LibraryPrefabText(*head);
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig("StartMap.xml", true);
  }
};

TEST_F(HostileFilesTest, EachIsRefusedWithItsCauseAndTheGameExitsCleanly)
{
  using Self = HostileFilesTest;
  const std::string notRegular = ": not a regular file";
  struct
  {
    const char* name;
    std::function<void(Self&)> make;
    std::string told;
    std::string notTold = "";  // a second line about the same file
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
       "] Assets/Scripts/Greeter.as" + notRegular + "\n", "Greeter.as not found"},
      {"a link to /dev/zero as a script of the start map",
       [](Self& t) { t.LinkToZero(t.dir / "Assets/Scripts/Greeter.as"); },
       "] Assets/Scripts/Greeter.as" + notRegular + "\n", "Greeter.as not found"},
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
    const std::string output = RunChecked(5);
    EXPECT_EQ(CountOf(output, c.told), 1) << output;
    if (!c.notTold.empty())
      EXPECT_EQ(CountOf(output, c.notTold), 0) << output;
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
