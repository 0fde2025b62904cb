// Sprites with child sprites, played headless as a user plays them: an enemy
// whose face is a child, a boss whose arm holds a hand, and copies of the
// face made with Duplicate. Destroying a parent ends its children at the same
// end of frame; each child's OnEnd reads where it stood, through its parent,
// and none of them is found by name afterwards. The renderer draws every
// child through its parent in each frame until then. Objects going at the
// same end of frame read one another in their OnEnd as they stood: a tank
// its turret and barrel, the turret its tank, a rock the bolt it destroyed.
#include <string>

#include "HeadlessGame.h"
#include "objects/CTransform.h"

namespace
{

// Every part logs where it stands as it ends, and shows as a sprite.
const char* const kPart = R"(void OnStart()
{
  gameObject.RequireComponentByName("CMeshRenderer");
  Log("Start " + gameObject.GetName());
}

void OnUpdate()
{
}

void OnEnd()
{
  Log("End " + gameObject.GetName() + " at " + transform.GetGlobalPosition().x);
}
)";

// A parent: at frame 3 the enemy copies its face; at frame 10 it copies it
// again, the copy never to start, and both parents destroy themselves.
const char* const kParent = R"(int frame;

void OnStart()
{
  gameObject.RequireComponentByName("CMeshRenderer");
}

void OnUpdate()
{
  frame++;
  if (gameObject.GetName() == "Enemy" && (frame == 3 || frame == 10))
  {
    GameObject@ copy = GetGameObjectByName("Face", true).Duplicate();
    copy.SetName(frame == 3 ? "FaceCopy" : "FaceLate");
  }
  if (frame == 10)
    Destroy(gameObject);
}

void OnEnd()
{
  Log("End " + gameObject.GetName() + " at " + transform.GetGlobalPosition().x);
}
)";

const char* const kWatcher = R"(int frame;

void OnStart()
{
}

void OnUpdate()
{
  frame++;
  if (frame != 12)
    return;
  array<string> names = {"Enemy", "Face", "FaceCopy", "FaceLate", "Boss", "Arm", "Hand"};
  int left = 0;
  for (uint i = 0; i < names.length(); i++)
    if (GetGameObjectByName(names[i], false) !is null)
      left++;
  Log("Left " + left);
}

void OnEnd()
{
}
)";

class ChildrenGameTest : public OwnScriptsGame
{
protected:
  // The map, written by the engine's writer: each object at its x, under its
  // parent, running its script.
  void WriteMap()
  {
    auto* level = new BlankState();
    auto place = [level](const char* name, float x, GameObject* parent, const char* script) {
      GameObject* obj = level->mManagedObjects.Create(level, true, name);
      obj->transform->position.x = x;
      obj->mParent = parent;
      AttachScripts(obj, {script});
      return obj;
    };
    GameObject* enemy = place("Enemy", 2, nullptr, "Parent.as");
    place("Face", 0, enemy, "Part.as");
    GameObject* boss = place("Boss", -3, nullptr, "Parent.as");
    place("Hand", 0.5f, place("Arm", 4, boss, "Part.as"), "Part.as");
    place("Watcher", 0, nullptr, "Watcher.as");
    WriteMapFile(*level, (dir / "Parts.xml").string());
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig("Parts.xml");
  }
};

TEST_F(ChildrenGameTest, ChildrenEndWithTheirParentAndReadWhereTheyStood)
{
  WriteMap();
  WriteScript("Part.as", kPart);
  WriteScript("Parent.as", kParent);
  WriteScript("Watcher.as", kWatcher);
  const HeadlessRun run = Run(20);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  const std::string& out = run.output;
  const char* const ends[] = {"End Enemy at 2\n", "End Face at 2\n", "End FaceCopy at 2\n", "End FaceLate at 2\n",
                              "End Boss at -3\n", "End Arm at 1\n",  "End Hand at 1.5\n"};
  for (const char* end : ends)
    EXPECT_EQ(CountOf(out, end), 1) << end << Tail(out);
  EXPECT_EQ(CountOf(out, "Left 0\n"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "Start FaceCopy"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "Start FaceLate"), 0) << Tail(out);  // made in the frame its parent went
  EXPECT_EQ(CountOf(out, "ERROR"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "Null pointer"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "exception"), 0) << Tail(out);
}

// Each ending object reads the others going with it, by name or through a
// handle kept since OnStart, and logs their global position.
const char* const kTank = R"(int frame;

void OnStart()
{
  gameObject.RequireComponentByName("CMeshRenderer");
}

void OnUpdate()
{
  frame++;
  if (frame == 5)
    Destroy(gameObject);
}

void OnEnd()
{
  Seen("Turret");
  Seen("Barrel");
  Log("Tank end done");
}

void Seen(string name)
{
  XMFLOAT3 p = GetGameObjectByName(name, true).transform.GetGlobalPosition();
  Log(gameObject.GetName() + " sees " + name + " at " + p.x + " " + p.y);
}
)";

const char* const kTurret = R"(void OnStart()
{
  gameObject.RequireComponentByName("CMeshRenderer");
}

void OnUpdate()
{
}

void OnEnd()
{
  XMFLOAT3 p = GetGameObjectByName("Tank", true).transform.GetGlobalPosition();
  Log("Turret sees Tank at " + p.x + " " + p.y);
  Log("Turret end done");
}
)";

const char* const kRock = R"(int frame;
GameObject@ bolt;

void OnStart()
{
  @bolt = GetGameObjectByName("Bolt", true);
}

void OnUpdate()
{
  frame++;
  if (frame == 5)
  {
    Destroy(bolt);
    Destroy(gameObject);
  }
}

void OnEnd()
{
  XMFLOAT3 p = bolt.transform.GetGlobalPosition();
  Log("Rock sees Bolt at " + p.x + " " + p.y);
  Log("Rock end done");
}
)";

// Two frames after they went: none is found, and a handle kept to one raises.
const char* const kLateWatcher = R"(int frame;
GameObject@ kept;

void OnStart()
{
  @kept = GetGameObjectByName("Bolt", true);
}

void OnUpdate()
{
  frame++;
  if (frame != 7)
    return;
  array<string> names = {"Tank", "Turret", "Barrel", "Rock", "Bolt"};
  int left = 0;
  for (uint i = 0; i < names.length(); i++)
    if (GetGameObjectByName(names[i], false) !is null)
      left++;
  Log("Left " + left);
  Log("Kept " + kept.GetID());
}

void OnEnd()
{
}
)";

TEST_F(ChildrenGameTest, ObjectsGoingTogetherReadEachOtherAsTheyStoodInTheirOnEnd)
{
  auto* level = new BlankState();
  auto place = [level](const char* name, float x, float y, GameObject* parent, const char* script) {
    GameObject* obj = level->mManagedObjects.Create(level, true, name);
    obj->transform->position.x = x;
    obj->transform->position.y = y;
    obj->mParent = parent;
    if (script)
      AttachScripts(obj, {script});
    return obj;
  };
  GameObject* tank = place("Tank", 4, 1, nullptr, "Tank.as");
  place("Barrel", 0.5f, 0, place("Turret", 1, 0.5f, tank, "Turret.as"), nullptr);
  place("Rock", 3, 0, nullptr, "Rock.as");
  place("Bolt", -1, 2, nullptr, nullptr);
  place("Watcher", 0, 0, nullptr, "LateWatcher.as");
  WriteMapFile(*level, (dir / "Tanks.xml").string());
  level->RebuildPropertyTable();
  level->Shutdown();
  WriteConfig("Tanks.xml");
  WriteScript("Tank.as", kTank);
  WriteScript("Turret.as", kTurret);
  WriteScript("Rock.as", kRock);
  WriteScript("LateWatcher.as", kLateWatcher);
  const HeadlessRun run = Run(12);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  const std::string& out = run.output;
  const char* const seen[] = {"Tank sees Turret at 5 1.5\n",
                              "Tank sees Barrel at 5.5 1.5\n",
                              "Turret sees Tank at 4 1\n",
                              "Rock sees Bolt at -1 2\n",
                              "Tank end done\n",
                              "Turret end done\n",
                              "Rock end done\n",
                              "Left 0\n"};
  for (const char* line : seen)
    EXPECT_EQ(CountOf(out, line), 1) << line << Tail(out);
  // The one error: the kept handle, two frames on.
  EXPECT_EQ(CountOf(out, "ERROR - exception Object no longer exists in LateWatcher.as at 20\n"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "ERROR"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "Null pointer"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "Kept "), 0) << Tail(out);
}

}  // namespace
