/*
 * Tests for the asset manager singleton: registration by name and id, use counting through typed
 * and untyped handles, release and unloading, path resolution across the asset folders, and the
 * logging of failed loads. Every test starts and ends with ResetForTests, so ids begin again at 1,
 * and it runs inside an AssetTestFolder. Handles add a use when they are made or copied and give
 * it back when destroyed. The last release deletes an asset only when its mAutoUnload is set.
 * ProbeAsset lets a test see that moment through a flag it owns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/AssetTestFolder.h"
#include "services/PermissionsEnforced.h"
#include "render/Mesh.h"
#include "render/Shader.h"
#include "services/Asset.h"
#include "services/AssetHandle.h"
#include "services/AssetManager.h"
#include "services/Sound.h"
#include "services/Texture2D.h"

namespace
{
// An asset that reports its destruction, standing in for an unloadable kind.
struct ProbeAsset : Asset
{
  // Registered as TypeSound. The flag behind mDestroyed must outlive the asset, because the
  // destructor writes through it.
  ProbeAsset(const std::string& name, bool* destroyed) : Asset(name, TypeSound), mDestroyed(destroyed) {}
  ~ProbeAsset() override { *mDestroyed = true; }
  bool* mDestroyed;
};

class AssetManagerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The manager is process-wide, so it is wiped before and after each test; otherwise ids,
    // counts and names left by earlier tests would shift every expectation here.
    manager->ResetForTests();
    ResetLogCapture();
  }
  void TearDown() override { manager->ResetForTests(); }

  AssetManager* manager = AssetManager::GetInstance();
  AssetTestFolder folder;  // working directory for the test
};

TEST_F(AssetManagerTest, StartUpRegistersShadersTextureThenBuiltInsInOrder)
{
  // The renderer asks for its three effects before the manager starts.
  const char* shaders[] = {"PostProcessShader.fx", "debug.fx", "QuarnColor.fx"};
  // Asking for the shaders before Init registers them first, so they take ids 1 to 3 ahead of
  // Monster.png and the built-ins.
  for (const char* name : shaders)
    manager->GetShader(name);

  testing::internal::CaptureStdout();
  manager->Init();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Asset Manager Initialized\n"), std::string::npos);

  const std::vector<std::string> expected = {
      "PostProcessShader.fx", "debug.fx", "QuarnColor.fx", "Monster.png", "Box.mesh", "Quad.mesh", "DebugMesh",
      "ParticleMesh",         "TextMesh", "PPSQuad.mesh",  "Diffuse.mat",
  };
  // Ids follow registration order: the name at index i has id i + 1, so "Box.mesh" at index 4 is
  // id 5.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(manager->FindId(expected[i]), static_cast<int32_t>(i + 1)) << expected[i];
  EXPECT_EQ(manager->mAssetCount, 11u);
  // mNextId stays one past the highest id handed out: 11 assets, next id 12.
  EXPECT_EQ(manager->mNextId, 12u);

  // The built-ins are kept loaded with no use of their own; none is a file here.
  for (size_t i = 4; i < expected.size(); ++i)
  {
    // Starting at index 4 skips the three shaders and Monster.png, leaving the built-ins with ids
    // 5 to 11.
    Asset* asset = manager->mAssetsById.at(static_cast<uint32_t>(i + 1));
    EXPECT_FALSE(asset->mAutoUnload) << expected[i];
    EXPECT_EQ(asset->mUseCounter, 0u) << expected[i];
    EXPECT_TRUE(LogContains("Warning: No file found for asset: " + expected[i])) << expected[i];
  }
  EXPECT_EQ(manager->mAssetsById.at(5)->type, TypeMesh);
  EXPECT_EQ(manager->mAssetsById.at(11)->type, TypeMaterial);

  AssetHandle<Mesh> quad = manager->GetMesh("Quad.mesh");
  ASSERT_TRUE(quad.IsValid());
  EXPECT_EQ(quad->mVertexCount, 4u);
  EXPECT_EQ(manager->GetMaterial("Diffuse.mat").mId, 11u);

  // Meshes and materials have no loader; look-ups are exact.
  for (const char* name : {"quad.mesh", "Other.mesh", "Other.mat"})
  {
    // "quad.mesh" differs only in case, so name matching is case-sensitive. A failed look-up gives
    // an empty handle and registers nothing, which is why the count stays 11.
    EXPECT_EQ(manager->GetMesh(name).mId, 0u) << name;
    EXPECT_EQ(manager->GetMaterial(name).mAsset, nullptr) << name;
  }
  EXPECT_EQ(manager->mAssetCount, 11u);
}

TEST_F(AssetManagerTest, HandlesCountUsesOnCopyAssignAndDestruction)
{
  folder.WriteImage("Assets/Textures/a.png", 2, 2);
  folder.WriteImage("Assets/Textures/b.png", 2, 2);
  AssetHandle<Texture2D> first = manager->GetTexture("a.png");
  AssetHandle<Texture2D> second = manager->GetTexture("a.png");
  Texture2D* a = first.Get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(second.Get(), a);
  EXPECT_EQ(a->mUseCounter, 3u);  // the loader's own use plus two handles
  EXPECT_EQ(first.GetName(), "a.png");

  {
    // Each of the three handles adds a use, whether it is copied or converted between typed and
    // untyped: 3 rises to 6, and leaving the block returns it to 3.
    AssetHandle<Texture2D> copy(first);
    IAssetHandle untyped(copy);
    AssetHandle<Texture2D> back(untyped);
    EXPECT_EQ(back.Get(), a);
    EXPECT_EQ(a->mUseCounter, 6u);
  }
  EXPECT_EQ(a->mUseCounter, 3u);

  // Assignment takes a use of the new asset and keeps the old one.
  AssetHandle<Texture2D> other = manager->GetTexture("b.png");
  Texture2D* b = other.Get();
  {
    AssetHandle<Texture2D> target;
    // Traced: target = first takes a use of a (3 to 4); target = other takes one of b (2 to 3)
    // without returning a's. When target dies only b drops back, leaving a at 4 and b at 2.
    target = first;
    target = other;
    EXPECT_EQ(a->mUseCounter, 4u);
    EXPECT_EQ(b->mUseCounter, 3u);
    EXPECT_EQ(target.Get(), b);
  }
  EXPECT_EQ(a->mUseCounter, 4u);
  EXPECT_EQ(b->mUseCounter, 2u);

  // Empty handles stay empty whatever is done with them.
  AssetHandle<Texture2D> empty;
  AssetHandle<Texture2D> emptyCopy(empty);
  IAssetHandle emptyAssigned;
  emptyAssigned = empty;
  for (const IAssetHandle* h :
       {static_cast<const IAssetHandle*>(&emptyCopy), static_cast<const IAssetHandle*>(&emptyAssigned)})
  {
    EXPECT_EQ(h->mId, 0u);
    EXPECT_EQ(h->mAsset, nullptr);
    EXPECT_EQ(h->mTypedAsset, nullptr);
  }
  // An unknown id or id 0 gives a handle with no asset and id 0.
  EXPECT_EQ(manager->MakeTextureHandle(999).mAsset, nullptr);
  EXPECT_EQ(manager->MakeHandle(0).mId, 0u);
}

TEST_F(AssetManagerTest, LastReleaseUnloadsUnlessKeptLoaded)
{
  struct Case
  {
    bool autoUnload;
    bool expectUnloaded;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}})
  {
    manager->ResetForTests();
    bool destroyed = false;
    auto* asset = new ProbeAsset("probe.ogg", &destroyed);
    asset->mAutoUnload = c.autoUnload;
    manager->AddAsset(asset);
    const uint32_t id = asset->mId;
    {
      // MakeHandle takes the first use and the copy a second. The count reaches zero only when
      // this outer block ends, and only then is the asset unloaded, if mAutoUnload allows it.
      IAssetHandle one = manager->MakeHandle(id);
      {
        IAssetHandle two(one);
        EXPECT_EQ(asset->mUseCounter, 2u);
      }
      EXPECT_FALSE(destroyed);
      EXPECT_EQ(asset->mUseCounter, 1u);
    }
    // Unloading removes the object, its name, its id entry and one from mAssetCount together. A
    // kept asset stays in all of them at 0 uses.
    EXPECT_EQ(destroyed, c.expectUnloaded);
    EXPECT_EQ(manager->FindId("probe.ogg") == -1, c.expectUnloaded);
    EXPECT_EQ(manager->mAssetsById.count(id) == 0, c.expectUnloaded);
    EXPECT_EQ(manager->mAssetCount, c.expectUnloaded ? 0u : 1u);
  }

  // A kept asset at 0 uses: a release does nothing and the handle keeps its id.
  IAssetHandle stale;
  // The loop's last case left "probe.ogg" registered with mAutoUnload off, so FindId returns its
  // id here.
  stale.mId = static_cast<uint32_t>(manager->FindId("probe.ogg"));
  manager->Release(stale);
  EXPECT_EQ(stale.mId, static_cast<uint32_t>(manager->FindId("probe.ogg")));
  EXPECT_EQ(manager->mAssetCount, 1u);

  // A release of an id that is not registered does nothing either.
  IAssetHandle unknown;
  unknown.mId = 12345;
  manager->Release(unknown);
  EXPECT_EQ(unknown.mId, 12345u);
  // With the id back at 0, the handle's destructor has nothing to release.
  unknown.mId = 0;
}

TEST_F(AssetManagerTest, SoundLivesWhileHandlesHoldIt)
{
  uint32_t firstId = 0;
  {
    // There is no file here, yet the handle is valid. Its one use is the handle alone, so dropping
    // it unloads the sound.
    AssetHandle<Sound> sound = manager->GetSound("beep.ogg");
    ASSERT_TRUE(sound.IsValid());
    firstId = sound.mId;
    EXPECT_EQ(sound->mName, "beep.ogg");  // the requested name, not the path
    EXPECT_EQ(sound->type, TypeSound);
    EXPECT_TRUE(sound->mAutoUnload);
    EXPECT_EQ(sound->mUseCounter, 1u);
    EXPECT_EQ(manager->mAssetCount, 1u);
  }
  EXPECT_EQ(manager->FindId("beep.ogg"), -1);
  EXPECT_EQ(manager->mAssetsById.count(firstId), 0u);
  EXPECT_EQ(manager->mAssetCount, 0u);

  AssetHandle<Sound> again = manager->GetSound("beep.ogg");
  // A fresh load of the same name gets a higher id than the unloaded one.
  EXPECT_GT(again.mId, firstId);
}

TEST_F(AssetManagerTest, UnloadedNameLoadsAgainUnderANewId)
{
  bool destroyed = false;
  manager->AddAsset(new ProbeAsset("x.ogg", &destroyed));
  manager->AddAsset(new ProbeAsset("y.ogg", &destroyed));  // id 2
  {
    // Dropping the only handle to id 2 unloads "y.ogg" and frees its name for the next AddAsset.
    IAssetHandle h = manager->MakeHandle(2);
  }
  EXPECT_EQ(manager->FindId("y.ogg"), -1);
  manager->AddAsset(new ProbeAsset("y.ogg", &destroyed));
  EXPECT_EQ(manager->FindId("y.ogg"), 3);  // ids are never reused
}

TEST_F(AssetManagerTest, AssignIdKeepsGivenIdsAndAdvancesNextId)
{
  struct Case
  {
    uint32_t nextIdBefore;
    uint32_t givenId;
    uint32_t expectedId;
    uint32_t expectedNextId;
  };
  // A nonzero given id is kept, and mNextId becomes the larger of itself and the id plus one. Id 0
  // takes mNextId. For example, {3, 20} leaves the id at 20 and moves the next id to 21, while
  // {10, 4} leaves it at 10.
  const Case cases[] = {
      {10, 10, 10, 11},  // taken as it is, next id moves past it
      {10, 4, 4, 10},    // a lower id leaves the next id alone
      {10, 0, 10, 11},   // no id: the next one is used
      {3, 20, 20, 21},
  };
  for (const Case& c : cases)
  {
    manager->ResetForTests();
    manager->mNextId = c.nextIdBefore;
    auto* asset = new Asset("thing", TypeUnknown);
    asset->mId = c.givenId;
    manager->AddAsset(asset);
    EXPECT_EQ(asset->mId, c.expectedId);
    EXPECT_EQ(manager->mNextId, c.expectedNextId);
    EXPECT_EQ(manager->FindId("thing"), static_cast<int32_t>(c.expectedId));
  }
  // A null asset is ignored by both calls; the count stays at the 1 left by the last case.
  manager->AddAsset(nullptr);
  manager->AssignId(nullptr, 0);
  EXPECT_EQ(manager->mAssetCount, 1u);
}

TEST_F(AssetManagerTest, FileIdentityIsTakenOnlyForFreshIds)
{
  // Only found, whose id is assigned fresh, takes the file's FileID. The asset given id 50 stays
  // "UNASSIGNED" although the same file is there. Missing has no file and logs a warning.
  folder.Write("Assets/Sounds/found.ogg", "x");
  auto* found = new Asset("found.ogg", TypeSound);
  auto* missing = new Asset("missing.ogg", TypeSound);
  auto* given = new Asset("found.ogg", TypeSound);
  given->mId = 50;
  for (Asset* a : {found, missing, given})
    manager->AddAsset(a);

  EXPECT_EQ(found->mFileID, FileID("Assets/Sounds/found.ogg"));
  EXPECT_EQ(found->mFileID.path, "Assets/Sounds/found.ogg");
  EXPECT_EQ(missing->mFileID.path, "UNASSIGNED");
  EXPECT_EQ(given->mFileID.path, "UNASSIGNED");
  EXPECT_TRUE(LogContains("Warning: No file found for asset: missing.ogg"));
  EXPECT_FALSE(LogContains("Warning: No file found for asset: found.ogg"));
}

TEST_F(AssetManagerTest, ResolvePathTriesNameThenEachFolderInOrder)
{
  struct Case
  {
    std::vector<std::string> files;
    std::string expected;
  };
  // The cases pin down the order: the name as given comes before Textures, and Textures, Sounds,
  // Material and Scripts each come before Shaders. Prefabs and a folder spelled "textures" are not
  // searched, and no match gives an empty string.
  const Case cases[] = {
      {{"n.dat", "Assets/Textures/n.dat"}, "n.dat"},
      {{"Assets/Shaders/n.dat", "Assets/Textures/n.dat"}, "Assets/Textures/n.dat"},
      {{"Assets/Shaders/n.dat", "Assets/Sounds/n.dat"}, "Assets/Sounds/n.dat"},
      {{"Assets/Shaders/n.dat", "Assets/Material/n.dat"}, "Assets/Material/n.dat"},
      {{"Assets/Shaders/n.dat", "Assets/Scripts/n.dat"}, "Assets/Scripts/n.dat"},
      {{"Assets/Shaders/n.dat"}, "Assets/Shaders/n.dat"},
      {{"Assets/Prefabs/n.dat", "Assets/textures/n.dat"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases)
  {
    // Each case writes its files into its own AssetTestFolder, so files from one case are not seen
    // by the next.
    AssetTestFolder local;
    for (const std::string& file : c.files)
      local.Write(file, "data");
    EXPECT_EQ(manager->ResolvePath("n.dat"), c.expected) << (c.files.empty() ? "none" : c.files[0]);
  }
  // A folder of that name is not a file.
  folder.MakeFolder("Assets/Textures/dir.png");
  EXPECT_EQ(manager->ResolvePath("dir.png"), "");
  EXPECT_EQ(manager->ResolvePath(""), "");
}

// A file that exists but cannot be read is reported under the name asked for.
TEST_F(AssetManagerTest, UnreadableFilesAreLoggedUnderTheRequestedName)
{
  folder.WriteImage("Assets/Textures/Monster.png", 2, 2);
  const char* files[] = {"Assets/Sounds/locked.ogg", "Assets/Textures/locked.png", "Assets/Shaders/locked.fx"};
  for (const char* file : files)
  {
    folder.Write(file, "x");
    // All access is removed so each file exists but cannot be read; owner_all restores it after
    // the requests.
    std::filesystem::permissions(folder.Root() / file, std::filesystem::perms::none);
  }
  {
    PermissionsEnforced enforced;
    AssetHandle<Sound> sound = manager->GetSound("locked.ogg");
    AssetHandle<Texture2D> texture = manager->GetTexture("locked.png");
    AssetHandle<Shader> shader = manager->GetShader("locked.fx");
  }
  for (const char* file : files)
    std::filesystem::permissions(folder.Root() / file, std::filesystem::perms::owner_all);
  // The file that is there is named, with why it could not be read.
  EXPECT_TRUE(LogContains("Could not load sound \"Assets/Sounds/locked.ogg\": Permission denied"));
  EXPECT_TRUE(LogContains("Texture Assets/Textures/locked.png could not be loaded (Permission denied)"));
  EXPECT_TRUE(LogContains("Shader: the effect \"Assets/Shaders/locked.fx\" could not be made (Permission denied)"));
  // No message quotes an empty path, so each failure names the resolved file rather than an empty
  // resolution.
  EXPECT_FALSE(LogContains("\"\""));
}

TEST_F(AssetManagerTest, ShaderIsResolvedThroughTheSameFoldersAndKeptLoaded)
{
  // A .fx file found in the Textures folder still resolves, and content that is no effect still
  // yields a valid handle.
  folder.Write("Assets/Textures/odd.fx", "not an effect");
  AssetHandle<Shader> shader = manager->GetShader("odd.fx");
  ASSERT_TRUE(shader.IsValid());
  EXPECT_EQ(shader->mFilePath, L"Assets/Textures/odd.fx");
  EXPECT_EQ(shader->mName, "odd.fx");
  EXPECT_EQ(shader->type, TypeShader);
  EXPECT_FALSE(shader->mAutoUnload);
  // Two uses, one beyond this handle, and mAutoUnload is off, so dropping the handle keeps the
  // shader loaded.
  EXPECT_EQ(shader->mUseCounter, 2u);
}

TEST_F(AssetManagerTest, ReleaseLeavesANameOwnedByAnotherAssetRegistered)
{
  bool destroyed = false;
  manager->AddAsset(new ProbeAsset("same.ogg", &destroyed));  // id 1 owns the name
  manager->AddAsset(new ProbeAsset("same.ogg", &destroyed));  // id 2, reachable by id only
  {
    IAssetHandle h = manager->MakeHandle(2);
  }
  // Freeing id 2 leaves "same.ogg" mapped to id 1, so the name entry goes only with the asset that
  // owns it.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(manager->FindId("same.ogg"), 1);
  EXPECT_EQ(manager->mAssetCount, 1u);
}

TEST_F(AssetManagerTest, CloneCopiesEveryMemberIntoAPlainAsset)
{
  Asset original("c.png", TypeTexture2D);
  original.mId = 7;
  original.mUseCounter = 3;
  original.mAutoUnload = false;
  // The clone copies id, name, type, use count and flag. mFileID was never assigned, so it stays
  // "UNASSIGNED". The caller owns the clone and deletes it.
  Asset* clone = original.Clone();
  EXPECT_EQ(clone->mId, 7u);
  EXPECT_EQ(clone->GetName(), "c.png");
  EXPECT_EQ(clone->type, TypeTexture2D);
  EXPECT_EQ(clone->mUseCounter, 3u);
  EXPECT_FALSE(clone->mAutoUnload);
  EXPECT_EQ(clone->mFileID.path, "UNASSIGNED");
  delete clone;
}
}  // namespace
