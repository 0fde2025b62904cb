#pragma once
// An empty asset registry for the length of a test. What the program had
// registered before (the pixel suites' effects and built-in meshes, held by
// the renderer singleton) is put aside and comes back afterwards; the test's
// own assets are deleted. Ids keep counting up, so a handle from before never
// names an asset of the test.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "services/Asset.h"
#include "services/AssetManager.h"

class ScopedAssetRegistry
{
public:
  ScopedAssetRegistry()
  {
    AssetManager* manager = AssetManager::GetInstance();
    mSavedAssets.swap(manager->mAssetsById);
    mSavedNames.swap(manager->mIdsByName);
    mSavedNextId = manager->mNextId;
    mSavedCount = manager->mAssetCount;
    manager->mAssetCount = 0;
  }

  ~ScopedAssetRegistry()
  {
    AssetManager* manager = AssetManager::GetInstance();
    const uint32_t nextId = std::max(manager->mNextId, mSavedNextId);
    manager->ResetForTests();
    manager->mAssetsById.swap(mSavedAssets);
    manager->mIdsByName.swap(mSavedNames);
    manager->mNextId = nextId;
    manager->mAssetCount = mSavedCount;
  }

  ScopedAssetRegistry(const ScopedAssetRegistry&) = delete;
  ScopedAssetRegistry& operator=(const ScopedAssetRegistry&) = delete;

private:
  std::map<uint32_t, Asset*> mSavedAssets;
  std::map<std::string, uint32_t> mSavedNames;
  uint32_t mSavedNextId = 1;
  uint32_t mSavedCount = 0;
};
