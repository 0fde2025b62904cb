/*
 * Checks how assets and asset handles pass through XML archives. A handle is written as an id and
 * a name and bound again by name when read. Reading into a handle gives back the use it held, and
 * a broken element leaves the handle empty with the counts balanced. The tests also cover sound
 * handles loaded by name, Asset fields gated by class version, and a Texture2D written through an
 * Asset pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SchemaTestSupport.h"
#include "persistence/schema/AssetArchive.h"
#include "render/Mesh.h"
#include "render/ScopedAssetRegistry.h"
#include "services/AssetManager.h"
#include "services/Sound.h"

namespace
{

class AssetArchiveTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Log capture starts first, so archive errors logged during a test can be checked.
    StartLogCapture();
    // Two meshes, so "Quad.mesh" has an id of its own that no file names.
    Mesh* box = Mesh::BuildBoxMesh();
    Mesh* quad = Mesh::BuildQuadMesh();
    for (Mesh* mesh : {box, quad})
    {
      // With auto-unload off, a mesh whose count drops to zero stays registered and Uses can still
      // read it.
      mesh->mAutoUnload = false;
      assets->AddAsset(mesh);
    }
    // FindId returns a signed value (-1 when the name is missing), hence the cast.
    quadId = static_cast<uint32_t>(assets->FindId("Quad.mesh"));
    boxId = static_cast<uint32_t>(assets->FindId("Box.mesh"));
  }

  // Reads the count directly; at() throws for an id that is not registered.
  uint32_t Uses(uint32_t id) { return assets->mAssetsById.at(id)->mUseCounter; }

  ScopedAssetRegistry registry;
  AssetManager* assets = AssetManager::GetInstance();
  uint32_t quadId = 0;
  uint32_t boxId = 0;
};

TEST_F(AssetArchiveTest, MeshHandleIsWrittenAsIdAndNameAndBoundAgainByName)
{
  AssetHandle<Mesh> written = assets->GetMesh("Quad.mesh");
  const std::string text = WriteArchive("mMesh", written);
  EXPECT_EQ(ElementNames(text),
            (std::vector<std::string>{"boost_serialization", "mMesh", "IAssetHandle", "mId", "mAssetName"}));
  // The count of 1 is the use held by `written`; writing takes no use of its own.
  EXPECT_EQ(Uses(quadId), 1u) << "writing a handle leaves its asset's count as it was";

  // The id in a file is an old number: the name decides.
  const std::string stale = ReplaceOnce(text, "<mId>" + std::to_string(quadId) + "</mId>", "<mId>77</mId>");
  AssetHandle<Mesh> read;
  ReadArchive(stale, "mMesh", read);
  EXPECT_EQ(read.mId, quadId);
  EXPECT_EQ(read.Get(), assets->mAssetsById.at(quadId));
  // Two uses: one from `written` and one from `read`.
  EXPECT_EQ(Uses(quadId), 2u);

  // An unregistered or empty name gives an empty handle, and no use anywhere.
  for (const char* name : {"Nothing.mesh", ""})
  {
    AssetHandle<Mesh> empty;
    ReadArchive(ReplaceOnce(text, "Quad.mesh", name), "mMesh", empty);
    EXPECT_EQ(empty.mId, 0u) << name;
    EXPECT_EQ(empty.Get(), nullptr) << name;
  }
  // Neither failed name took or gave back a quad use.
  EXPECT_EQ(Uses(quadId), 2u);
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(AssetArchiveTest, ReadingAHandleGivesBackTheUseItHeld)
{
  AssetHandle<Mesh> quad = assets->GetMesh("Quad.mesh");
  const std::string text = WriteArchive("mMesh", quad);

  AssetHandle<Mesh> held = assets->GetMesh("Box.mesh");
  ASSERT_EQ(Uses(boxId), 1u);
  ReadArchive(text, "mMesh", held);
  EXPECT_EQ(held.mId, quadId);
  // Reading quad text into a handle holding the box gives back the box use (1 to 0) and takes a
  // quad use (1 to 2).
  EXPECT_EQ(Uses(boxId), 0u);
  EXPECT_EQ(Uses(quadId), 2u);
}

TEST_F(AssetArchiveTest, HandleWhoseElementBreaksAfterItsIdHoldsNothing)
{
  // The handle's own element ends under a wrong name, after "mId" named the box.
  AssetHandle<Mesh> quad = assets->GetMesh("Quad.mesh");
  std::string text = WriteArchive("mMesh", quad);
  // The id is changed to the box's and the closing tag renamed, so parsing fails after the id has
  // been read.
  text = ReplaceOnce(text, "<mId>" + std::to_string(quadId) + "</mId>", "<mId>" + std::to_string(boxId) + "</mId>");
  text = ReplaceOnce(text, "</IAssetHandle>", "</Broken>");

  AssetHandle<Mesh> box = assets->GetMesh("Box.mesh");
  ASSERT_EQ(Uses(boxId), 1u);
  {
    AssetHandle<Mesh> read = assets->GetMesh("Box.mesh");
    // Inside this block the box count is 2; the failed read leaves the handle empty.
    EXPECT_THROW(ReadArchive(text, "mMesh", read), boost::archive::archive_exception);
    EXPECT_EQ(read.mId, 0u);
    EXPECT_EQ(read.Get(), nullptr);
  }
  // Its own use was given back once, and its end released nothing else.
  EXPECT_EQ(Uses(boxId), 1u);
}

TEST_F(AssetArchiveTest, SoundHandleLoadsItsSoundAndWritesKeepItsUses)
{
  InSourceTree sources;
  // A handle that only names a sound is bound to it by its first pass.
  AssetHandle<Sound> named;
  named.mAssetName = "Jump.ogg";
  const std::string text = WriteArchive("mSound", named);
  // Writing binds a handle that only has a name: it now has a sound and one use.
  ASSERT_NE(named.Get(), nullptr);
  const uint32_t id = named.mId;
  EXPECT_EQ(Uses(id), 1u);

  AssetHandle<Sound> read;
  ReadArchive(text, "mSound", read);
  EXPECT_EQ(read.mId, id);
  // The read takes a second use of the same sound.
  EXPECT_EQ(Uses(id), 2u);

  WriteArchive("mSound", read);
  WriteArchive("mSound", read);
  EXPECT_EQ(read.mId, id) << "a write never reloads the sound";
  EXPECT_EQ(Uses(id), 2u) << "a write gives back the use it replaces";

  assets->Release(read);
  assets->Release(named);
  EXPECT_EQ(assets->FindId("Jump.ogg"), -1) << "its last use given back, the sound is unloaded";
}

TEST(AssetArchive, AssetFieldsFollowTheirClassVersion)
{
  Asset written("Level.png", TypeTexture2D);
  written.mUseCounter = 3;
  written.mAutoUnload = false;
  const std::string text = WriteArchive("asset", written);
  // The element list shows that mId is never written.
  EXPECT_EQ(ElementNames(text),
            (std::vector<std::string>{"boost_serialization", "asset", "mName", "type", "mUseCounter", "mAutoUnload"}));

  Asset read("Old", TypeMesh);
  read.mId = 9;
  ReadArchive(text, "asset", read);
  EXPECT_EQ(read.mName, "Level.png");
  EXPECT_EQ(read.type, TypeTexture2D);
  EXPECT_EQ(read.mUseCounter, 3u);
  EXPECT_FALSE(read.mAutoUnload);
  // Reading leaves the id the object already had.
  EXPECT_EQ(read.mId, 9u) << "ids are never archived";

  // A version 0 element holds no member.
  const size_t open = text.find("<asset");
  // Keeps everything before the element, swaps in a version 0 opening tag, and jumps straight to
  // the closing tag.
  const std::string empty = text.substr(0, open) + R"(<asset class_id="0" tracking_level="0" version="0">)" +
                            text.substr(text.find("</asset>"));
  Asset untouched("Old", TypeMesh);
  ReadArchive(empty, "asset", untouched);
  EXPECT_EQ(untouched.mName, "Old");
  EXPECT_EQ(untouched.type, TypeMesh);
  EXPECT_EQ(untouched.mUseCounter, 0u);
  // With version 0 no member is read, so all four keep the values they were constructed with.
  EXPECT_TRUE(untouched.mAutoUnload);
}

TEST(AssetArchive, TextureThroughAnAssetPointerKeepsItsClass)
{
  auto texture = std::make_unique<Texture2D>("Level.png");
  Asset* written = texture.get();
  const std::string text = WriteArchive("asset", written);
  // The class name is written, because the texture is reached through a base pointer.
  EXPECT_NE(text.find("class_name=\"Texture2D\""), std::string::npos);

  Asset* read = nullptr;
  ReadArchive(text, "asset", read);
  // Reading into a null Asset pointer creates a new object, which the caller owns.
  std::unique_ptr<Asset> owned(read);
  Texture2D* readTexture = dynamic_cast<Texture2D*>(read);
  ASSERT_NE(readTexture, nullptr);
  EXPECT_EQ(readTexture->mName, "Level.png");
  EXPECT_EQ(readTexture->mTextureSRV, nullptr);
  // Reading only builds the object: the texture view and width stay empty.
  EXPECT_EQ(readTexture->mWidth, 0u);
}

}  // namespace
