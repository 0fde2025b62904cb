// Where a child is drawn, worked out by a script at any depth: the scripting
// reference's example, read from the reference's head as written, runs on a
// tank's barrel (a child of the turret, a child of the tank) and puts a
// spark where the renderer draws the barrel, for parents moved, scaled,
// turned about every axis, or all of these at each level, and for a turret
// that leaves the barrel one level from the tank.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScriptTestSupport.h"
#include "objects/ObjectHelper.h"

namespace
{

// The fenced block of the reference's head that declares DrawnPosition.
std::string ExampleScript()
{
  std::ifstream in(std::filesystem::path(BRIVEL_SOURCE_DIR) / "docs/scripting-head.md", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t declared = text.find("XMFLOAT3 DrawnPosition(array<CTransform@>@ chain)");
  if (declared == std::string::npos)
    return "";
  const size_t open = text.rfind("```angelscript\n", declared);
  const size_t close = text.find("```", declared);
  if (open == std::string::npos || close == std::string::npos)
    return "";
  const size_t begin = open + std::strlen("```angelscript\n");
  return text.substr(begin, close - begin);
}

using DrawnPositionTest = ScriptLevelTest;

TEST_F(DrawnPositionTest, TheReferencesExamplePutsASparkWhereTheBarrelIsDrawn)
{
  const std::string script = ExampleScript();
  ASSERT_FALSE(script.empty());
  WriteScript("DrawnPositionBarrel.as", script);
  GameObject* tank = state->mManagedObjects.Create(state, true, "Tank");
  GameObject* turret = state->mManagedObjects.Create(state, true, "Turret");
  GameObject* barrel = MakeWithScript(state, "Barrel", "DrawnPositionBarrel");
  turret->mParent = tank;
  barrel->mParent = turret;
  state->Update();  // the barrel's script starts

  struct Placement
  {
    XMFLOAT3 position, scale, rotation;
  };
  struct Case
  {
    const char* name;
    Placement tank, turret, barrel;
  };
  const Placement still{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
  const Case cases[] = {
      {"moved",
       {{30, 1, 0}, {1, 1, 1}, {0, 0, 0}},
       {{1, 0.5f, 0}, {1, 1, 1}, {0, 0, 0}},
       {{1, 0, 0}, {1, 1, 1}, {0, 0, 0}}},
      {"the tank scaled 2 x 3",
       {{2, 1, 0}, {2, 3, 1}, {0, 0, 0}},
       {{1, 0.5f, 0}, {1, 1, 1}, {0, 0, 0}},
       {{1, 0, 0}, {1, 1, 1}, {0, 0, 0}}},
      {"both turned about z",
       {{-3, 0, 0}, {1, 1, 1}, {0, 0, 1.5708f}},
       {{1, 0.5f, 0}, {1, 1, 1}, {0, 0, -0.6f}},
       {{1.5f, 0, 0}, {1, 1, 1}, {0, 0, 0}}},
      {"each level scaled and turned about every axis",
       {{4, -2, 1}, {2, 0.5f, 3}, {0.3f, -0.4f, 2.0f}},
       {{1.5f, -1, 0.25f}, {1.5f, 2, 0.5f}, {0.2f, 0.1f, -0.7f}},
       {{0.8f, 0.1f, -0.3f}, {0.5f, 0.25f, 1}, {0, 0, 0.7f}}},
      {"one level: the turret at the tank's centre, neither scaled nor turned",
       {{4, -2, 1}, {2, 0.5f, 3}, {0.3f, -0.4f, 2.0f}},
       still,
       {{1.5f, -1, 0.25f}, {1, 1, 1}, {0, 0, 0.7f}}},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::pair<GameObject*, const Placement*> levels[] = {
        {tank, &c.tank}, {turret, &c.turret}, {barrel, &c.barrel}};
    for (const auto& [object, placement] : levels)
    {
      object->transform->position = placement->position;
      object->transform->scale = placement->scale;
      object->transform->rotation = placement->rotation;
      object->transform->Update();
    }
    // Where the renderer draws the barrel's centre.
    const XMFLOAT4X4 drawn = barrel->transform->GetWorldMatrix();

    Send(barrel, "OnFire");
    GameObject* spark = ObjectHelper::GetGameObjectByName("Spark", false);
    ASSERT_NE(spark, nullptr) << ::testing::PrintToString(Messages());
    spark->SetName("Spark " + std::to_string(n++));
    EXPECT_NEAR(spark->transform->position.x, drawn._41, 1e-4f);
    EXPECT_NEAR(spark->transform->position.y, drawn._42, 1e-4f);
    EXPECT_NEAR(spark->transform->position.z, drawn._43, 1e-4f);
  }
  EXPECT_EQ(CountLogLines("ERR0 "), 0);
}

}  // namespace
