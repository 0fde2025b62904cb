// Archives written by the archive library alone (standard/StandardClasses.h,
// built without any engine code) are read by the engine's readers into the
// right objects, and the engine's writers write the same objects back as text
// identical to the library's: every list in the library's own form, with its
// class information and the class numbers that follow from it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "SchemaTestSupport.h"
#include "objects/EngineComponents.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/LoadSession.h"
#include "persistence/Prefab.h"
#include "persistence/StateArchives.h"
#include "physics/CPhysics.h"
#include "physics/CollisionShape.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/CTextureAnimation.h"
#include "render/ColorNode.h"
#include "render/SpriteAnimationSet.h"
#include "render/TextureNode.h"
#include "render/UVTransformNode.h"
#include "script/CScript.h"
#include "script/CStateMachineController.h"
#include "script/Script.h"
#include "services/AssetManager.h"
#include "services/CSound.h"

namespace fs = std::filesystem;

namespace
{

// The assets the standard archives name, registered for the whole test; their
// ids go to the writer, as a running engine writes its handles' ids.
class StandardAssets
{
public:
  StandardAssets()
  {
    AssetManager* assets = AssetManager::GetInstance();
    if (assets->FindId("Quad.mesh") < 0)
      assets->Init();
    for (const char* texture : {"Monster.png", "White.png", "Spark.png"})
      mTextures.push_back(assets->GetTexture(texture));
    mSound = assets->GetSound("Assets/Sounds/Jump.ogg");
  }
  std::vector<std::string> Ids() const
  {
    std::vector<std::string> ids;
    for (const char* name :
         {"Quad.mesh", "TextMesh", "ParticleMesh", "Monster.png", "White.png", "Spark.png", "Assets/Sounds/Jump.ogg"})
      ids.push_back(std::string(name) + "=" + std::to_string(AssetManager::GetInstance()->FindId(name)));
    return ids;
  }

private:
  std::vector<AssetHandle<Texture2D>> mTextures;
  AssetHandle<Sound> mSound;
};

// Runs the library-only writer; the path of what it wrote.
std::string StandardArchive(const std::string& kind, const std::vector<std::string>& args, const std::string& file)
{
  const std::string path = TestScratchDir() + "/" + file;
  std::string command = std::string("'") + BRIVEL_STANDARD_WRITER + "' " + kind + " '" + path + "'";
  for (const std::string& arg : args)
    command += " '" + arg + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}

template <class T>
T* Find(GameObject* g)
{
  auto it = g->mComponentLookupTable.find(T::ClassName());
  return it == g->mComponentLookupTable.end() ? nullptr : dynamic_cast<T*>(it->second);
}

GameObject* Named(BaseState* state, const std::string& name)
{
  for (GameObject* g : state->mManagedObjects.Live())
    if (g->mName == name)
      return g;
  return nullptr;
}

std::vector<std::string> ComponentTypes(const GameObject* g)
{
  std::vector<std::string> types;
  for (const Component* c : g->mComponents)
    types.push_back(c->myType);
  return types;
}

class StandardFormTest : public MapTest
{
protected:
  void SetUp() override
  {
    MapTest::SetUp();
    StartLogCapture();
  }

  // The prefab file at `path` read by the prefab reader.
  static void ReadPrefab(Prefab& prefab, const std::string& path)
  {
    prefab.mName = "Standard";
    prefab.mPath = path;
    prefab.LoadFromFile();
    ASSERT_NE(prefab.GetDormantObject(), nullptr);
  }

  // The text the prefab writer writes for `object`, in a folder of its own.
  static std::string PrefabText(GameObject* object)
  {
    const fs::path root = fs::path(TestScratchDir()) / "standard_prefabs";
    fs::create_directories(root / "Assets" / "Prefabs");
    const WorkingFolder in(root);
    return Prefab(object).mArchiveText;
  }

  InSourceTree sources;
  StandardAssets assets;
};

// A script list the library wrote (class information on the list, then on
// Script, the saved-value list and its items), followed by a light whose
// classes are numbered after all of them.
TEST_F(StandardFormTest, ScriptListOfTheLibraryReadsAndWritesBackUnchanged)
{
  const std::string path = StandardArchive("scripts", {}, "standard_scripts.prefab");
  const std::string text = ReadWholeFile(path);
  ASSERT_NE(text.find("<scripts class_id=\"8\" tracking_level=\"0\" version=\"0\">"), std::string::npos) << text;
  ASSERT_NE(text.find("<item class_id=\"13\" class_name=\"CLight\""), std::string::npos);

  Prefab prefab;
  ReadPrefab(prefab, path);
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();
  GameObject* g = prefab.GetDormantObject();
  EXPECT_EQ(g->mName, "Scripted");
  EXPECT_EQ(ComponentTypes(g), (std::vector<std::string>{"CTransform", "CScript", "CLight"}));
  auto* scripts = Find<CScript>(g);
  ASSERT_NE(scripts, nullptr);
  ASSERT_EQ(scripts->scripts.size(), 2u);
  Script* spinner = scripts->scripts[0];
  EXPECT_EQ(spinner->scriptName, "Spinner.as");
  EXPECT_EQ(spinner->scriptPath, "Assets\\Scripts\\Spinner.as");
  EXPECT_EQ(spinner->myCScript, scripts);
  ASSERT_EQ(spinner->globalVarDefaults.size(), 2u);
  EXPECT_EQ(spinner->globalVarDefaults.front().ASvar.name, "speed");
  EXPECT_EQ(spinner->globalVarDefaults.front().savedDefault, "2.5");
  EXPECT_EQ(spinner->globalVarDefaults.back().ASvar.propertyIndex, 1u);
  EXPECT_EQ(spinner->globalVarDefaults.back().savedDefault, "7");
  EXPECT_EQ(scripts->scripts[1]->scriptName, "Greeter.as");
  EXPECT_EQ(scripts->scripts[1]->myCScript, scripts);
  EXPECT_TRUE(scripts->scripts[1]->globalVarDefaults.empty());
  auto* light = Find<CLight>(g);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->mRange, 12.0f);
  EXPECT_EQ(light->mDiffuse.g, 0.5f);
  EXPECT_EQ(light->mAtt.z, 0.0625f);
  EXPECT_EQ(light->mLightProperties.mRange, 3.0f);
  EXPECT_EQ(light->mLightProperties.mDirection.y, -1.0f);
  EXPECT_EQ(light->mLightProperties.mLightType, 1);

  // Saved values are written from their values, which instantiation makes
  // from the text read.
  for (Script* script : scripts->scripts)
    for (ScriptDefaultVarValue& value : script->globalVarDefaults)
      value.CreateValue(script->scriptName);
  EXPECT_EQ(PrefabText(g), text);
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();
}

// A material's node list the library wrote (class information on the list,
// then on the node base and each node class), followed by a light.
TEST_F(StandardFormTest, MaterialNodeListOfTheLibraryReadsAndWritesBackUnchanged)
{
  const std::string path = StandardArchive("nodes", assets.Ids(), "standard_nodes.prefab");
  const std::string text = ReadWholeFile(path);
  ASSERT_NE(text.find("<mMaterialData class_id=\"12\" tracking_level=\"1\" version=\"1\" object_id=\"_4\">"),
            std::string::npos)
      << text;
  ASSERT_NE(text.find("<mAttributes class_id=\"13\" tracking_level=\"0\" version=\"0\">"), std::string::npos);
  ASSERT_NE(text.find("<item class_id=\"23\" class_name=\"CLight\""), std::string::npos);

  Prefab prefab;
  ReadPrefab(prefab, path);
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();
  GameObject* g = prefab.GetDormantObject();
  EXPECT_EQ(ComponentTypes(g), (std::vector<std::string>{"CTransform", "CMeshRenderer", "CLight"}));
  auto* renderer = Find<CMeshRenderer>(g);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->blendState, 1);
  EXPECT_EQ(renderer->mMesh.GetName(), "Quad.mesh");
  MaterialImpl& nodes = renderer->mMaterial.mMaterialData;
  ASSERT_EQ(nodes.mAttributes.size(), 4u);
  auto* tint = dynamic_cast<ColorNode*>(nodes.FindNode("tintColor"));
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->color.y, 0.5f);
  EXPECT_EQ(tint->color.z, 0.25f);
  auto* uv = dynamic_cast<UVTransformNode*>(nodes.FindNode("uvTransform"));
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->mTextureOffset.x, 0.25f);
  EXPECT_EQ(uv->mTextureScale.x, 2.0f);
  auto* texture = dynamic_cast<TextureNode*>(nodes.FindNode("diffuseTexture"));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->mTexture.GetName(), "Monster.png");
  auto* light = Find<CLight>(g);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->mSpot, 0.5f);
  EXPECT_EQ(light->mLightProperties.mSpot, 4.0f);

  EXPECT_EQ(PrefabText(g), text);
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();
}

// The library's map with every component class, loaded as the engine loads
// its maps: no archive error, every object and component where the file has
// it, and the values that starting the components leaves alone as written.
TEST_F(StandardFormTest, MapOfTheLibraryWithEveryComponentClassLoads)
{
  const std::string path = StandardArchive("map", assets.Ids(), "standard_map.xml");
  ASSERT_TRUE(StateSerializer().LoadState(true, path));
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();
  BaseState* s = Top();
  ASSERT_EQ(s->mManagedObjects.Count(), 5u);
  EXPECT_TRUE(s->collisionTable[0][1] && s->collisionTable[1][0] && s->collisionTable[9][9]);
  EXPECT_FALSE(s->collisionTable[0][2]);

  GameObject* hero = Named(s, "Hero");
  GameObject* view = Named(s, "View");
  GameObject* sparks = Named(s, "Sparks");
  GameObject* crate = Named(s, "Crate");
  GameObject* ball = Named(s, "Ball");
  ASSERT_TRUE(hero && view && sparks && crate && ball);
  EXPECT_EQ(ComponentTypes(hero), (std::vector<std::string>{"CTransform", "CMeshRenderer", "CTextureAnimation",
                                                            "CPhysics", "CSound", "CLight"}));
  EXPECT_EQ(ComponentTypes(view), (std::vector<std::string>{"CTransform", "CCamera", "CBackground", "CFontRenderer",
                                                            "CStateMachineController", "CScript"}));
  EXPECT_EQ(ComponentTypes(sparks), (std::vector<std::string>{"CTransform", "CParticleEmitter", "CParticleRenderer"}));
  EXPECT_EQ(sparks->mParent, hero);
  EXPECT_EQ(hero->transform->scale.x, 2.0f);

  auto* renderer = Find<CMeshRenderer>(hero);
  auto* animation = Find<CTextureAnimation>(hero);
  ASSERT_TRUE(renderer && animation);
  EXPECT_EQ(renderer->mMaterial.GetColorAlpha(), 0.5f);
  EXPECT_EQ(animation->mMaterial, &renderer->mMaterial);
  EXPECT_EQ(animation->mAnimationTimeScale, 0.5f);
  auto* body = Find<CPhysics>(hero);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->mMass, 4.0f);
  EXPECT_EQ(body->mDampingRot, 0.875f);
  EXPECT_EQ(body->mOffsetCenterY, -0.25f);
  EXPECT_FALSE(body->mIsGravityOn);
  EXPECT_EQ(body->mCollisionID, 3);
  EXPECT_EQ(body->mVelocity.v[1], 2.0f);
  auto* sound = Find<CSound>(hero);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->mSound.GetName(), "Assets/Sounds/Jump.ogg");
  EXPECT_EQ(sound->Volume, 0.5f);
  EXPECT_EQ(sound->LoopCount, 3);
  EXPECT_TRUE(sound->isMusic);
  auto* light = Find<CLight>(hero);
  ASSERT_TRUE(light);
  EXPECT_EQ(light->mRange, 12.0f);
  EXPECT_EQ(light->mLightType, 2);

  auto* camera = Find<CCamera>(view);
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->mFoVmodifier, 7.5f);
  EXPECT_EQ(camera->mCamIndex, 3);
  EXPECT_EQ(camera->mClearColor.b, 0.5f);
  EXPECT_FALSE(camera->mClearDepthBuffer);
  EXPECT_FALSE(camera->DispatchClickMessages);
  EXPECT_TRUE(Find<CBackground>(view));
  EXPECT_TRUE(Find<CStateMachineController>(view));
  auto* font = Find<CFontRenderer>(view);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->text.Str(), "Score: 10");
  EXPECT_EQ(font->font_Size, 2.0f);
  EXPECT_EQ(font->tab_Space, 4);
  EXPECT_EQ(font->anchor_Point.x, -1.0f);
  auto* scripts = Find<CScript>(view);
  ASSERT_TRUE(scripts);
  ASSERT_EQ(scripts->scripts.size(), 1u);
  EXPECT_EQ(scripts->scripts[0]->myCScript, scripts);

  auto* emitter = Find<CParticleEmitter>(sparks);
  auto* particles = Find<CParticleRenderer>(sparks);
  ASSERT_TRUE(emitter && particles);
  EXPECT_EQ(emitter->mMaxParticles, 64);
  EXPECT_EQ(emitter->mEmissionAngle, 30.0f);
  EXPECT_EQ(emitter->mEndSize, 0.0625f);
  EXPECT_EQ(emitter->mStartColor.g, 0.5f);
  EXPECT_TRUE(emitter->mAreParticlesDynamic);
  EXPECT_EQ(particles->blendState, 1);
  auto* crateBody = Find<CPhysics>(crate);
  auto* ballBody = Find<CPhysics>(ball);
  ASSERT_TRUE(crateBody && ballBody);
  EXPECT_EQ(crateBody->mMass, 0.0f);
  EXPECT_EQ(ballBody->mI_Mass, 1.0f);
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();
}

// The same map read without starting anything, then written by the map writer:
// the library's text, object for object. The writer lists objects in the order
// of their addresses, so the library writes them in that order too.
TEST_F(StandardFormTest, MapOfTheLibraryWritesBackUnchanged)
{
  const std::string path = StandardArchive("map", assets.Ids(), "standard_map.xml");
  PrepareArchives();
  auto* state = new BlankState();
  {
    std::ifstream in(path, std::ios::binary);
    XmlInput input(in);
    LoadSession session;
    input.Archive() >> boost::serialization::make_nvp("*b", static_cast<BaseState&>(*state));
    for (GameObject* g : state->mManagedObjects.Live())
      session.Keep(g);
    session.Settle();
  }
  EXPECT_TRUE(ArchiveErrors().empty()) << ArchiveErrors().front();
  for (GameObject* g : state->mManagedObjects.Live())
    if (auto* scripts = Find<CScript>(g))
      for (Script* script : scripts->scripts)
        for (ScriptDefaultVarValue& value : script->globalVarDefaults)
          value.CreateValue(script->scriptName);
  std::string order;
  for (GameObject* g : state->mManagedObjects.Live())
    order += (order.empty() ? "" : ",") + g->mName;
  std::vector<std::string> args = assets.Ids();
  args.insert(args.end(), {"--order", order});
  const std::string expected = ReadWholeFile(StandardArchive("map", args, "standard_map_in_order.xml"));
  EXPECT_EQ(WriteMapText(*state), expected);

  for (GameObject* g : state->mManagedObjects.Live())
    g->mState = state;
  state->RebuildPropertyTable();
  state->Shutdown();
}

}  // namespace

// Every list of a map, standard form and all, is read item by item: a count of
// billions allocates nothing, ends in a logged error, and leaves a state.
TEST_F(StandardFormTest, AbsurdCountInAnyListOfTheMapAllocatesNothing)
{
  const std::string good = ReadWholeFile(StandardArchive("map", assets.Ids(), "standard_map.xml"));
  // The count of the first list element named so.
  auto withCount = [&](const std::string& element) {
    size_t at = good.find("<" + element + " ");
    if (at == std::string::npos)
      at = good.find("<" + element + ">");
    const size_t count = good.find("<count>", at);
    EXPECT_NE(at, std::string::npos) << element;
    const size_t end = good.find("</count>", count);
    return good.substr(0, count) + "<count>4000000000" + good.substr(end);
  };
  for (const char* element : {"validObjects", "loadedPrefabs", "mComponents", "scripts", "globalVarDefaults",
                              "mAttributes", "mAnimationsByIndex", "mComponentLookupTable", "mAnimations"})
  {
    SCOPED_TRACE(element);
    ResetLogForTests();
    const std::string path = ScratchFile("absurd_count.xml", withCount(element));
    StateSerializer().LoadState(true, path);
    ASSERT_NE(Top(), nullptr);
    EXPECT_FALSE(ArchiveErrors().empty()) << "the list runs into the element after it";
    for (const std::string& line : LogLines())
      EXPECT_EQ(line.find("alloc"), std::string::npos) << line;
    ClearStateStack();
  }
}
