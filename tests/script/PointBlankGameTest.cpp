// Point-blank shots played headless: a spawner Instantiates a bolt inside its
// target and the bolt flies out at 108 units a second, so the two touch in
// one physics step only, the bolt's first, which comes before the bolt's
// script has started. Both scripts, written as a game author writes them,
// count their hits: each gets the contact once, the bolt's right after its
// OnStart, whatever the target does about the hit.
#include <filesystem>
#include <string>

#include "HeadlessGame.h"
#include "WorkingFolder.h"
#include "objects/CTransform.h"
#include "persistence/Prefab.h"
#include "physics/CPhysics.h"
#include "script/ScriptWaitingContacts.h"

namespace
{
namespace fs = std::filesystem;

class PointBlankGameTest : public OwnScriptsGame
{
protected:
  // A body of mass `mass` (0: static) and the given size, with a script
  // component running `script`.
  static GameObject* MakeBody(BaseState* level, const std::string& name, float size, float mass,
                              const std::string& script)
  {
    GameObject* object = level->mManagedObjects.Create(level, true, name);
    object->transform->scale = XMFLOAT3(size, size, 1.0f);
    object->AddComponent<CPhysics>()->SetMass(mass);
    AttachScripts(object, {script});
    return object;
  }

  // The prefab `name` (a small body running `name`.as), written by the
  // engine's own prefab writer, and a map of a static 2 x 2 trigger `big`
  // running `big`.as, at (3, 2), and an object "Spawner".
  void WriteGame(const std::string& small, const std::string& big)
  {
    fs::create_directories(dir / "Assets/Prefabs");
    {
      const WorkingFolder in(dir);
      auto* level = new BlankState();
      Prefab prefab(MakeBody(level, small, 0.3f, 1.0f, small + ".as"));
      level->RebuildPropertyTable();
      level->Shutdown();
    }
    ASSERT_TRUE(fs::is_regular_file(dir / "Assets/Prefabs" / (small + ".prefab")));
    auto* level = new BlankState();
    GameObject* target = MakeBody(level, big, 2.0f, 0.0f, big + ".as");
    // A trigger, as an enemy's hit box is: what enters it is not pushed back.
    target->GetComponent<CPhysics>()->mIsTriggered = true;
    target->transform->position.x = 3.0f;
    target->transform->position.y = 2.0f;
    AttachScripts(level->mManagedObjects.Create(level, true, "Spawner"), {"Spawner.as"});
    WriteMapFile(*level, (dir / "Game.xml").string());
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig("Game.xml", true);
  }
};

// What the target does when it is hit: nothing, die of it, stun the bolt
// (disable its script component, which the spawner enables again later), or
// destroy the bolt.
TEST_F(PointBlankGameTest, BothSidesOfAOneStepContactGetItOnce)
{
  const struct
  {
    const char* name;
    const char* reaction;
    int boltHits;
  } cases[] = {
      {"the target takes the hit", "", 1},
      // Destroy ends the target at the end of the frame's updates: the
      // bolt's first update comes before, and the bolt still reads it.
      {"the target dies of it", "  Destroy(gameObject);\n", 1},
      // A script disabled before it started hears of no contact of a step
      // it missed: the contact ended long before it starts.
      {"the target stuns the bolt",
       "  Component@ scripts = data.collidedObj.GetComponentByName(\"CScript\");\n"
       "  scripts.setEnabled(false);\n",
       0},
      // A shield: the bolt is marked for destruction before its first
      // update, which still runs in that frame and delivers the hit.
      {"the target destroys the bolt", "  Destroy(data.collidedObj);\n", 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    WriteGame("Bolt", "Target");
    WriteScript("Spawner.as", R"(int frame;

void OnStart()
{
}

void OnUpdate()
{
  frame++;
  if (frame == 3)
  {
    // Point blank: the bolt starts at the target's centre, and is out of it
    // after one step.
    GameObject@ target = GetGameObjectByName("Target", false);
    GameObject@ bolt = Instantiate("Bolt");
    bolt.transform.position.x = target.transform.position.x;
    bolt.transform.position.y = target.transform.position.y;
    CPhysics@ body = bolt.GetComponentByName("CPhysics");
    body.SetVelocity(108, 0, 0);
  }
  if (frame == 20)
  {
    // Looked up again: a shield may have destroyed the bolt.
    GameObject@ bolt = GetGameObjectByName("Bolt", false);
    Component@ scripts = bolt is null ? null : bolt.GetComponentByName("CScript");
    if (scripts !is null && !scripts.isEnabled())
    {
      scripts.setEnabled(true);
      Log("the bolt comes to");
    }
  }
}

void OnEnd()
{
}
)");
    WriteScript("Target.as", std::string(R"(int hits;

void OnStart()
{
}

void OnUpdate()
{
}

void OnEnd()
{
  Log("target hits " + hits);
}

void OnCollisionEnter(CollisionData@+ data)
{
  hits++;
  Log("target hit by " + data.collidedObj.GetName());
)") + c.reaction + "}\n");
    WriteScript("Bolt.as", R"(bool started;
int hits;

void OnStart()
{
  started = true;
  Log("bolt start");
}

void OnUpdate()
{
}

void OnEnd()
{
  Log("bolt hits " + hits);
}

void OnCollisionEnter(CollisionData@+ data)
{
  hits++;
  Log(gameObject.GetName() + " hit " + data.collidedObj.GetName() + (started ? " after" : " before") +
      " its start, " + (transform.position.x > data.collidedObj.transform.position.x ? "through" : "inside"));
}
)");
    const HeadlessRun run = Run(30);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    const std::string& out = run.output;
    EXPECT_EQ(CountOf(out, "ERROR"), 0) << Tail(out);
    EXPECT_EQ(CountOf(out, "Null pointer access"), 0) << Tail(out);
    EXPECT_EQ(CountOf(out, "] target hit by Bolt\n"), 1) << Tail(out);
    EXPECT_EQ(CountOf(out, "] target hits 1\n"), 1) << Tail(out);
    EXPECT_EQ(CountOf(out, "] bolt start\n"), 1) << Tail(out);
    EXPECT_EQ(CountOf(out, "] Bolt hit Target after its start, through\n"), c.boltHits) << Tail(out);
    EXPECT_EQ(CountOf(out, " hit Target"), c.boltHits) << Tail(out);
    EXPECT_EQ(CountOf(out, "] bolt hits " + std::to_string(c.boltHits) + "\n"), 1) << Tail(out);
    // The target hears of the hit in the physics step, the bolt after its start.
    const auto targetHit = out.find("] target hit by Bolt");
    const auto boltStart = out.find("] bolt start");
    EXPECT_LT(targetHit, boltStart) << Tail(out);
    if (c.boltHits > 0)
      EXPECT_LT(boltStart, out.find("] Bolt hit Target")) << Tail(out);
    else
      EXPECT_LT(out.find("] the bolt comes to"), boltStart) << Tail(out);
  }
}

// How many contacts wait in a busy game: a gun fires a burst of 120 pellets
// made together at its centre, each flying its own way once it starts. In
// their first step every pellet touches the gun and the 119 others; each gets
// all 120 contacts after its start, as the gun gets them at once, and nothing
// comes near the bound of what waits.
TEST_F(PointBlankGameTest, ABurstMadeAtOnePointFeelsEveryContactOfItsFirstStep)
{
  WriteGame("Pellet", "Gun");
  WriteScript("Spawner.as", R"(int frame;

void OnStart()
{
}

void OnUpdate()
{
  frame++;
  if (frame != 3)
    return;
  GameObject@ gun = GetGameObjectByName("Gun", false);
  for (int i = 0; i < 120; i++)
  {
    GameObject@ pellet = Instantiate("Pellet");
    // Scattered over a tenth of a unit, no two in a row or column.
    pellet.transform.position.x = gun.transform.position.x + i * 0.001f;
    pellet.transform.position.y = gun.transform.position.y + (i * 7 % 120) * 0.001f;
  }
}

void OnEnd()
{
}
)");
  WriteScript("Gun.as", R"(int felt;
bool told;

void OnStart()
{
}

void OnUpdate()
{
  if (felt > 0 && !told)
  {
    Log("gun felt " + felt + " in one step");
    told = true;
  }
}

void OnEnd()
{
}

void OnCollisionEnter(CollisionData@+ data)
{
  felt++;
}
)");
  WriteScript("Pellet.as", R"(int updates;
int firstStep;

void OnStart()
{
}

void OnUpdate()
{
  if (updates == 0)
  {
    Log("pellet " + gameObject.GetID() + " felt " + firstStep + " in its first step");
    CPhysics@ body = gameObject.GetComponentByName("CPhysics");
    float angle = gameObject.GetID() * 6.2831853f / 120;
    body.SetVelocity(108 * cos(angle), 108 * sin(angle), 0);
  }
  updates++;
}

void OnEnd()
{
}

void OnCollisionEnter(CollisionData@+ data)
{
  if (updates == 0)
    firstStep++;
}
)");
  const HeadlessRun run = Run(10);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  const std::string& out = run.output;
  EXPECT_EQ(CountOf(out, "ERROR"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "] gun felt 120 in one step\n"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, " felt 120 in its first step\n"), 120) << Tail(out);
  EXPECT_EQ(CountOf(out, "in one physics step before the script started"), 0) << Tail(out);
  EXPECT_GT(ScriptWaitingContacts::kMostPerStep, 8u * 120u);
}

}  // namespace
