// A spawner game played headless: crates and bullets Instantiate'd from
// prefabs straight onto the ground touch it in the next physics step, before
// their first update. Their collision code, written the natural way (it uses
// gameObject and transform, and a bullet destroys itself on its first hit),
// runs only once they have started: no null pointer, every bullet removed.
#include <cstring>
#include <filesystem>
#include <string>

#include "HeadlessGame.h"
#include "WorkingFolder.h"
#include "objects/CTransform.h"
#include "persistence/Prefab.h"
#include "physics/CPhysics.h"

namespace
{
namespace fs = std::filesystem;

class SpawnerGameTest : public OwnScriptsGame
{
protected:
  // A body of mass `mass` and the given size, with a script component
  // running `script`.
  static GameObject* MakeBody(BaseState* level, const std::string& name, float width, float height, float mass,
                              const std::string& script)
  {
    GameObject* object = level->mManagedObjects.Create(level, true, name);
    object->transform->scale = XMFLOAT3(width, height, 1.0f);
    object->AddComponent<CPhysics>()->SetMass(mass);
    AttachScripts(object, {script});
    return object;
  }

  // The prefabs Crate and Bullet, written by the engine's own prefab writer.
  void WritePrefabs()
  {
    fs::create_directories(dir / "Assets/Prefabs");
    const WorkingFolder in(dir);
    auto* level = new BlankState();
    Prefab crate(MakeBody(level, "Crate", 1.0f, 1.0f, 1.0f, "Crate.as"));
    Prefab bullet(MakeBody(level, "Bullet", 0.3f, 0.3f, 1.0f, "Bullet.as"));
    level->RebuildPropertyTable();
    level->Shutdown();
  }

  // The map: a static ground whose top is at y = 0.5, and the spawner.
  void WriteMap()
  {
    auto* level = new BlankState();
    MakeBody(level, "Ground", 40.0f, 1.0f, 0.0f, "Ground.as");
    AttachScripts(level->mManagedObjects.Create(level, true, "Spawner"), {"Spawner.as"});
    WriteMapFile(*level, (dir / "Spawn.xml").string());
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig("Spawn.xml", true);
  }
};

TEST_F(SpawnerGameTest, SpawnedBodiesTouchingBeforeTheyStartNeverSeeANullObject)
{
  WritePrefabs();
  ASSERT_TRUE(fs::is_regular_file(dir / "Assets/Prefabs/Crate.prefab"));
  ASSERT_TRUE(fs::is_regular_file(dir / "Assets/Prefabs/Bullet.prefab"));
  WriteMap();
  // Every fourth frame a crate sinking 0.1 into the ground and a bullet
  // inside it. One more bullet, "Stray", is made with its script component
  // disabled, left on the ground until the ground has felt it, then moved
  // away and enabled: its contacts ended before it started.
  WriteScript("Spawner.as", R"(int frame;
int made;
GameObject@ stray;

void OnStart()
{
}

void OnUpdate()
{
  frame++;
  if (frame == 2)
  {
    @stray = Instantiate("Bullet");
    stray.SetName("Stray");
    stray.transform.position.x = 15;
    stray.transform.position.y = 0.5f;
    Component@ scripts = stray.GetComponentByName("CScript");
    scripts.setEnabled(false);
  }
  if (stray !is null && stray.GetFlag("Felt") && stray.transform.position.x < 100)
  {
    stray.transform.position.x = 200;
    Component@ scripts = stray.GetComponentByName("CScript");
    scripts.setEnabled(true);
  }
  if (frame % 4 == 0 && made < 8)
  {
    GameObject@ crate = Instantiate("Crate");
    crate.transform.position.x = -14 + 3 * made;
    crate.transform.position.y = 0.9f;
    GameObject@ bullet = Instantiate("Bullet");
    bullet.transform.position.x = -12.5f + 3 * made;
    bullet.transform.position.y = 0.5f;
    made++;
  }
  if (frame == 70)
    Log("bullets left: " + (GetGameObjectByName("Bullet", false) is null ? "none" : "some"));
}

void OnEnd()
{
}
)");
  WriteScript("Crate.as", R"(bool landed;

void OnStart()
{
}

void OnUpdate()
{
}

void OnEnd()
{
}

void OnCollisionEnter(CollisionData@+ data)
{
  if (landed || data.collidedObj.GetName() != "Ground")
    return;
  landed = true;
  // The nearest whole number (a crate is pushed out of the ground, not aside).
  Log(gameObject.GetName() + " landed on Ground at x " + (int(transform.position.x + 100.5f) - 100));
}
)");
  WriteScript("Bullet.as", R"(bool spent;
string name;

void OnStart()
{
  // Each bullet by its own id: the log folds a line that comes more than
  // five times, and eight bullets hit.
  name = gameObject.GetName() + " " + gameObject.GetID();
}

void OnUpdate()
{
}

void OnEnd()
{
  Log(name + " gone " + (spent ? "spent" : "unspent"));
}

void OnCollisionEnter(CollisionData@+ data)
{
  if (spent)
    return;
  spent = true;
  Destroy(gameObject);
  Log(name + " hit " + data.collidedObj.GetName());
}
)");
  WriteScript("Ground.as", R"(int strays;
int bullets;

void OnStart()
{
}

void OnUpdate()
{
}

void OnEnd()
{
  Log("ground felt Stray " + (strays > 0 ? "yes" : "no") + ", bullets " + (bullets > 0 ? "yes" : "no"));
}

void OnCollisionEnter(CollisionData@+ data)
{
  GameObject@ other = data.collidedObj;
  if (other.GetName() == "Stray")
  {
    strays++;
    other.SetFlag("Felt");
  }
  if (other.GetName() == "Bullet")
    bullets++;
}
)");
  const HeadlessRun run = Run(90);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  const std::string& out = run.output;
  EXPECT_EQ(CountOf(out, "Null pointer access"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "Game object to destroy not found"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "ERROR"), 0) << Tail(out);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(CountOf(out, "] Crate landed on Ground at x " + std::to_string(-14 + 3 * i) + "\n"), 1) << i << "\n"
                                                                                                      << Tail(out);
  EXPECT_EQ(CountOf(out, " hit Ground\n"), 8) << Tail(out);
  EXPECT_EQ(CountOf(out, " gone spent\n"), 8) << Tail(out);
  EXPECT_EQ(CountOf(out, "] Bullet "), 16) << Tail(out);
  EXPECT_EQ(CountOf(out, "] bullets left: none\n"), 1) << Tail(out);
  // The ground, started long before, felt every contact; the stray bullet's
  // contacts ended before it started, so its script heard of none.
  EXPECT_EQ(CountOf(out, "] ground felt Stray yes, bullets yes\n"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, " hit "), 8) << Tail(out);
  EXPECT_EQ(CountOf(out, "] Stray "), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, " gone unspent\n"), 1) << Tail(out);
}

}  // namespace
