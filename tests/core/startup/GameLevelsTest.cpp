// A game of its own, in a folder outside the engine's checkout, as the guide
// (docs/making-a-game.md) makes one: its level file in its own levels/ folder, built with the one
// command tools/levels.sh run from the game's folder, writes its start map
// and a prefab; the game runs headless and a script instantiates the prefab,
// whose stored value reaches each copy's script.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessGame.h"

namespace
{
const char* const kArena = R"(#include "physics/CPhysics.h"
#include "render/CCamera.h"
#include "tools/LevelRegistry.h"

BRIVEL_LEVEL(level)
{
  level.Add<CCamera>(level.Object("Main Camera", 0, 0, -10));
  GameObject* bolt = level.Object("Bolt", 0, 0, 0, 0.3f, 0.3f);
  level.Sprite(bolt, "Spark.png");
  CPhysics* body = level.Body(bolt, 1.0f);
  body->mIsGravityOn = false;
  level.StoreValue(level.AttachScript(bolt, "Bolt.as"), "speed", "4.5");
  level.MakePrefab(bolt);
  level.AttachScript(level.Object("Spawner", 0, 0), "Spawner.as");
  level.Save();
}
)";

const char* const kBolt = R"(float speed;
void OnStart() { Log("Bolt ready, speed " + speed); }
void OnUpdate() { }
void OnEnd() { }
)";

const char* const kSpawner = R"(int frames;
void OnStart() { }
void OnUpdate()
{
  frames++;
  if (frames == 3)
  {
    GameObject@ first = Instantiate("Bolt");
    GameObject@ second = Instantiate("Bolt");
    second.transform.position.x = 2;
    CPhysics@ body = second.GetComponentByName("CPhysics");
    Log("spawned " + first.GetName() + " and " + second.GetName() + ", mass " + body.GetMass());
  }
}
void OnEnd() { }
)";

class GameLevelsTest : public HeadlessGame
{};

TEST_F(GameLevelsTest, ALevelAndAPrefabBuiltInTheGamesOwnFolderLoadAndInstantiate)
{
  namespace fs = std::filesystem;
  const std::string source = fs::canonical(BRIVEL_SOURCE_DIR).generic_string();
  ASSERT_NE(fs::canonical(dir).generic_string().rfind(source + "/", 0), 0u) << "the game must lie outside the checkout";
  fs::create_directories(dir / "levels");
  std::ofstream(dir / "levels" / "Arena.cpp") << kArena;
  WriteScript("Bolt.as", kBolt);
  WriteScript("Spawner.as", kSpawner);
  WriteConfig("Arena.xml", true);

  const fs::path log = dir / "levels.log";
  const std::string command = "cd '" + dir.string() + "' && BRIVEL_BUILD='" + BRIVEL_BINARY_DIR +
                              "' BRIVEL_ENGINE_BUILT=1 '" + source + "/tools/levels.sh' > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string built = ReadWholeFile(log);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << built;
  EXPECT_EQ(CountOf(built, "Wrote Assets/Prefabs/Bolt.prefab\n"), 1) << built;
  EXPECT_EQ(CountOf(built, "Wrote Arena.xml\n"), 1) << built;

  const HeadlessRun run = Run(20);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "Loading new state from Arena.xml"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "spawned Bolt and Bolt, mass 1"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "Bolt ready, speed 4.5"), 2) << run.output;
  EXPECT_EQ(CountOf(run.output, "Could not find Prefab"), 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERR"), 0) << run.output;
}
}  // namespace
