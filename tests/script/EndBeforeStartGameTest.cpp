// Scripts that end before their first update, in a game played headless: a
// spark made and destroyed in one frame, and one made in the frame that leaves
// its map. Their OnEnd, written as for any object, reads the object's name,
// its transform and the designer's value of a member, and is not preceded by
// OnStart. The same in a level driven from the test: a script made again
// (reloaded) and one removed from its object before they start.
#include <filesystem>
#include <list>
#include <string>

#include "HeadlessGame.h"
#include "ScriptTestSupport.h"
#include "WorkingFolder.h"
#include "objects/CTransform.h"
#include "objects/ObjectHelper.h"
#include "persistence/Prefab.h"

namespace
{
namespace fs = std::filesystem;

// The designer's value of an int member, as a map or prefab stores it.
ScriptDefaultVarValue StoredInt(const std::string& name, const std::string& text,
                                const std::string& script = "Spark.as")
{
  ScriptDefaultVarValue entry;
  entry.ASvar.name = name;
  entry.ASvar.typeName = "int";
  entry.ASvar.dataSize = 4;
  entry.ASvar.isPrimitive = true;
  entry.savedDefault = text;
  entry.CreateValue(script);  // what an archive writes
  return entry;
}

// The spark: its class gives power 1, the designer 9.
const char* const kSpark = R"(int power = 1;

void OnStart()
{
  Log("Spark start");
}

void OnUpdate()
{
}

void OnEnd()
{
  Log("Spark end: " + gameObject.GetName() + " at " + transform.position.x + " power " + power);
}
)";

class EndBeforeStartGameTest : public OwnScriptsGame
{
protected:
  // The prefab Spark, written by the engine's own prefab writer.
  void WriteSparkPrefab()
  {
    fs::create_directories(dir / "Assets/Prefabs");
    const WorkingFolder in(dir);
    auto* level = new BlankState();
    GameObject* spark = level->mManagedObjects.Create(level, true, "Spark");
    AttachScripts(spark, {"Spark.as"})->scripts[0]->globalVarDefaults.push_back(StoredInt("power", "9"));
    Prefab prefab(spark);
    level->RebuildPropertyTable();
    level->Shutdown();
  }
};

TEST_F(EndBeforeStartGameTest, ASparkThatEndsBeforeItsFirstUpdateStillKnowsItsObject)
{
  WriteSparkPrefab();
  ASSERT_TRUE(fs::is_regular_file(dir / "Assets/Prefabs/Spark.prefab"));
  WriteObjectsMap("Two.xml", {{"Arrival", {"Arrival.as"}}});
  WriteObjectsMap("One.xml", {{"Maker", {"Maker.as"}}});
  WriteConfig("One.xml", true);
  WriteScript("Spark.as", kSpark);
  WriteScript("Arrival.as", "void OnStart() { Log('arrived'); }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
  WriteScript("Maker.as", R"(int frame;

void OnStart()
{
}

void OnUpdate()
{
  frame++;
  if (frame == 3)
  {
    GameObject@ spark = Instantiate("Spark");
    spark.transform.position.x = 4;
    Destroy(spark);
  }
  if (frame == 5)
    Destroy(Instantiate("Spark"));
  if (frame == 8)
  {
    Instantiate("Spark").transform.position.x = 6;
    LoadMap("Two.xml");
  }
}

void OnEnd()
{
}
)");
  const HeadlessRun run = Run(20);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  const std::string& out = run.output;
  EXPECT_EQ(CountOf(out, "Spark end: Spark at 4 power 9\n"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "Spark end: Spark at 0 power 9\n"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "Spark end: Spark at 6 power 9\n"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "arrived"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "Spark start"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "ERROR"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "exception"), 0) << Tail(out);
}

class EndBeforeStartTest : public ScriptLevelTest
{
protected:
  // A level object whose script (Spark unless named) has the designer's power 9.
  GameObject* MakeSpark(const std::string& scriptName = "Spark")
  {
    GameObject* spark = state->mManagedObjects.Create(state, true, "Spark");
    auto* component = static_cast<CScript*>(spark->AddComponentByName("CScript"));
    auto* script = new Script;
    script->myCScript = component;
    script->scriptName = scriptName;
    script->globalVarDefaults.push_back(StoredInt("power", "9", scriptName + ".as"));
    component->scripts.push_back(script);
    component->Initialize();
    return spark;
  }
  static Script* ScriptOf(GameObject* object)
  {
    return static_cast<CScript*>(object->GetComponentByName("CScript"))->scripts[0];
  }
};

// The ways a script's instance can end before its first update inside a
// level: its object destroyed, the script made again and then destroyed, or
// the script removed from its object. Each OnEnd sees its object, and the
// designer's value reaches it first.
TEST_F(EndBeforeStartTest, EveryOnEndSeesItsObjectAndTheDesignersValues)
{
  WriteScript("Spark.as", kSpark);
  const struct
  {
    const char* name;
    bool startFirst;  // a first update, then a new instance
    bool remove;      // the script removed instead of its object destroyed
  } cases[] = {
      {"destroyed", false, false},
      {"reloaded, then destroyed", true, false},
      {"removed", false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    GameObject* spark = MakeSpark();
    Script* script = ScriptOf(spark);
    ASSERT_TRUE(script->IsActive());
    spark->transform->position.x = 3.0f;
    if (c.startFirst)
    {
      spark->Update();
      ASSERT_EQ(CountLogLines("Spark start"), 1);
      ASSERT_TRUE(script->Reload());
    }
    if (c.remove)
      static_cast<CScript*>(spark->GetComponentByName("CScript"))->RemoveScript("Spark.as");
    else
      Destroy(spark);
    state->FlushDeleteQueue();  // as at the end of the frame that made it
    EXPECT_EQ(CountLogLines("Spark end: Spark at 3 power 9"), 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("Spark start"), c.startFirst ? 1 : 0);
    EXPECT_EQ(CountLogLines("exception"), 0);
  }
}

// An object made and destroyed inside an OnEnd is made after the level has
// taken the objects going at that end of frame: it goes at the end of the
// next frame's updates, after its OnStart and one OnUpdate.
TEST_F(EndBeforeStartTest, AnObjectMadeAndDestroyedInsideOnEndStartsFirst)
{
  WriteScript("Spark.as", kSpark);
  WriteScript("Maker.as", R"(void OnStart()
{
}

void OnUpdate()
{
}

void OnEnd()
{
  GameObject@ late = GetGameObjectByName("Spark", true).Duplicate();
  late.SetName("Late");
  Destroy(late);
}
)");
  GameObject* spark = MakeSpark();
  GameObject* maker = MakeWithScript(state, "Maker", "Maker");
  state->Update();
  Destroy(maker);
  ResetLogForTests();
  state->FlushDeleteQueue();
  ASSERT_NE(ObjectHelper::GetGameObjectByName("Late", false), nullptr);
  EXPECT_EQ(CountLogLines("Spark start"), 0);
  state->Update();  // the next frame
  EXPECT_EQ(CountLogLines("Spark start"), 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(CountLogLines("Spark end: Late at 0 power"), 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(ObjectHelper::GetGameObjectByName("Late", false), nullptr);
  EXPECT_NE(ObjectHelper::GetGameObjectByName("Spark", false), nullptr);
  (void)spark;
}

// A script made again whose new instance fails to be made keeps the one that
// runs, its class and where it stands: it updates on and, destroyed, its
// OnEnd reads the values the running script set, not the designer's value
// once more. The same whether the file is as it was or an edit added a
// method before the callbacks (a script attached by a name without ".as" is
// built again for its reload).
TEST_F(EndBeforeStartTest, AFailedReloadKeepsTheRunningInstanceItsClassAndItsValues)
{
  // The trap's absence makes the new instance's member initialiser fail.
  const std::string running = R"(int power = 1;
int updates = 0;

void OnStart()
{
  power = 42;
}

void OnUpdate()
{
  updates++;
}

void OnEnd()
{
  Log("Spark end: " + gameObject.GetName() + " at " + transform.position.x + " power " + power + " updates " + updates);
}
)";
  const std::string trap = "uint trap = GetGameObjectByName(\"Trap\", false).GetID();\n";
  const struct
  {
    const char* scriptName;
    std::string edited;  // the file the reload builds
  } cases[] = {
      {"UneditedKeeper", trap + running},
      {"EditedKeeper", "void Boost()\n{\n  power = 1000;\n}\n\nint extra = 7;\n" + trap + running},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.scriptName);
    WriteScript(std::string(c.scriptName) + ".as", trap + running);
    GameObject* trapObject = state->mManagedObjects.Create(state, true, "Trap");
    GameObject* spark = MakeSpark(c.scriptName);
    Script* script = ScriptOf(spark);
    ASSERT_TRUE(script->IsActive());
    spark->Update();
    Destroy(trapObject);
    state->FlushDeleteQueue();
    WriteScript(std::string(c.scriptName) + ".as", c.edited);
    ResetLogForTests();
    EXPECT_FALSE(script->Reload());
    EXPECT_EQ(CountLogLines("factory did not complete"), 1) << ::testing::PrintToString(Messages());
    ASSERT_TRUE(script->IsActive());
    EXPECT_TRUE(script->Started());
    spark->Update();
    spark->Update();
    Destroy(spark);
    state->FlushDeleteQueue();
    EXPECT_EQ(CountLogLines("Spark end: Spark at 0 power 42 updates 3"), 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("exception"), 0) << ::testing::PrintToString(Messages());
  }
}

}  // namespace
