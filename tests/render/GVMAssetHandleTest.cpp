/*
 * Checks the GUI view-model converters for asset handles. It confirms that the registry holds the
 * mesh, sound and texture handle converters with the expected element sizes. It also checks that
 * the mesh converter writes a handle as its numeric id and reads one back by taking a use of the
 * asset, which Delete gives back.
 */
#include <gtest/gtest.h>

#include "objects/GUIViewModel.h"
#include "render/Mesh.h"
#include "services/AssetHandle.h"
#include "services/AssetManager.h"

namespace
{

TEST(GVMAssetHandle, TheRendererRegistersTheThreeHandleConverters)
{
  const struct
  {
    const char* name;
    size_t size;
  } table[] = {{"AssetHandleMesh", sizeof(AssetHandle<Mesh>)},
               {"AssetHandleSound", sizeof(IAssetHandle)},
               {"AssetHandleTexture2D", sizeof(IAssetHandle)}};
  // The registry size is pinned, so adding or removing any converter elsewhere breaks this check.
  EXPECT_EQ(GetViewModelRegistry().size(), 17u);
  for (const auto& row : table)
  {
    GUIViewModel* vm = FindViewModel(row.name);
    ASSERT_NE(vm, nullptr) << row.name;
    EXPECT_EQ(vm->typeName, row.name);
    EXPECT_EQ(vm->elementSize, row.size) << row.name;
  }
}

TEST(GVMAssetHandle, WrittenAsTheIdAndReadBackWithOneMoreUse)
{
  AssetManager* am = AssetManager::GetInstance();
  am->ResetForTests();
  auto* mesh = new Mesh("Probe.mesh", false);
  mesh->mAutoUnload = false;
  am->AddAsset(mesh);
  AssetHandle<Mesh> held = am->MakeMeshHandle(mesh->mId);
  ASSERT_NE(held.mId, 0u);
  uint32_t usesBefore = mesh->mUseCounter;

  GUIViewModel* vm = FindViewModel("AssetHandleMesh");
  std::string text = vm->ToString(&held);
  EXPECT_EQ(text, std::to_string(held.mId));
  // Text after the id is ignored, and the handle that comes back holds one more use of the mesh;
  // Delete returns that use.
  auto* read = static_cast<AssetHandle<Mesh>*>(vm->FromString(text + " trailing"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(LastConversionSucceeded);
  EXPECT_EQ(read->Get(), mesh);
  EXPECT_EQ(mesh->mUseCounter, usesBefore + 1);
  vm->Delete(read);
  EXPECT_EQ(mesh->mUseCounter, usesBefore);

  struct
  {
    const char* text;
  } empties[] = {{"none"}, {""}, {"999999"}};
  // Each of these texts reads as an empty handle with id 0, and the conversion still counts as
  // successful.
  for (auto& e : empties)
  {
    auto* h = static_cast<AssetHandle<Mesh>*>(vm->FromString(e.text));
    ASSERT_NE(h, nullptr) << e.text;
    EXPECT_TRUE(LastConversionSucceeded);
    EXPECT_EQ(h->mId, 0u) << e.text;
    vm->Delete(h);
  }
  am->Release(held);
  am->ResetForTests();
}

}  // namespace
