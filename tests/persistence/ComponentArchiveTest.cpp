/*
 * Checks the text archive of six component classes: the order of the elements each one writes and
 * the version in its class information, round trips of chosen values, and older versions that lack
 * later members. It also covers how the reader reacts to a mismatched tag, a repeated text element
 * and an unknown class name. Components are written through their Component base pointer under the
 * key "c" and read back with ReadComponent, which keeps the read object only when it has the
 * expected class. Older files are made by rewriting written text with AsVersion.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SchemaTestSupport.h"
#include "objects/Component.h"
#include "persistence/schema/CBackgroundArchive.h"
#include "persistence/schema/CCameraArchive.h"
#include "persistence/schema/CLightArchive.h"
#include "persistence/schema/CMeshRendererArchive.h"
#include "persistence/schema/CSoundArchive.h"
#include "render/Mesh.h"
#include "render/ScopedAssetRegistry.h"
#include "services/AssetManager.h"

namespace
{

using Names = std::vector<std::string>;

// A component written alone, through the base pointer a game object holds it by.
std::string WriteComponent(Component* component) { return WriteArchive("c", component); }

// read is owned at once, so a component of another class is deleted on return. On success,
// ownership passes from owned to the returned pointer. A null read returns null.
template <class T>
std::unique_ptr<T> ReadComponent(const std::string& text)
{
  Component* read = nullptr;
  ReadArchive(text, "c", read);
  std::unique_ptr<Component> owned(read);
  T* typed = dynamic_cast<T*>(read);
  if (!typed)
    return nullptr;
  owned.release();
  return std::unique_ptr<T>(typed);
}

class ComponentArchiveTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    StartLogCapture();
    // Both built meshes are added with mAutoUnload off. The round-trip test points a renderer's
    // mesh at Box.mesh.
    for (Mesh* mesh : {Mesh::BuildQuadMesh(), Mesh::BuildBoxMesh()})
    {
      mesh->mAutoUnload = false;
      AssetManager::GetInstance()->AddAsset(mesh);
    }
  }

  ScopedAssetRegistry registry;
  InSourceTree sources;
};

// Expected depth-2 element names per class, in write order. Each list starts with its base part.
const Names kMeshRenderer = {"Component", "mMesh", "mMaterial", "blendState"};
const Names kCamera = {"Component",
                       "mFoVmodifier",
                       "mClearColor",
                       "mActiveProj",
                       "mCamIndex",
                       "mClearDepthBuffer",
                       "mClearrFrameBuffer",
                       "mUp",
                       "mRight",
                       "mLook",
                       "mFovY",
                       "mNearZ",
                       "mFarZ",
                       "mAspect",
                       "mNearWindowHeight",
                       "mFarWindowHeight",
                       "mView",
                       "mProj",
                       "RenderToTexture",
                       "DispatchClickMessages"};
const Names kSound = {"Component", "mSound", "Volume", "LoopCount", "isPlaying", "isMusic"};
// The font renderer begins with its mesh renderer part and writes text twice, as its first and its
// last element. The round-trip test counts two copies, and the misnamed-member test shows the
// second copy is kept.
const Names kFont = {"CMeshRenderer", "text",      "font_Color",   "font_Size", "character_Spacing",
                     "line_Spacing",  "tab_Space", "anchor_Point", "text"};
const Names kLight = {"Component", "mAmbient", "mDiffuse", "mRange", "mSpot", "mAtt", "mLightType", "mLightProperties"};

TEST_F(ComponentArchiveTest, EachClassWritesItsElementsInFileOrderUnderItsVersion)
{
  // One row per class: a maker, its class key, the version its class information must show, and
  // its element names.
  struct Case
  {
    std::function<Component*()> make;
    const char* key;
    unsigned version;
    Names elements;
  };
  const Case cases[] = {
      {[] { return new CMeshRenderer(); }, "CMeshRenderer", 2, kMeshRenderer},
      {[] { return new CCamera(); }, "CCamera", 3, kCamera},
      {[] { return new CSound(); }, "CSound", 4, kSound},
      {[] { return new CBackground(); }, "CBackground", 1, {"Component"}},
      {[] { return new CFontRenderer(); }, "CFontRenderer", 1, kFont},
      {[] { return new CLight(); }, "CLight", 1, kLight},
  };
  for (const Case& c : cases)
  {
    // The unique_ptr deletes each component at the end of its iteration.
    std::unique_ptr<Component> component(c.make());
    component->SetDefaults();
    const std::string text = WriteComponent(component.get());
    EXPECT_EQ(NamesAtDepth(text, 2), c.elements) << c.key;
    // For CSound this builds class_name="CSound" tracking_level="1" version="4".
    const std::string classInfo =
        std::string("class_name=\"") + c.key + "\" tracking_level=\"1\" version=\"" + std::to_string(c.version) + "\"";
    EXPECT_NE(text.find(classInfo), std::string::npos) << c.key << "\n" << text.substr(0, 400);
    // The first depth-3 name is the first child of the first depth-2 element. For most classes
    // that is IRegisterable inside Component. For the font renderer it is Component inside the
    // CMeshRenderer part.
    EXPECT_EQ(NamesAtDepth(text, 3)[0], c.key == std::string("CFontRenderer") ? "Component" : "IRegisterable");
  }
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(ComponentArchiveTest, RenderersCameraLightAndSoundRoundTripTheirValues)
{
  CMeshRenderer renderer;
  renderer.SetDefaults();
  renderer.blendState = 1;
  renderer.enabled = false;
  // The mesh that SetDefaults gave is released before the handle is pointed at Box.mesh.
  AssetManager::GetInstance()->Release(renderer.mMesh);
  renderer.mMesh = AssetManager::GetInstance()->GetMesh("Box.mesh");
  renderer.mMaterial.SetColorAlpha(0.25f);
  auto readRenderer = ReadComponent<CMeshRenderer>(WriteComponent(&renderer));
  ASSERT_TRUE(readRenderer);
  EXPECT_EQ(readRenderer->blendState, 1);
  EXPECT_FALSE(readRenderer->enabled);
  EXPECT_EQ(readRenderer->mMesh.GetName(), "Box.mesh");
  EXPECT_EQ(readRenderer->mMaterial.GetColorAlpha(), 0.25f);
  EXPECT_EQ(readRenderer->myType, "CMeshRenderer");

  CCamera camera;
  camera.SetDefaults();
  camera.mClearrFrameBuffer = false;
  camera.mClearDepthBuffer = true;
  camera.DispatchClickMessages = false;
  camera.mActiveProj = 1;
  camera.mCamIndex = 3;
  camera.mFoVmodifier = 7.5f;
  camera.mClearColor = Color(0.1f, 0.2f, 0.3f, 0.4f);
  camera.mUp = XMFLOAT3(0.0f, 0.0f, 1.0f);
  camera.mProj.m[2][3] = 1.0f;
  auto readCamera = ReadComponent<CCamera>(WriteComponent(&camera));
  ASSERT_TRUE(readCamera);
  EXPECT_FALSE(readCamera->mClearrFrameBuffer);
  EXPECT_TRUE(readCamera->mClearDepthBuffer);
  EXPECT_FALSE(readCamera->DispatchClickMessages);
  EXPECT_EQ(readCamera->mActiveProj, 1);
  EXPECT_EQ(readCamera->mCamIndex, 3);
  EXPECT_EQ(readCamera->mFoVmodifier, 7.5f);
  EXPECT_EQ(readCamera->mClearColor.g, 0.2f);
  EXPECT_EQ(readCamera->mUp.z, 1.0f);
  EXPECT_EQ(readCamera->mProj.m[2][3], 1.0f);

  CLight light;
  light.SetDefaults();
  light.mDiffuse = Color(0.5f, 0.25f, 0.125f, 1.0f);
  light.mRange = 42.0f;
  light.mSpot = 3.0f;
  light.mAtt = XMFLOAT3(1.0f, 0.5f, 0.25f);
  light.mLightType = 2;
  light.mLightProperties.mDirection = XMFLOAT3(0.0f, -1.0f, 0.0f);
  light.mLightProperties.mLightType = 2;
  const std::string lightText = WriteComponent(&light);
  // Depth 3 holds the children of the depth-2 elements, so the last name is the last child of
  // mLightProperties.
  EXPECT_EQ(NamesAtDepth(lightText, 3).back(), "mLightType");
  auto readLight = ReadComponent<CLight>(lightText);
  ASSERT_TRUE(readLight);
  EXPECT_EQ(readLight->mDiffuse.r, 0.5f) << "the file's colour, not a random default";
  EXPECT_EQ(readLight->mDiffuse.b, 0.125f);
  EXPECT_EQ(readLight->mRange, 42.0f);
  EXPECT_EQ(readLight->mSpot, 3.0f);
  EXPECT_EQ(readLight->mAtt.y, 0.5f);
  EXPECT_EQ(readLight->mLightType, 2);
  EXPECT_EQ(readLight->mLightProperties.mDirection.y, -1.0f);
  EXPECT_EQ(readLight->mLightProperties.mLightType, 2);

  CSound sound;
  sound.SetDefaults();
  sound.SetSound("Jump.ogg");
  sound.Volume = 0.5f;
  sound.LoopCount = 3;
  sound.isMusic = true;
  auto readSound = ReadComponent<CSound>(WriteComponent(&sound));
  ASSERT_TRUE(readSound);
  EXPECT_EQ(readSound->Volume, 0.5f);
  EXPECT_EQ(readSound->LoopCount, 3);
  EXPECT_TRUE(readSound->isMusic);
  EXPECT_EQ(readSound->mSound.GetName(), "Jump.ogg");
  EXPECT_EQ(readSound->mSound.mId, sound.mSound.mId) << "two components naming one sound share it";
  readSound->Free();
  sound.Free();

  CFontRenderer font;
  font.SetDefaults();
  font.text.FromStr("Score: 10");
  font.font_Size = 2.0f;
  font.tab_Space = 4;
  font.anchor_Point = XMFLOAT3(1.0f, 2.0f, 3.0f);
  font.blendState = 1;
  const std::string fontText = WriteComponent(&font);
  // text is written twice, once for each text element in kFont, so the string appears two times.
  EXPECT_EQ(CountOf(fontText, "<str>Score: 10</str>"), 2u);
  auto readFont = ReadComponent<CFontRenderer>(fontText);
  ASSERT_TRUE(readFont);
  EXPECT_EQ(readFont->text.Str(), "Score: 10");
  EXPECT_EQ(readFont->font_Size, 2.0f);
  EXPECT_EQ(readFont->tab_Space, 4);
  EXPECT_EQ(readFont->anchor_Point.z, 3.0f);
  EXPECT_EQ(readFont->blendState, 1);
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(ComponentArchiveTest, OlderVersionsKeepTheDefaultsOfWhatTheyLack)
{
  CCamera camera;
  camera.SetDefaults();
  camera.RenderToTexture = false;
  camera.DispatchClickMessages = false;
  camera.mFoVmodifier = 6.0f;
  const std::string cameraText = WriteComponent(&camera);
  // Under version 2 without DispatchClickMessages, the read keeps that member's default, true. The
  // written RenderToTexture false and modifier 6 still read back.
  auto v2 = ReadComponent<CCamera>(AsVersion(cameraText, "CCamera", 2, {"DispatchClickMessages"}));
  ASSERT_TRUE(v2);
  EXPECT_FALSE(v2->RenderToTexture);
  EXPECT_TRUE(v2->DispatchClickMessages);
  EXPECT_EQ(v2->mFoVmodifier, 6.0f);
  // Version 1 lacks both flags, so both read as their defaults, true.
  auto v1 = ReadComponent<CCamera>(AsVersion(cameraText, "CCamera", 1, {"RenderToTexture", "DispatchClickMessages"}));
  ASSERT_TRUE(v1);
  EXPECT_TRUE(v1->RenderToTexture);
  EXPECT_TRUE(v1->DispatchClickMessages);

  CSound sound;
  sound.SetDefaults();
  sound.Volume = 0.25f;
  sound.LoopCount = 2;
  sound.isMusic = true;
  const std::string soundText = WriteComponent(&sound);
  // Under version 2 without isPlaying and isMusic, Volume 0.25 is read, but isMusic falls back to
  // false even though true was written.
  auto s2 = ReadComponent<CSound>(AsVersion(soundText, "CSound", 2, {"isPlaying", "isMusic"}));
  ASSERT_TRUE(s2);
  EXPECT_EQ(s2->Volume, 0.25f);
  EXPECT_FALSE(s2->isMusic);
  // Version 1 has none of the four members, so Volume falls back to 1 and LoopCount to 0.
  auto s1 = ReadComponent<CSound>(AsVersion(soundText, "CSound", 1, {"Volume", "LoopCount", "isPlaying", "isMusic"}));
  ASSERT_TRUE(s1);
  EXPECT_EQ(s1->Volume, 1.0f);
  EXPECT_EQ(s1->LoopCount, 0);

  CMeshRenderer renderer;
  renderer.SetDefaults();
  renderer.blendState = 1;
  // Without blendState under version 1, the written 1 is lost and the default 0 stays.
  auto r1 = ReadComponent<CMeshRenderer>(AsVersion(WriteComponent(&renderer), "CMeshRenderer", 1, {"blendState"}));
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->blendState, 0);

  // A font renderer whose mesh-renderer part is of version 1 keeps blend state 0.
  CFontRenderer font;
  font.SetDefaults();
  font.blendState = 1;
  font.text.FromStr("old");
  // Only the CMeshRenderer class information is rewritten, so the font renderer's own members are
  // still read and text gives "old".
  auto f = ReadComponent<CFontRenderer>(AsVersion(WriteComponent(&font), "CMeshRenderer", 1, {"blendState"}));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->blendState, 0);
  EXPECT_EQ(f->text.Str(), "old");
  EXPECT_TRUE(ArchiveErrors().empty()) << "absent members are no error";

  // A newer file records a higher version: everything this build knows is read.
  auto v4 = ReadComponent<CCamera>(AsVersion(cameraText, "CCamera", 4));
  ASSERT_TRUE(v4);
  EXPECT_FALSE(v4->DispatchClickMessages);
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(ComponentArchiveTest, MisnamedMemberIsReadLoggedAndTheNextMemberFollows)
{
  CSound sound;
  sound.SetDefaults();
  sound.Volume = 0.75f;
  sound.LoopCount = 5;
  // Both Volume tags are renamed to Loudness. The read still yields 0.75, and the following
  // LoopCount still reads 5. One mismatch line is logged and one archive error is recorded.
  std::string text = ReplaceOnce(WriteComponent(&sound), "<Volume>", "<Loudness>");
  text = ReplaceOnce(text, "</Volume>", "</Loudness>");
  auto read = ReadComponent<CSound>(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Volume, 0.75f) << "the value stays though its end tag disagreed";
  EXPECT_EQ(read->LoopCount, 5);
  EXPECT_EQ(LogCount("XML start/end tag mismatch - Volume"), 1u);
  EXPECT_EQ(ArchiveErrors().size(), 1u);

  // Two text elements that differ: the second one is kept.
  CFontRenderer font;
  font.SetDefaults();
  font.text.FromStr("first");
  std::string fontText = WriteComponent(&font);
  // rfind picks the last text element. 16 is the length of <str>first</str>, so only that element
  // becomes "later".
  const size_t last = fontText.rfind("<str>first</str>");
  fontText.replace(last, 16, "<str>later</str>");
  auto readFont = ReadComponent<CFontRenderer>(fontText);
  ASSERT_TRUE(readFont);
  EXPECT_EQ(readFont->text.Str(), "later");
}

TEST_F(ComponentArchiveTest, UnknownComponentClassIsAnUnregisteredClass)
{
  CBackground background;
  background.SetDefaults();
  // Only the class name changes, so the read meets a class the archive has no registration for.
  const std::string text =
      ReplaceOnce(WriteComponent(&background), "class_name=\"CBackground\"", "class_name=\"CNoSuchThing\"");
  Component* read = nullptr;
  // The read is expected to throw boost's archive_exception. Reaching FAIL means it returned
  // instead.
  try
  {
    ReadArchive(text, "c", read);
    FAIL() << "an unknown key must not read";
  }
  catch (const boost::archive::archive_exception& e)
  {
    EXPECT_NE(std::string(e.what()).find("unregistered class"), std::string::npos) << e.what();
  }
  // The pointer passed in stays null after the throw.
  EXPECT_EQ(read, nullptr);
}

}  // namespace
