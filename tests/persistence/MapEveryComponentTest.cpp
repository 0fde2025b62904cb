// A map holding one of every component class, written by the engine's map
// writer and loaded as the map loader does: every archived value that the
// components' start leaves alone comes back equal.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MapTestSupport.h"
#include "SchemaTestSupport.h"
#include "objects/EngineComponents.h"
#include "physics/CPhysics.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/CTextureAnimation.h"
#include "script/CScript.h"
#include "script/CStateMachineController.h"
#include "script/Script.h"
#include "services/AssetManager.h"
#include "services/CSound.h"

namespace
{

// Scans the state's managed objects and stops at the first whose name matches, so a later object
// with the same name is never searched; returns null when no object matches, when that object has
// no entry for T's class name, or when the entry fails the dynamic_cast to T.
template <class T>
T* Find(BaseState* s, const std::string& object)
{
  for (GameObject* g : s->mManagedObjects.Objects())
    if (g->mName == object)
    {
      auto it = g->mComponentLookupTable.find(T::ClassName());
      return it == g->mComponentLookupTable.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
  return nullptr;
}

using MapEveryComponentTest = MapTest;

TEST_F(MapEveryComponentTest, EveryComponentClassRoundTripsThroughAMap)
{
  // If the asset manager does not yet know Quad.mesh (FindId below zero), Init runs, so that the
  // loaded mesh renderer's mesh name can be checked against Quad.mesh.
  InSourceTree sources;
  if (AssetManager::GetInstance()->FindId("Quad.mesh") < 0)
    AssetManager::GetInstance()->Init();
  std::string path;
  {
    MapSource source;
    GameObject* hero = source.state->mManagedObjects.Create(source.state, true, "Hero");
    hero->transform->position = {1.0f, 2.0f, 3.0f};
    hero->transform->scale = {2.0f, 2.0f, 1.0f};
    // The animation first: the writer puts the mesh renderer ahead of it.
    auto* animation = AddWithDefaults<CTextureAnimation>(hero);
    auto* renderer = AddWithDefaults<CMeshRenderer>(hero);
    // The animation holds a pointer into the renderer's own material, and the load is expected to
    // restore that pointer to the loaded renderer's material rather than to a separate copy.
    animation->mMaterial = &renderer->mMaterial;
    animation->mAnimationTimeScale = 0.5f;
    renderer->blendState = 1;
    renderer->mMaterial.SetColorAlpha(0.25f);
    auto* physics = AddWithDefaults<CPhysics>(hero);
    physics->mMass = 5.0f;
    physics->mFriction = 0.75f;
    physics->mCollisionShapeInt = 2;
    physics->mCollisionID = 4;
    auto* sound = AddWithDefaults<CSound>(hero);
    sound->SetSound("Jump.ogg");
    sound->Volume = 0.5f;
    sound->LoopCount = 3;
    sound->isMusic = true;
    auto* light = AddWithDefaults<CLight>(hero);
    light->mRange = 42.0f;
    light->mDiffuse = Color(0.5f, 0.25f, 0.125f, 1.0f);
    light->mLightType = 2;

    GameObject* view = source.state->mManagedObjects.Create(source.state, true, "View");
    auto* camera = AddWithDefaults<CCamera>(view);
    camera->mFoVmodifier = 7.5f;
    camera->mCamIndex = 3;
    camera->mClearColor = Color(0.1f, 0.2f, 0.3f, 1.0f);
    camera->DispatchClickMessages = false;
    AddWithDefaults<CBackground>(view);
    auto* font = AddWithDefaults<CFontRenderer>(view);
    font->text.FromStr("Score: 10");
    font->font_Size = 2.0f;
    font->tab_Space = 4;
    auto* script = AddWithDefaults<CScript>(view);
    // The script's back pointer myCScript is set to its owning CScript, and the load is checked to
    // restore that link to the loaded CScript.
    Script* spinner = new Script();
    spinner->scriptName = "Spinner.as";
    spinner->myCScript = script;
    script->scripts.push_back(spinner);
    AddWithDefaults<CStateMachineController>(view);

    GameObject* sparks = source.state->mManagedObjects.Create(source.state, true, "Sparks");
    auto* emitter = AddWithDefaults<CParticleEmitter>(sparks);
    emitter->mMaxParticles = 64;
    emitter->mEmissionAngle = 30.0f;
    emitter->mStartColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
    auto* particles = AddWithDefaults<CParticleRenderer>(sparks);
    particles->blendState = 1;

    // Collects the myType of every component on the three objects, so each class named by
    // EngineComponentOrder can be checked.
    std::set<std::string> classes;
    for (GameObject* g : {hero, view, sparks})
      for (Component* c : g->mComponents)
        classes.insert(c->myType);
    for (const std::string& name : EngineComponentOrder())
      EXPECT_EQ(classes.count(name), 1u) << name << " is missing from the map";

    // The written text goes to a scratch file, and only its path is kept for the load after the
    // block.
    path = ScratchFile("every.xml", source.Text());
    sound->Free();
  }
  // Google Test evaluates the streamed message only when the check fails, so front() is called
  // only on a non-empty error list.
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();

  // Passing true replaces the current top state, so the loaded map is the state Top returns.
  ASSERT_TRUE(StateSerializer().LoadState(true, path));
  BaseState* s = Top();
  ASSERT_EQ(s->mManagedObjects.Count(), 3u);

  auto* renderer = Find<CMeshRenderer>(s, "Hero");
  auto* animation = Find<CTextureAnimation>(s, "Hero");
  ASSERT_TRUE(renderer && animation);
  EXPECT_EQ(renderer->blendState, 1);
  EXPECT_EQ(renderer->mMaterial.GetColorAlpha(), 0.25f);
  EXPECT_EQ(renderer->mMesh.GetName(), "Quad.mesh");
  EXPECT_EQ(animation->mMaterial, &renderer->mMaterial);
  EXPECT_EQ(animation->mAnimationTimeScale, 0.5f);
  auto* physics = Find<CPhysics>(s, "Hero");
  ASSERT_TRUE(physics);
  EXPECT_EQ(physics->mMass, 5.0f);
  EXPECT_EQ(physics->mFriction, 0.75f);
  EXPECT_EQ(physics->mCollisionShapeInt, 2);
  EXPECT_EQ(physics->mCollisionID, 4);
  auto* sound = Find<CSound>(s, "Hero");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->mSound.GetName(), "Jump.ogg");
  EXPECT_EQ(sound->Volume, 0.5f);
  EXPECT_EQ(sound->LoopCount, 3);
  EXPECT_TRUE(sound->isMusic);
  // isPlaying was never set on the source sound; after load and start it must still be false.
  EXPECT_FALSE(sound->isPlaying);
  auto* light = Find<CLight>(s, "Hero");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->mRange, 42.0f);
  EXPECT_EQ(light->mDiffuse.g, 0.25f);
  EXPECT_EQ(light->mLightType, 2);

  auto* camera = Find<CCamera>(s, "View");
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->mFoVmodifier, 7.5f);
  EXPECT_EQ(camera->mCamIndex, 3);
  EXPECT_EQ(camera->mClearColor.b, 0.3f);
  EXPECT_FALSE(camera->DispatchClickMessages);
  // These two components carry no values that were set, so their presence alone is checked.
  EXPECT_TRUE(Find<CBackground>(s, "View"));
  EXPECT_TRUE(Find<CStateMachineController>(s, "View"));
  auto* font = Find<CFontRenderer>(s, "View");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->text.Str(), "Score: 10");
  EXPECT_EQ(font->font_Size, 2.0f);
  EXPECT_EQ(font->tab_Space, 4);
  auto* script = Find<CScript>(s, "View");
  ASSERT_TRUE(script);
  ASSERT_EQ(script->scripts.size(), 1u);
  EXPECT_EQ(script->scripts[0]->myCScript, script);

  auto* emitter = Find<CParticleEmitter>(s, "Sparks");
  auto* particles = Find<CParticleRenderer>(s, "Sparks");
  ASSERT_TRUE(emitter && particles);
  EXPECT_EQ(emitter->mMaxParticles, 64);
  EXPECT_EQ(emitter->mEmissionAngle, 30.0f);
  EXPECT_EQ(emitter->mStartColor.g, 0.5f);
  EXPECT_EQ(particles->blendState, 1);
  // Errors are checked again after the load, because reading can record errors that writing did
  // not.
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();
}

}  // namespace
