/*
 * Tests for the asset catalogue. A refresh task walks the Assets folder of a temporary working
 * directory and records each file once, with a type chosen by its exact extension. Lookups by path
 * or by file identity find an existing record or, with create set, make one. Each fixture test
 * starts from an emptied catalogue, a reset asset manager and a cleared log, writes its files
 * through AssetTestFolder, then checks the catalogue, the captured log lines and the use counts
 * the asset manager holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "AssetTestFolder.h"
#include "PermissionsEnforced.h"
#include "core/Log.h"
#include "core/Task.h"
#include "core/TaskManager.h"
#include "services/AssetManager.h"
#include "services/AvailableAsset.h"
#include "services/Task_AvailableAsset_Refresh.h"

namespace
{
class AssetCatalogueTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Reset in both SetUp and TearDown, because the catalogue and the asset manager are reached
    // statically and a record left by one test would otherwise be seen by the next.
    AvailableAsset::ResetCatalogueForTests();
    AssetManager::GetInstance()->ResetForTests();
    // Cleared after the resets, so LogContains sees only lines logged during the test body.
    ResetLogCapture();
  }
  void TearDown() override
  {
    AvailableAsset::ResetCatalogueForTests();
    AssetManager::GetInstance()->ResetForTests();
  }

  // Runs the refresh on the calling thread; the worker test builds its own TaskManager instead.
  void Scan()
  {
    Task_AvailableAsset_Refresh task;
    task.Run();
  }

  // Members are built before SetUp runs, so the working directory is already the temporary folder
  // when the catalogue is reset and scanned.
  AssetTestFolder folder;
};

TEST(AssetTypeTest, TypeFollowsTheExactExtension)
{
  // Matching is exact and case-sensitive: ".PNG", "png" without its dot, ".png " with a trailing
  // space and ".jpeg" all give TypeUnknown.
  const std::map<std::string, AssetType> cases = {
      {".png", TypeTexture2D}, {".jpg", TypeTexture2D}, {".tga", TypeTexture2D}, {".bmp", TypeTexture2D},
      {".mp3", TypeSound},     {".ogg", TypeSound},     {".mesh", TypeMesh},     {".mat", TypeMaterial},
      {".prefab", TypePrefab}, {".fx", TypeShader},     {".as", TypeScript},     {".PNG", TypeUnknown},
      {".Ogg", TypeUnknown},   {"png", TypeUnknown},    {"", TypeUnknown},       {".jpeg", TypeUnknown},
      {".wav", TypeUnknown},   {".png ", TypeUnknown},
  };
  for (const auto& [extension, type] : cases)
  {
    EXPECT_EQ(GetAssetTypeFromExtension(extension), type) << extension;
    // IsAssetOfType must agree with GetAssetTypeFromExtension on every row, the TypeUnknown pairs
    // included.
    EXPECT_TRUE(IsAssetOfType(type, extension)) << extension;
  }
  EXPECT_FALSE(IsAssetOfType(TypeScript, ".fx"));
  // The root is relative, which is why the fixture makes the temporary folder the working
  // directory.
  EXPECT_EQ(GetAssetsRoot(), std::filesystem::path("Assets/"));
}

TEST_F(AssetCatalogueTest, ScanCataloguesEveryFileOnceWithItsType)
{
  folder.WriteImage("Assets/Textures/a.png", 2, 2);
  folder.Write("Assets/Textures/Capital.PNG", "x");
  folder.Write("Assets/Sounds/music.ogg", "x");
  folder.Write("Assets/Sounds/hit.mp3", "x");
  folder.Write("Assets/Scripts/Player.as", "x");
  folder.Write("Assets/Prefabs/Enemy.prefab", "x");
  folder.Write("Assets/Prefabs/deep/Boss.prefab", "x");
  folder.Write("Assets/Shaders/glow.fx", "x");
  folder.Write("Assets/Other/README", "x");
  folder.Write("Assets/Other/data.xyz", "x");
  folder.Write("Assets/Other/.hidden", "x");
  // A folder named like an image must not be catalogued; "sub.png" is absent from the expected
  // map.
  folder.MakeFolder("Assets/Empty/sub.png");
  // The hard link names the same file as a.png, so only one of the two names may get a record.
  std::filesystem::create_hard_link(folder.Root() / "Assets/Textures/a.png", folder.Root() / "Assets/Other/link.png");
  folder.Write("Outside.png", "x");  // not under Assets

  Scan();

  const std::map<std::string, AssetType> expected = {
      {"a.png", TypeTexture2D},  {"Capital.PNG", TypeUnknown}, {"music.ogg", TypeSound},    {"hit.mp3", TypeSound},
      {"Player.as", TypeScript}, {"Enemy.prefab", TypePrefab}, {"Boss.prefab", TypePrefab}, {"glow.fx", TypeShader},
      {"README", TypeUnknown},   {"data.xyz", TypeUnknown},    {".hidden", TypeUnknown},
  };
  std::map<std::string, AssetType> found;
  int hardLinked = 0;
  for (AvailableAsset* record : AvailableAsset::Catalogue())
  {
    // rfind with start 0 tests only the prefix, so every identity path must begin with "Assets/",
    // and Outside.png is never reached.
    EXPECT_EQ(record->mFileID.path.rfind("Assets/", 0), 0u) << record->mFileID.path;
    if (record->mName == "a.png" || record->mName == "link.png")
    {
      ++hardLinked;
      continue;
    }
    // emplace returns false in second when the name is already present, which catches a file
    // catalogued twice.
    EXPECT_TRUE(found.emplace(record->mName, record->type).second) << "twice: " << record->mName;
  }
  EXPECT_EQ(hardLinked, 1);  // one file reached under two paths has one record
  // The hard-linked record may carry either name, so a.png is added by hand before the maps are
  // compared.
  found.emplace("a.png", TypeTexture2D);
  EXPECT_EQ(found, expected);

  const auto prefabs = AvailableAsset::GetAllOfType(TypePrefab);
  ASSERT_EQ(prefabs.size(), 2u);
  // One prefab sits a folder deeper, so two distinct names show the scan recurses.
  EXPECT_NE(prefabs[0]->mName, prefabs[1]->mName);

  // A second scan adds nothing.
  const size_t count = AvailableAsset::Catalogue().size();
  // A rescan over unchanged files must leave the record count as it was.
  Scan();
  EXPECT_EQ(AvailableAsset::Catalogue().size(), count);
}

// Start-up runs the scan on a worker while the main thread goes on loading and
// logging, then waits for the pool to be idle before it reads the catalogue.
TEST_F(AssetCatalogueTest, ScanOnAWorkerHandsTheCatalogueToTheMainThread)
{
  for (int i = 0; i < 40; ++i)
    folder.Write("Assets/Textures/t" + std::to_string(i) + ".png", "x");
  ::testing::internal::CaptureStdout();
  // One worker scans while this thread keeps logging, so the catalogue and the log are both in use
  // at once.
  TaskManager workers(1);
  auto* scan = new Task_AvailableAsset_Refresh();
  scan->mAutoDelete = true;
  workers.AddTask(scan);
  for (int i = 0; i < 40; ++i)
    Log(0, "loading " + std::to_string(i));
  // The catalogue is read only after the pool is idle.
  workers.WaitUntilIdle();
  ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(AvailableAsset::GetAllOfType(TypeTexture2D).size(), 40u);
  EXPECT_NE(AvailableAsset::Get("Assets/Textures/t39.png", false), nullptr);
  EXPECT_TRUE(LogContains("loading 39"));
}

TEST_F(AssetCatalogueTest, LookUpByPathAndIdentity)
{
  folder.Write("Assets/Sounds/step.ogg", "x");
  const std::string path = "Assets/Sounds/step.ogg";

  // Not catalogued yet: nothing without create, a record with it.
  EXPECT_EQ(AvailableAsset::Get(path, false), nullptr);
  EXPECT_TRUE(AvailableAsset::Catalogue().empty());
  // With create set, the record is made from the file on disk: name, type by extension and the
  // given path as identity.
  AvailableAsset* record = AvailableAsset::Get(path, true);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->mName, "step.ogg");
  EXPECT_EQ(record->type, TypeSound);
  EXPECT_EQ(record->GetFileID().path, path);

  // Other spellings of the same file find the same record.
  for (const std::string& spelling : {path, std::string("Assets//Sounds/./step.ogg"), (folder.Root() / path).string()})
    EXPECT_EQ(AvailableAsset::Get(spelling, true), record) << spelling;
  // GetByFileID reaches the same record, and the count staying 1 shows no spelling made a second
  // one.
  EXPECT_EQ(AvailableAsset::GetByFileID(FileID(path), false), record);
  EXPECT_EQ(AvailableAsset::Catalogue().size(), 1u);

  // GetByFileID with create makes the record from the identity's path.
  folder.Write("Assets/Sounds/jump.ogg", "x");
  AvailableAsset* jump = AvailableAsset::GetByFileID(FileID("Assets/Sounds/jump.ogg"), true);
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->mName, "jump.ogg");
  EXPECT_EQ(AvailableAsset::Catalogue().size(), 2u);
}

TEST_F(AssetCatalogueTest, PathsWithoutAFileGiveNoRecord)
{
  // Neither "UNASSIGNED" nor a default FileID gives a record, even with create set; the
  // no-filename line is expected in the log.
  EXPECT_EQ(AvailableAsset::Get("UNASSIGNED", true), nullptr);
  EXPECT_EQ(AvailableAsset::GetByFileID(FileID(), true), nullptr);
  EXPECT_TRUE(LogContains("Asset has no filename"));

  // A folder with an image name is refused like a missing file: both log "could not be read" and
  // add nothing.
  folder.MakeFolder("Assets/folder.png");
  for (const std::string& path : {std::string("Assets/none.png"), std::string("Assets/folder.png")})
  {
    EXPECT_EQ(AvailableAsset::Get(path, true), nullptr) << path;
    EXPECT_TRUE(LogContains(path + " could not be read")) << path;
  }
  EXPECT_TRUE(AvailableAsset::Catalogue().empty());
}

TEST_F(AssetCatalogueTest, HandleOfARecordHoldsOneUse)
{
  folder.WriteImage("Assets/Textures/tile.png", 3, 2);
  folder.Write("Assets/Prefabs/Thing.prefab", "x");
  Scan();

  auto textures = AvailableAsset::GetAllOfType(TypeTexture2D);
  ASSERT_EQ(textures.size(), 1u);
  {
    // The handle lives only in this block, so leaving it gives its use back: the counter goes from
    // 2 to 1.
    IAssetHandle handle = textures[0]->GetHandle();
    ASSERT_NE(handle.mAsset, nullptr);
    EXPECT_EQ(handle.GetName(), "tile.png");
    EXPECT_EQ(handle.mAsset->mUseCounter, 2u);  // the loader's use and this handle's
  }
  // The texture is the only asset loaded at this point, so begin() is its entry.
  EXPECT_EQ(AssetManager::GetInstance()->mAssetsById.begin()->second->mUseCounter, 1u);

  auto prefabs = AvailableAsset::GetAllOfType(TypePrefab);
  ASSERT_EQ(prefabs.size(), 1u);
  // A prefab yields an empty handle with id 0 and a log line naming the file.
  IAssetHandle none = prefabs[0]->GetHandle();
  EXPECT_EQ(none.mId, 0u);
  EXPECT_TRUE(LogContains("Thing.prefab could not find type to get/load"));
}

// One folder that cannot be listed is logged; the scan goes on with every
// other folder, whichever order the folders are listed in.
TEST_F(AssetCatalogueTest, UnreadableFolderIsLoggedAndTheScanCarriesOn)
{
  // Eight sibling folders put the locked one among others, whichever order the listing returns.
  const char* folders[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (const char* name : folders)
    folder.Write(std::string("Assets/") + name + "/" + name + ".png", "x");
  folder.Write("Assets/locked/hidden.png", "x");
  folder.Write("Assets/top.ogg", "x");
  const std::filesystem::path locked = folder.Root() / "Assets/locked";
  // perms::none makes the folder unlistable; PermissionsEnforced is held only around the scan.
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  {
    PermissionsEnforced enforced;
    Scan();
  }
  // Restored before the fixture is destroyed, so the temporary folder can still be removed.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

  std::vector<std::string> names;
  for (AvailableAsset* record : AvailableAsset::Catalogue())
    names.push_back(record->mName);
  for (const char* name : folders)
    EXPECT_NE(std::find(names.begin(), names.end(), std::string(name) + ".png"), names.end()) << name;
  EXPECT_NE(std::find(names.begin(), names.end(), "top.ogg"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "hidden.png"), names.end());
  EXPECT_TRUE(LogContains("Asset scan: Assets/locked could not be listed"));
}

TEST_F(AssetCatalogueTest, MissingAssetsFolderIsLoggedAndLeavesTheCatalogueAsItWas)
{
  // No Assets folder was written, so the scan has nothing to list: it logs and adds no record.
  Scan();
  EXPECT_TRUE(AvailableAsset::Catalogue().empty());
  EXPECT_TRUE(LogContains("could not be listed"));
}
}  // namespace
