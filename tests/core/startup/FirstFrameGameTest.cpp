// What a new user meets in the first frames of a game, run as the sample game
// runs (headless, closed after a number of frames): the map's camera is the
// active one only once the first frame has been drawn, while the camera's own
// script finds its camera at once; a script exception names its file apart
// from the text before it and ends only the call it happened in; a component
// missing from an object is named with the object; and what Destroy leaves
// reachable for the rest of the frame and in OnEnd.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HeadlessGame.h"
#include "objects/BlankState.h"
#include "objects/CTransform.h"
#include "persistence/MapWriter.h"
#include "render/CCamera.h"

namespace
{
// On the camera: what GetActiveCamera gives in OnStart and the first updates,
// and what the script can use until it is set.
const char* const kFollow = R"(int frames;
CCamera@ mine;
void OnStart()
{
  Log("OnStart: active camera " + (GetActiveCamera() is null ? "null" : "set"));
  @mine = gameObject.GetComponentByName("CCamera");
  Log("OnStart: own camera " + (mine is null ? "null" : "found"));
}
void OnUpdate()
{
  frames++;
  if (frames <= 3)
    Log("OnUpdate " + frames + ": active camera " + (GetActiveCamera() is null ? "null" : (GetActiveCamera() is mine ? "mine" : "other")));
}
void OnEnd() { }
)";

// Throws in OnStart at line 7 (line 8 is never reached, and OnStart is not
// called again) and at line 15 in its first update only.
const char* const kBoom = R"(int calls;
void OnStart()
{
  gameObject.GetComponentByName("CSound");
  GameObject@ none;
  Log("Boom starts");
  none.GetName();
  Log("Boom ran OnStart to its end");
}
void OnUpdate()
{
  calls++;
  GameObject@ none;
  if (calls == 1)
    none.GetName();
  Log("Boom ran to its end in call " + calls);
}
void OnEnd() { }
)";

// Destroys "Victim" in its third update, twice, and looks for it by name
// then and in the next frame.
const char* const kDestroyer = R"(int frames;
GameObject@ victim;
void OnStart() { }
void OnUpdate()
{
  frames++;
  if (frames == 3)
  {
    @victim = GetGameObjectByName("Victim", true);
    Destroy(victim);
    Log("after Destroy: found by name " + (GetGameObjectByName("Victim", false) !is null) + ", name " + victim.GetName());
    Destroy(victim);
    Log("after the second Destroy");
  }
  if (frames == 4)
  {
    Log("next frame: found by name " + (GetGameObjectByName("Victim", false) !is null));
    Destroy(victim);
    Log("after a Destroy in the next frame");
  }
}
void OnEnd() { }
)";

// What its OnEnd can still reach once it is destroyed.
const char* const kVictim = R"(void OnStart() { }
void OnUpdate() { transform.position.x = 5; }
void OnEnd()
{
  Log("Victim OnEnd: global x " + transform.GetGlobalPosition().x);
  Log("Victim OnEnd: found by name " + (GetGameObjectByName("Victim", false) !is null));
  Log("Victim OnEnd: name " + gameObject.GetName());
  Log("Victim OnEnd: transform " + (transform is null ? "null" : "at x " + transform.position.x));
  Component@ own = gameObject.GetComponentByName("CScript");
  Log("Victim OnEnd: own script component " + (own is null ? "null" : "found"));
}
)";

class FirstFrameGameTest : public HeadlessGame
{
protected:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini"}; }

  // A map with a camera running `cameraScript` and one object per (name,
  // script); then a Config.ini that starts it.
  void WriteMap(const std::string& map, const std::string& cameraScript,
                const std::vector<std::pair<std::string, std::string>>& objects)
  {
    auto* level = new BlankState();
    GameObject* camera = level->mManagedObjects.Create(level, true, "Main Camera");
    camera->transform->position.z = -10;
    auto* lens = new CCamera();
    lens->SetDefaults();
    camera->AddComponent(lens, false, CCamera::ClassName());
    AttachScripts(camera, {cameraScript});
    for (const auto& [name, scriptName] : objects)
      AttachScripts(level->mManagedObjects.Create(level, true, name), {scriptName});
    WriteMapFile(*level, (dir / map).string());
    level->RebuildPropertyTable();
    level->Shutdown();
    WriteConfig(map);
  }
};

TEST_F(FirstFrameGameTest, TheFirstFramesLinesAndDestroyAreAsTheDocsSay)
{
  WriteScript("Follow.as", kFollow);
  WriteScript("Boom.as", kBoom);
  WriteScript("Destroyer.as", kDestroyer);
  WriteScript("Victim.as", kVictim);
  WriteMap("Arena.xml", "Follow.as", {{"Scripted", "Boom.as"}, {"Destroyer", "Destroyer.as"}, {"Victim", "Victim.as"}});
  const HeadlessRun run = Run(12);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;

  // The active camera is the one drawn last: none before the first frame is
  // drawn, so OnStart and the first OnUpdate see null; the script on the
  // camera finds its own camera at once.
  for (const char* line :
       {"] OnStart: active camera null\n", "] OnStart: own camera found\n", "] OnUpdate 1: active camera null\n",
        "] OnUpdate 2: active camera mine\n", "] OnUpdate 3: active camera mine\n"})
    EXPECT_EQ(CountOf(out, line), 1) << line << out;

  // The exception's line keeps the file apart from the text; the rest of
  // that call is skipped and the next frame calls the script as usual.
  EXPECT_EQ(CountOf(out, "] ERROR - exception Null pointer access in Boom.as at 7\n"), 1) << out;
  EXPECT_EQ(CountOf(out, "] ERROR - exception Null pointer access in Boom.as at 15\n"), 1) << out;
  EXPECT_EQ(CountOf(out, "] Boom starts\n"), 1) << out;
  EXPECT_EQ(CountOf(out, "Boom ran OnStart to its end"), 0) << out;
  EXPECT_EQ(CountOf(out, "Boom ran to its end in call 1\n"), 0) << out;
  EXPECT_EQ(CountOf(out, "Boom ran to its end in call 2\n"), 1) << out;
  // A missing component names the class asked for and the object.
  EXPECT_EQ(CountOf(out, "Could not find component to get: CSound on object \"Scripted\"\n"), 1) << out;

  // Destroy takes effect at the end of the frame's updates: the object is
  // found by name until then, a second Destroy in the frame changes
  // nothing, and the next frame no longer finds it.
  EXPECT_EQ(CountOf(out, "] after Destroy: found by name true, name Victim\n"), 1) << out;
  EXPECT_EQ(CountOf(out, "] after the second Destroy\n"), 1) << out;
  EXPECT_EQ(CountOf(out, "] next frame: found by name false\n"), 1) << out;
  // A Destroy of it in a later frame is refused with a line, and nothing else.
  EXPECT_EQ(CountOf(out, "[Destroyer.as@18] ERROR: Freed or Invalid Game Object attempted to be deleted\n"), 1) << out;
  EXPECT_EQ(CountOf(out, "] after a Destroy in the next frame\n"), 1) << out;
  // OnEnd runs at the end of the frame's updates: the object is still found
  // by name, its name and transform still read, but its other components
  // have been taken off it.
  for (const char* line : {"] Victim OnEnd: global x 5\n", "] Victim OnEnd: found by name true\n",
                           "] Victim OnEnd: name Victim\n", "] Victim OnEnd: transform at x 5\n",
                           "] [Victim.as@9] Could not find component to get: CScript on object \"Victim\"\n",
                           "] Victim OnEnd: own script component null\n"})
    EXPECT_EQ(CountOf(out, line), 1) << line << out;
  const size_t lastUpdate = out.find("] OnUpdate 3: active camera mine\n");
  EXPECT_LT(lastUpdate, out.find("] Victim OnEnd: global x 5\n")) << out;
}
}  // namespace
