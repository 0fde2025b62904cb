// Instantiating a prefab the registry does not have still makes the object
// (named as asked, with only its transform) and logs one line naming the
// prefab and where it was looked for, through each entry point.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MapTestSupport.h"
#include "WorkingFolder.h"
#include "core/Config.h"
#include "core/FileStem.h"
#include "objects/ObjectFactory.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"

namespace fs = std::filesystem;

namespace
{
class MissingPrefabTest : public MapTestWithFolder
{};

TEST_F(MissingPrefabTest, TheLineNamesThePrefabAndWhereItWasLookedFor)
{
  const WorkingFolder in(folder);
  BaseState* level = PushNamed("level");
  level->active = true;
  // "Crate" is registered and has its file; "Stored" has a file only.
  GetPrefabRegistry()->Add(new Prefab(level->mManagedObjects.Create(level, true, "Crate")));
  std::ofstream("Assets/Prefabs/Stored.prefab") << "a prefab of an earlier run";
  const std::string missing = "Could not find Prefab to Instantiate: ";
  struct
  {
    const char* name;
    bool loadAtStart;
    std::string told;
  } cases[] = {
      {"Ghost", false, "\"Ghost\", looked in Assets/Prefabs"},
      {"crate", false, "\"crate\", looked in Assets/Prefabs (Assets/Prefabs/Crate.prefab differs only in letter case)"},
      {"Stored", false,
       "\"Stored\", looked in Assets/Prefabs (Assets/Prefabs/Stored.prefab is there but was not loaded: Config.ini "
       "does not load prefabs at start)"},
      {"Stored", true,
       "\"Stored\", looked in Assets/Prefabs (Assets/Prefabs/Stored.prefab is there but was not loaded)"},
      {"../Crate", false,
       "\"../Crate\", which no prefab file can be named (" + std::string(FileStemProblem("../Crate")) + ")"},
  };
  ObjectFactory* factory = ObjectFactory::GetInstance();
  for (const auto& c : cases)
    for (bool editor : {false, true})
    {
      SCOPED_TRACE(std::string(c.name) + (editor ? ", from the editor" : ", from a script"));
      gLoadPrefabsAtStart = c.loadAtStart;
      ResetLogForTests();
      GameObject* made = editor ? factory->InstantiatePrefab(c.name) : factory->Instantiate(c.name);
      ASSERT_NE(made, nullptr);
      EXPECT_TRUE(level->mManagedObjects.IsLive(made));
      EXPECT_EQ(made->GetName(), c.name);
      EXPECT_EQ(made->mComponents.size(), 1u);  // its transform
      EXPECT_EQ(CountLogLinesEndingWith(missing + c.told), 1);
      EXPECT_EQ(GetLogHistory().size(), 1u);
    }
  gLoadPrefabsAtStart = false;
  ResetLogForTests();
  EXPECT_EQ(factory->Instantiate("Crate")->GetName(), "Crate");
  int misses = 0;
  for (const LogRecord& r : GetLogHistory())
    misses += r.line.find(missing) != std::string::npos;
  EXPECT_EQ(misses, 0);
}
}  // namespace
