// The sample game's start map, as the engine loads it at start-up: every
// object and component it names arrives, and a drawn frame shows the level.

#include <gtest/gtest.h>

#include <boost/serialization/extended_type_info.hpp>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/EngineComponents.h"
#include "objects/GameObject.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/StateSerializer.h"
#include "physics/CPhysics.h"
#include "physics/PhysicEngine.h"
#include "tests/render/PixelTestRenderer.h"

class StartMapTest : public pixeltest::PixelSuite
{
protected:
  void TearDown() override
  {
    GSM* gsm = GSM::GetInstance();
    while (!gsm->mStates.empty())
      gsm->RemoveState(gsm->mStates.back());
  }
  static size_t Count(BaseState* s, const char* className)
  {
    auto it = s->mPropertyTable.find(className);
    return it == s->mPropertyTable.end() ? 0 : it->second.size();
  }
};

TEST_F(StartMapTest, StartMapLoadsTheLevelAndDrawsIt)
{
  PrepareArchives();
  RegisterEngineComponents();
  ASSERT_TRUE(StateSerializer().LoadState(true, "StartMap.xml"));
  BaseState* s = GSM::GetInstance()->GetTopState();
  ASSERT_NE(s, nullptr);
  std::set<std::string> names;
  for (GameObject* g : s->mManagedObjects.Live())
    names.insert(g->mName);
  for (const char* name : {"Main Camera", "Background", "Sun", "Ground", "Grass", "Monster", "Spinner", "Sparks",
                           "Title", "Controls", "Player", "Director"})
    EXPECT_TRUE(names.count(name)) << name;
  EXPECT_EQ(Count(s, "CCamera"), 1u);
  EXPECT_EQ(Count(s, "CBackground"), 1u);
  EXPECT_GE(Count(s, "CMeshRenderer"), 4u);
  EXPECT_EQ(Count(s, "CFontRenderer"), 3u);  // the title, the controls and the counters
  EXPECT_EQ(Count(s, "CTextureAnimation"), 1u);
  EXPECT_EQ(Count(s, "CLight"), 1u);
  EXPECT_EQ(Count(s, "CParticleEmitter"), 1u);
  // Classes the build can archive are in the map the tool wrote with it.
  for (const char* optional : {"CScript", "CPhysics", "CSound", "CStateMachineController"})
    if (boost::serialization::extended_type_info::find(optional))
      EXPECT_GE(Count(s, optional), 1u) << optional;

  if (!Renderer::getInstance()->HasDevice())
    GTEST_SKIP() << "no device to draw with";
  s->active = true;
  for (int frame = 0; frame < 3; ++frame)
  {
    s->Update();
    s->Draw();
    Renderer::getInstance()->mMeshRenderers.clear();
    Renderer::getInstance()->mLights.clear();
  }
  ReadBack();
  SavePNG("start_map.png");
  // Not one flat colour: the background, the ground and the sprites show.
  std::set<int> colours;
  for (unsigned y = 80; y < 520; y += 20)
    for (unsigned x = 0; x < 800; x += 20)
    {
      pixeltest::Pixel p = At(x, y);
      colours.insert(p.r << 16 | p.g << 8 | p.b);
    }
  EXPECT_GE(colours.size(), 4u);
}

// The crates and the ball of the sample levels, as the map files bring them,
// rest where they stand for ten seconds of physics steps.
TEST_F(StartMapTest, CratesAndBallRestWhereTheyStand)
{
  PrepareArchives();
  RegisterEngineComponents();
  if (!boost::serialization::extended_type_info::find("CPhysics"))
    GTEST_SKIP() << "no physics archive in this build";
  const struct
  {
    const char* map;
    size_t crates;
  } levels[] = {{"StartMap.xml", 3}, {"Level2.xml", 9}};
  for (const auto& level : levels)
  {
    SCOPED_TRACE(level.map);
    ASSERT_TRUE(StateSerializer().LoadState(true, level.map));
    BaseState* s = GSM::GetInstance()->GetTopState();
    ASSERT_NE(s, nullptr);
    s->active = true;
    std::map<std::string, GameObject*> resting;
    for (GameObject* g : s->mManagedObjects.Live())
      if (g->mName.rfind("Crate", 0) == 0 || g->mName == "Ball")
        resting[g->mName] = g;
    ASSERT_EQ(resting.size(), level.crates + 1);
    ASSERT_TRUE(resting.count("Ball"));
    std::map<std::string, XMFLOAT3> start;
    for (const auto& [name, g] : resting)
    {
      ASSERT_NE(g->GetComponent<CPhysics>(), nullptr) << name;
      start[name] = g->transform->position;
    }
    PhysicEngine engine;
    for (int step = 0; step < 600; ++step)
      engine.Update(PhysicEngine::kStep);
    EXPECT_EQ(resting["Ball"]->GetComponent<CPhysics>()->mCollisionData->id, IdCircle);
    for (const auto& [name, g] : resting)
    {
      SCOPED_TRACE(name);
      // Each sinks by at most the solver's slop for every contact below it.
      EXPECT_NEAR(g->transform->position.x, start[name].x, 1e-3f);
      EXPECT_NEAR(g->transform->position.y, start[name].y, 0.02f);
      EXPECT_NEAR(g->transform->rotation.z, 0.0f, 1e-3f);
    }
  }
}
