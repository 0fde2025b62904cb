// Sprites with child sprites, played headless as a user plays them: an enemy
// whose face is a child, a boss whose arm holds a hand, and copies of the
// face made with Duplicate. Destroying a parent ends its children at the same
// end of frame; each child's OnEnd reads where it stood, through its parent,
// and none of them is found by name afterwards. The renderer draws every
// child through its parent in each frame until then.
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

}  // namespace
