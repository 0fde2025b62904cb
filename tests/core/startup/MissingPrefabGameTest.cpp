// A script instantiating prefabs by name in the game run headless: a name no
// prefab has, and one that differs from a prefab's file only in letter case,
// each give an object with only its transform (not null) and one line naming
// the prefab and where it was looked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HeadlessGame.h"
#include "WorkingFolder.h"
#include "persistence/Prefab.h"

namespace
{
namespace fs = std::filesystem;

class MissingPrefabGameTest : public HeadlessGame
{
public:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini"}; }
};

TEST_F(MissingPrefabGameTest, InstantiateNamesTheMissingPrefabAndWhereItLooked)
{
  // One prefab, "Crate", as the engine writes it; prefabs load at start.
  fs::create_directories(dir / "Assets/Prefabs");
  {
    const WorkingFolder in(dir);
    auto* level = new BlankState();
    Prefab written(level->mManagedObjects.Create(level, true, "Crate"));
    level->RebuildPropertyTable();
    level->Shutdown();
  }
  ASSERT_TRUE(fs::is_regular_file(dir / "Assets/Prefabs/Crate.prefab"));
  WriteScript("Spawner.as",
              "void OnStart()\n{\n"
              "  array<string> names = {\"Ghost\", \"crate\", \"Crate\"};\n"
              "  for (uint i = 0; i < names.length(); i++)\n  {\n"
              "    GameObject@ made = Instantiate(names[i]);\n"
              "    if (made is null)\n      Log(names[i] + \": null\");\n"
              "    else\n      Log(names[i] + \": made \" + made.GetName());\n"
              "  }\n}\nvoid OnUpdate()\n{\n}\nvoid OnEnd()\n{\n}\n");
  WriteScriptedMap("Spawner.xml", {"Spawner.as"});
  WriteConfig("Spawner.xml", true);
  const HeadlessRun run = Run(3);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string missing = "] Could not find Prefab to Instantiate: ";
  struct
  {
    const char* name;
    std::string told;
  } cases[] = {
      {"Ghost", missing + "\"Ghost\", looked in Assets/Prefabs\n"},
      {"crate",
       missing + "\"crate\", looked in Assets/Prefabs (Assets/Prefabs/Crate.prefab differs only in letter case)\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountOf(run.output, c.told), 1) << run.output;
    EXPECT_EQ(CountOf(run.output, std::string(c.name) + ": made " + c.name + "\n"), 1) << run.output;
  }
  EXPECT_EQ(CountOf(run.output, "Crate: made Crate\n"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, missing), 2) << run.output;
  EXPECT_EQ(CountOf(run.output, ": null"), 0) << run.output;
}
}  // namespace
