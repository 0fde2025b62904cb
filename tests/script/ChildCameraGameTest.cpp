// A camera that is a child of the player, played headless as a user plays
// it: the player stands at x 30 and the camera, a child at (0, 0, -10) from
// it, looks from (30, 0, -10). The headless game's mouse never moves over the
// window, so it stands at the window's top left corner, and the camera's pick
// goes through that corner of its view: the object there (about 8 left of
// and 4.5 above the player) is the one under the mouse, not the one in that
// corner of a view at the world's origin.
#include <string>

#include "HeadlessGame.h"
#include "objects/CTransform.h"
#include "render/CCamera.h"

namespace
{

// Each corner object shows as a sprite and says when the mouse is over it.
const char* const kCorner = R"(void OnStart()
{
  gameObject.RequireComponentByName("CMeshRenderer");
}

void OnUpdate()
{
}

void OnMouseEnter()
{
  Log("Mouse over " + gameObject.GetName());
}

void OnEnd()
{
}
)";

class ChildCameraGameTest : public OwnScriptsGame
{
protected:
  // The map, written by the engine's writer.
  void WriteMap()
  {
    auto* level = new BlankState();
    auto place = [level](const char* name, float x, float y, float z) {
      GameObject* obj = level->mManagedObjects.Create(level, true, name);
      obj->transform->position = XMFLOAT3(x, y, z);
      return obj;
    };
    GameObject* player = place("Player", 30, 0, 0);
    GameObject* eye = place("Eye", 0, 0, -10);
    eye->mParent = player;
    auto* camera = new CCamera();
    camera->SetDefaults();
    eye->AddComponent(camera, false, CCamera::ClassName());
    // A unit square each, with the view's top left corner (8 left, 4.5 up
    // from where the camera looks) a quarter unit inside its top left corner.
    AttachScripts(place("PlayerCorner", 22.25f, 4.25f, 0), {"ChildCameraCorner.as"});
    AttachScripts(place("OriginCorner", -7.75f, 4.25f, 0), {"ChildCameraCorner.as"});
    WriteMapFile(*level, (dir / "ChildCamera.xml").string());
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig("ChildCamera.xml");
  }
};

TEST_F(ChildCameraGameTest, APickAtTheScreensCornerFindsTheObjectInThatCornerOfThePlayersView)
{
  WriteMap();
  WriteScript("ChildCameraCorner.as", kCorner);
  const HeadlessRun run = Run(10);
  EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
  const std::string& out = run.output;
  EXPECT_GE(CountOf(out, "Mouse over PlayerCorner\n"), 1) << Tail(out);
  EXPECT_EQ(CountOf(out, "Mouse over OriginCorner\n"), 0) << Tail(out);
  EXPECT_EQ(CountOf(out, "ERROR"), 0) << Tail(out);
}

}  // namespace
