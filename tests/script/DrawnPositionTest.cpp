// Where a child is drawn, worked out by a script: the scripting reference's
// example, read from the reference's head as written, runs on an enemy's
// face and puts a spark where the renderer draws the face, for a parent
// moved, scaled, turned, or all of these.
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
  const size_t declared = text.find("XMFLOAT3 DrawnPosition(CTransform@ parent, CTransform@ child)");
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

TEST_F(DrawnPositionTest, TheReferencesExamplePutsASparkWhereTheFaceIsDrawn)
{
  const std::string script = ExampleScript();
  ASSERT_FALSE(script.empty());
  WriteScript("DrawnPositionFace.as", script);
  GameObject* enemy = state->mManagedObjects.Create(state, true, "Enemy");
  GameObject* face = MakeWithScript(state, "Face", "DrawnPositionFace");
  face->mParent = enemy;
  state->Update();  // the face's script starts

  struct Case
  {
    const char* name;
    XMFLOAT3 position, scale, rotation;  // the enemy's
    XMFLOAT3 facePosition, faceRotation;
  };
  const Case cases[] = {
      {"moved", {2, 1, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
      {"scaled 2 x 3", {2, 1, 0}, {2, 3, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
      {"turned a quarter turn", {-3, 0, 0}, {1, 1, 1}, {0, 0, 1.5708f}, {1, 0, 0}, {0, 0, 0}},
      {"scaled and turned about every axis, the face turned too",
       {4, -2, 1},
       {2, 0.5f, 3},
       {0.3f, -0.4f, 2.0f},
       {1.5f, -1, 0.25f},
       {0, 0, 0.7f}},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    enemy->transform->position = c.position;
    enemy->transform->scale = c.scale;
    enemy->transform->rotation = c.rotation;
    face->transform->position = c.facePosition;
    face->transform->rotation = c.faceRotation;
    enemy->transform->Update();
    face->transform->Update();
    const XMFLOAT4X4 drawn = face->transform->GetWorldMatrix();

    Send(face, "OnHit");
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
