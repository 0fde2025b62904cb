// A game whose script casts rays among three boxes in a row, as a ground,
// gap and wall test does: each ray names the box it crosses nearest its
// start, in the map and again in a copy of it whose objects come in the
// other order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "objects/CTransform.h"
#include "physics/CPhysics.h"

namespace
{
class RayCastGameTest : public HeadlessGame
{
protected:
  std::vector<const char*> SampleFiles() const override { return {"ConfigInput.ini"}; }

  // Unit boxes "Left", "Solid" and "Right" at x = -3, 0 and 3 on y = 0 (static),
  // and `caster`, a falling body above the left box that runs Caster.as.
  void WriteRow(const std::string& map, const std::string& caster, bool casterFirst)
  {
    auto* level = new BlankState();
    auto box = [&](const std::string& name, float x) {
      GameObject* object = level->mManagedObjects.Create(level, true, name);
      object->transform->position = XMFLOAT3(x, 0.0f, 0.0f);
      object->AddComponent<CPhysics>()->SetMass(0.0f);
    };
    auto player = [&] {
      GameObject* object = level->mManagedObjects.Create(level, true, caster);
      object->transform->position = XMFLOAT3(-3.0f, 2.0f, 0.0f);
      object->AddComponent<CPhysics>()->SetMass(1.0f);
      AttachScripts(object, {"Caster.as"});
    };
    if (casterFirst)
      player();
    const std::vector<std::pair<std::string, float>> boxes = {{"Solid", 0.0f}, {"Left", -3.0f}, {"Right", 3.0f}};
    for (const auto& [name, x] : boxes)
      box(name, x);
    if (!casterFirst)
      player();
    WriteMapFile(*level, (dir / map).string());
    level->RebuildPropertyTable();
    level->Shutdown();
  }
};

const char* const kCaster = R"(int frames;

string Cast(float x0, float y0, float x1, float y1)
{
  Point3 start;
  start.x = x0;
  start.y = y0;
  Vector along;
  along.x = x1 - x0;
  along.y = y1 - y0;
  Color green;
  green.g = 1;
  GameObject@ hit = RayCast(start, along, green);
  return hit is null ? "none" : hit.GetName();
}

void OnStart()
{
}

void OnUpdate()
{
  if (++frames != 5)
    return;
  float x = transform.position.x;
  float y = transform.position.y;
  Log("ray down " + Cast(x, y, x, y - 10));
  Log("ray up " + Cast(x, y, x, y + 10));
  Log("ray at x 10 " + Cast(10, -10, 10, 10));
  Log("ray far above " + Cast(-10, 10, 10, 10));
  Log("ray left to right " + Cast(-10, 0.2f, 10, 0.2f));
  Log("ray right to left " + Cast(10, 0.2f, -10, 0.2f));
  Log("ray into the right box " + Cast(3, 5, 3, -5));
  Log("ray from the gap " + Cast(-1.5f, 0, 10, 0));
  if (gameObject.GetName() == "Caster")
    LoadMap("RowAgain.xml");
  else
    Exit();
}

void OnEnd()
{
}
)";

TEST_F(RayCastGameTest, AScriptsRayNamesTheNearestBoxItCrosses)
{
  WriteRow("Row.xml", "Caster", false);
  WriteRow("RowAgain.xml", "CasterAgain", true);
  WriteConfig("Row.xml");
  WriteScript("Caster.as", kCaster);
  const HeadlessRun run = Run(600);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const char* const lines[] = {
      "] ray down Left\n",
      "] ray up none\n",
      "] ray at x 10 none\n",
      "] ray far above none\n",
      "] ray left to right Left\n",
      "] ray right to left Right\n",
      "] ray into the right box Right\n",
      "] ray from the gap Solid\n",
  };
  for (const char* line : lines)
    EXPECT_EQ(CountOf(run.output, line), 2) << line << run.output;
  EXPECT_EQ(CountOf(run.output, "ERROR"), 0) << run.output;
}
}  // namespace
