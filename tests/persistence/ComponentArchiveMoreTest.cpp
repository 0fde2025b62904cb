/*
 * Round-trips four component classes through the text archive and checks both the element names
 * written and the values read back. Each test writes a component through its Component base
 * pointer under the key "c", inspects the text with NamesAtDepth and CountOf, and reads it back
 * with ReadAs, which yields null when the read object has another class. Older layouts are built
 * by editing the written text with AsVersion and ReplaceOnce before reading it. The fixture starts
 * log capture and adds a quad mesh to the asset manager before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SchemaTestSupport.h"
#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "persistence/LoadSession.h"
#include "persistence/ObjectArchives.h"
#include "persistence/schema/CMeshRendererArchive.h"
#include "persistence/schema/CParticleEmitterArchive.h"
#include "persistence/schema/CScriptArchive.h"
#include "persistence/schema/CTextureAnimationArchive.h"
#include "render/Mesh.h"
#include "render/ScopedAssetRegistry.h"
#include "render/SpriteAnimationSet.h"
#include "services/AssetManager.h"

namespace
{

using Names = std::vector<std::string>;

// The read object is owned at once, so an object of the wrong class is deleted when owned goes out
// of scope; only a T is released to the caller. A read that leaves the pointer null also returns
// null, since casting null fails.
template <class T>
std::unique_ptr<T> ReadAs(const std::string& text)
{
  Component* read = nullptr;
  ReadArchive(text, "c", read);
  std::unique_ptr<Component> owned(read);
  if (!dynamic_cast<T*>(read))
    return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(owned.release()));
}

// Passing the base pointer lets the archive record the component's dynamic class, which the class
// information checks and the typed reads depend on.
std::string Write(Component* component) { return WriteArchive("c", component); }

// Deletes every component the object lists and empties both the list and the lookup table. It also
// clears transform so it does not point at a deleted component. It is used where the test, not the
// object, must free what was added or read.
void FreeComponents(GameObject& g)
{
  for (Component* c : g.mComponents)
    delete c;
  g.mComponents.clear();
  g.mComponentLookupTable.clear();
  g.transform = nullptr;
}

class ComponentArchiveMoreTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    StartLogCapture();
    // mAutoUnload is turned off before AddAsset takes the mesh.
    Mesh* quad = Mesh::BuildQuadMesh();
    quad->mAutoUnload = false;
    AssetManager::GetInstance()->AddAsset(quad);
  }

  ScopedAssetRegistry registry;
  InSourceTree sources;
};

TEST_F(ComponentArchiveMoreTest, ParticleEmitterElementsFollowTheVersionTable)
{
  CParticleEmitter emitter;
  emitter.SetDefaults();
  // These values are what the read-back checks compare against. mEmitTimer is set to 9 although it
  // is not among the written elements.
  emitter.mMaxParticles = 64;
  emitter.mEmissionAngle = 30.0f;
  emitter.mParticlesPerSecond = 12.0f;
  emitter.mDrawBoundingBox = true;
  emitter.mEmitTimer = 9.0f;
  emitter.mStartColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
  emitter.mAcceleration = XMFLOAT3(0.0f, -9.8f, 0.0f);
  emitter.mEBoxWidth = 2.0f;
  emitter.mAreParticlesDynamic = true;
  const std::string text = Write(&emitter);
  const Names written = {"Component",     "mIsEmitting",    "mDrawBoundingBox",    "mDrawEmissionBox",
                         "mMaxParticles", "mEmissionAngle", "mParticlesPerSecond", "mMinSpeed",
                         "mMaxSpeed",     "mMinLifetime",   "mMaxLifetime",        "mStartSize",
                         "mEndSize",      "mStartColor",    "mEndColor",           "mAcceleration",
                         "mEBoxWidth",    "mEBoxHeight",    "mAreParticlesDynamic"};
  // The written element order. mEmitTimer, mAccumulatedTime and mCurrentParticleCount are not
  // among these elements.
  EXPECT_EQ(NamesAtDepth(text, 2), written);

  auto read = ReadAs<CParticleEmitter>(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->mMaxParticles, 64);
  EXPECT_EQ(read->mEmissionAngle, 30.0f);
  EXPECT_EQ(read->mParticlesPerSecond, 12.0f);
  EXPECT_TRUE(read->mDrawBoundingBox);
  // The 9 set above is not written, so the read object keeps 0.
  EXPECT_EQ(read->mEmitTimer, 0.0f) << "the time limit is held by version 2 files only";
  EXPECT_EQ(read->mStartColor.g, 0.5f);
  EXPECT_EQ(read->mAcceleration.y, -9.8f);
  EXPECT_EQ(read->mEBoxWidth, 2.0f);
  EXPECT_TRUE(read->mAreParticlesDynamic);

  // A version 2 element: the old counters and the time limit between the others.
  std::string v2 = AsVersion(text, "CParticleEmitter", 2);
  // Each spliced element goes in front of the one it precedes in a version 2 file: a count of 40
  // before mEmissionAngle, a timer of 5 before mParticlesPerSecond and 0.25 before mMinSpeed.
  v2 = ReplaceOnce(v2, "<mEmissionAngle>", "<mCurrentParticleCount>40</mCurrentParticleCount>\n<mEmissionAngle>");
  v2 = ReplaceOnce(v2, "<mParticlesPerSecond>", "<mEmitTimer>5</mEmitTimer>\n<mParticlesPerSecond>");
  v2 = ReplaceOnce(v2, "<mMinSpeed>", "<mAccumulatedTime>0.25</mAccumulatedTime>\n<mMinSpeed>");
  // mAreParticlesDynamic is removed, so the false read below comes from the element being absent.
  v2 = ReplaceOnce(v2, "<mAreParticlesDynamic>1</mAreParticlesDynamic>", "");
  auto old = ReadAs<CParticleEmitter>(v2);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->mEmitTimer, 5.0f);
  EXPECT_EQ(old->mAccumulatedTime, 0.25f);
  // The 40 in the file is read past, and the count stays 0.
  EXPECT_EQ(old->mCurrentParticleCount, 0) << "no particle was saved, so none is live";
  EXPECT_FALSE(old->mAreParticlesDynamic);
  EXPECT_EQ(old->mParticlesPerSecond, 12.0f);

  // A version 1 element is read by position: count and time sit between the others.
  std::string v1 = AsVersion(
      v2, "CParticleEmitter", 1,
      {"mDrawBoundingBox", "mDrawEmissionBox", "mEmitTimer", "mParticlesPerSecond", "mEBoxWidth", "mEBoxHeight"});
  // AsVersion is given the elements to drop. With them gone, the positional read still finds the
  // spliced time, so mAccumulatedTime is 0.25, while each dropped field reads as 0 or false.
  auto first = ReadAs<CParticleEmitter>(v1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->mMaxParticles, 64);
  EXPECT_EQ(first->mEmissionAngle, 30.0f);
  EXPECT_EQ(first->mAccumulatedTime, 0.25f);
  EXPECT_EQ(first->mCurrentParticleCount, 0);
  EXPECT_EQ(first->mParticlesPerSecond, 0.0f);
  EXPECT_FALSE(first->mDrawBoundingBox);
  EXPECT_EQ(first->mEBoxWidth, 0.0f);
  // None of the reads above, including those of the edited older layouts, recorded an archive
  // error.
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(ComponentArchiveMoreTest, ParticleRendererHoldsItsBlendStateFromItsFirstVersion)
{
  CParticleRenderer renderer;
  renderer.SetDefaults();
  renderer.blendState = 1;
  const std::string text = Write(&renderer);
  // The particle renderer writes the same four elements as a mesh renderer, and its class
  // information records version 1.
  EXPECT_EQ(NamesAtDepth(text, 2), (Names{"Component", "mMesh", "mMaterial", "blendState"}));
  EXPECT_NE(text.find("class_name=\"CParticleRenderer\" tracking_level=\"1\" version=\"1\""), std::string::npos);
  auto read = ReadAs<CParticleRenderer>(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->blendState, 1);
  EXPECT_EQ(read->mMaterial.mMaterialData.mAttributes.size(), 4u);
  read->Free();
  renderer.Free();
}

TEST_F(ComponentArchiveMoreTest, ScriptComponentKeepsItsScriptsInOrderWithTheirSavedValues)
{
  CScript component;
  component.SetDefaults();
  for (const char* name : {"Spinner.as", "Greeter.as"})
  {
    // Each hand-built script points back at the component through myCScript. After reading, that
    // back pointer must name the read component instead.
    Script* script = new Script();
    script->scriptName = name;
    script->moduleName = "old";
    script->scriptPath = std::string("Assets\\Scripts\\") + name;
    script->lastWriteTime = 1234;
    script->myCScript = &component;
    component.scripts.push_back(script);
  }
  // A float with a value, and a type no converter is registered under.
  ScriptDefaultVarValue speed;
  speed.ASvar.name = "speed";
  speed.ASvar.typeName = "float";
  speed.ASvar.dataSize = 4;
  speed.ASvar.isPrimitive = true;
  speed.ASvar.memOffset = 16;
  speed.ASvar.propertyIndex = 2;
  // mValue holds the four raw bytes of 2.5f. The check on the written text shows that savedDefault
  // is formatted from these bytes.
  speed.mValue = new unsigned char[4];
  const float value = 2.5f;
  std::memcpy(speed.mValue, &value, 4);
  component.scripts[0]->globalVarDefaults.push_back(speed);
  // count copies speed and changes only its name and its type name, to uint. No converter is
  // registered for uint, so its saved default is written empty.
  ScriptDefaultVarValue count = speed;
  count.ASvar.name = "count";
  count.ASvar.typeName = "uint";
  component.scripts[0]->globalVarDefaults.push_back(count);

  const std::string text = Write(&component);
  EXPECT_EQ(NamesAtDepth(text, 2), (Names{"Component", "scripts"}));
  EXPECT_NE(text.find("<savedDefault>2.5"), std::string::npos) << "written from the value, not the text field";
  EXPECT_NE(text.find("<savedDefault></savedDefault>"), std::string::npos) << "no converter is named \"uint\"";
  const Names item = {"scriptName", "moduleName", "scriptPath", "lastWriteTime", "myCScript", "globalVarDefaults"};
  // Finds the first scriptName among the depth-4 names and compares the six names from there with
  // the expected Script layout. The guard keeps first + 6 within the vector.
  const Names depth4 = NamesAtDepth(text, 4);
  const auto first = std::find(depth4.begin(), depth4.end(), "scriptName");
  ASSERT_GE(depth4.end() - first, 6);
  EXPECT_EQ(Names(first, first + 6), item);

  auto read = ReadAs<CScript>(text);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->scripts.size(), 2u);
  EXPECT_EQ(read->scripts[0]->scriptName, "Spinner.as");
  EXPECT_EQ(read->scripts[1]->scriptName, "Greeter.as");
  for (Script* script : read->scripts)
    EXPECT_EQ(script->myCScript, read.get());
  ASSERT_EQ(read->scripts[0]->globalVarDefaults.size(), 2u);
  const ScriptDefaultVarValue& entry = read->scripts[0]->globalVarDefaults.front();
  EXPECT_EQ(entry.ASvar.name, "speed");
  EXPECT_EQ(entry.ASvar.propertyIndex, 2u);
  // Read entries carry only text, so the value is recovered by parsing savedDefault: "2.5" gives
  // 2.5f.
  EXPECT_EQ(entry.mValue, nullptr) << "read entries hold their text only";
  EXPECT_EQ(std::stof(entry.savedDefault), 2.5f);

  // Written again before any instance: a text-only entry writes an empty text.
  const std::string again = Write(read.get());
  // Both entries of the first script now write an empty savedDefault.
  EXPECT_EQ(CountOf(again, "<savedDefault></savedDefault>"), 2u);

  // Older files: no saved values (Script 1), no offset or index (ScriptGlobalVar 1).
  // A script is no key's class: its class information stands on the first item.
  const size_t firstItem = text.find("version=\"2\"", text.find("<item class_id=", text.find("<scripts ")));
  std::string scriptV1 = text;
  // Eleven is the length of version="2", so exactly that attribute is overwritten with
  // version="1".
  scriptV1.replace(firstItem, 11, "version=\"1\"");
  // The class name given to AsVersion appears nowhere in the text, so the call only drops the
  // globalVarDefaults elements.
  auto v1 = ReadAs<CScript>(AsVersion(scriptV1, "NoSuchClass", 0, {"globalVarDefaults"}));
  ASSERT_TRUE(v1);
  EXPECT_TRUE(v1->scripts[0]->globalVarDefaults.empty());
  // After both ASvar edits the variable lacks memOffset and propertyIndex. propertyIndex then
  // reads 0, while the name still reads speed.
  auto vars1 = ReadAs<CScript>(AsVersion(AsVersion(text, "ASvar", 1), "ASvar", 1, {"memOffset", "propertyIndex"}));
  ASSERT_TRUE(vars1);
  EXPECT_EQ(vars1->scripts[0]->globalVarDefaults.front().ASvar.propertyIndex, 0u);
  EXPECT_EQ(vars1->scripts[0]->globalVarDefaults.front().ASvar.name, "speed");

  // A component of version 1 has no scripts at all.
  auto c1 = ReadAs<CScript>(AsVersion(text, "CScript", 1, {"scripts"}));
  ASSERT_TRUE(c1);
  EXPECT_TRUE(c1->scripts.empty());

  CScript empty;
  empty.SetDefaults();
  const std::string none = Write(&empty);
  // An empty script list still writes a count of 0. It writes no item element, in either the
  // attributed or the bare form.
  EXPECT_NE(none.find("<count>0</count>"), std::string::npos);
  EXPECT_EQ(CountOf(none, "<item ") + CountOf(none, "<item>"), 0u);
  EXPECT_TRUE(ArchiveErrors().empty());
}

// An object whose texture animation was added before its mesh renderer.
struct AnimatedObject
{
  GameObject object{"Walker", nullptr, true};
  CTextureAnimation* animation = new CTextureAnimation();
  CMeshRenderer* renderer = new CMeshRenderer();

  AnimatedObject()
  {
    animation->SetDefaults();
    renderer->SetDefaults();
    // The animation is added first. Writing the object moves the mesh renderer ahead of it, as the
    // write test checks.
    object.AddComponent(animation, false, "CTextureAnimation");
    object.AddComponent(renderer, false, "CMeshRenderer");
    // The animation's material points into the renderer's own member, so one material is shared by
    // two components. It must be written once in full and referenced afterwards.
    animation->mMaterial = &renderer->mMaterial;
    animation->mAnimationSet = new SpriteAnimationSet();
    SpriteAnimation walk;
    walk.name = "Walk";
    walk.frameCount = 6;
    animation->mAnimationSet->mAnimations["Walk"] = walk;
    animation->mAnimationSet->mAnimationsByIndex.push_back("Walk");
    animation->mCurrentFrame = 3;
    animation->mAnimationTimeScale = 0.5f;
    renderer->mMaterial.SetColorAlpha(0.5f);
  }
  // The components were added to the object, so deleting them through it also frees animation and
  // renderer.
  ~AnimatedObject() { FreeComponents(object); }
};

void ReadObject(const std::string& text, GameObject& into)
{
  // into is passed to Keep before the read. The session lasts until the function returns, after
  // ReadArchive has filled the object.
  LoadSession session;
  session.Keep(&into);
  ReadArchive(text, "dormantObject", into);
}

TEST_F(ComponentArchiveMoreTest, TextureAnimationSharesTheMeshRenderersMaterialThroughAWrite)
{
  AnimatedObject source;
  const std::string text = WriteArchive("g", source.object);
  // front() is only reached on failure, when the list has an entry, because gtest evaluates a
  // streamed message only when the check fails.
  EXPECT_TRUE(ArchiveErrors().empty()) << "no pointer conflict: " << ArchiveErrors().front();
  // Three components: the two added, plus one more that the object holds.
  ASSERT_EQ(source.object.mComponents.size(), 3u);
  EXPECT_EQ(source.object.mComponents[1], source.renderer) << "the mesh renderer moved ahead of the animation";
  EXPECT_EQ(source.object.mComponents[2], source.animation);
  // Only the first owner writes the material data in full.
  EXPECT_EQ(CountOf(text, "<mMaterialData"), 1u) << "one full material, then a reference";

  GameObject read;
  ReadObject(text, read);
  // The components are looked up by class name in the read object's table. A missing class gives
  // null, which the asserts that follow catch.
  auto* animation = static_cast<CTextureAnimation*>(read.mComponentLookupTable["CTextureAnimation"]);
  auto* renderer = static_cast<CMeshRenderer*>(read.mComponentLookupTable["CMeshRenderer"]);
  ASSERT_NE(animation, nullptr);
  ASSERT_NE(renderer, nullptr);
  // The sharing survives the read: the animation points into the read renderer's material again,
  // not into a copy.
  EXPECT_EQ(animation->mMaterial, &renderer->mMaterial);
  EXPECT_EQ(renderer->mMaterial.GetColorAlpha(), 0.5f);
  EXPECT_EQ(animation->mCurrentFrame, 3u);
  EXPECT_EQ(animation->mAnimationTimeScale, 0.5f);
  ASSERT_NE(animation->mAnimationSet, nullptr);
  EXPECT_EQ(animation->mAnimationSet->mAnimations.at("Walk").frameCount, 6u);
  EXPECT_EQ(animation->mCurrentAnimation, nullptr) << "version 3 holds no current animation";
  EXPECT_TRUE(ArchiveErrors().empty());
  // Frees the components the read created before read goes out of scope.
  FreeComponents(read);
}

TEST_F(ComponentArchiveMoreTest, TextureAnimationOfTheFirstVersionHasNoSet)
{
  CTextureAnimation animation;
  animation.SetDefaults();
  animation.mAnimationSet = new SpriteAnimationSet();
  animation.mIsPlaying = true;
  const std::string text = Write(&animation);
  EXPECT_EQ(NamesAtDepth(text, 2),
            (Names{"Component", "mIsPlaying", "mMaterial", "mAnimationTimeScale", "mCurrentFrame", "mAnimationSet"}));
  // A written texture animation records version 3.
  EXPECT_NE(text.find("class_name=\"CTextureAnimation\" tracking_level=\"1\" version=\"3\""), std::string::npos);
  // Dropping mAnimationSet under version 1 gives a null set, although the written object had one.
  auto v1 = ReadAs<CTextureAnimation>(AsVersion(text, "CTextureAnimation", 1, {"mAnimationSet"}));
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->mAnimationSet, nullptr);
  EXPECT_EQ(v1->mMaterial, nullptr) << "a null material pointer reads back null";
  EXPECT_TRUE(v1->mIsPlaying);
  EXPECT_TRUE(ArchiveErrors().empty());
}

}  // namespace
