#include "services/IAssetHandle.h"

#include "services/Asset.h"
#include "services/AssetManager.h"

IAssetHandle::IAssetHandle(const IAssetHandle& other) { Acquire(other); }

IAssetHandle& IAssetHandle::operator=(const IAssetHandle& other)
{
  // The old use is deliberately kept: callers release first when re-pointing.
  Acquire(other);
  return *this;
}

IAssetHandle::~IAssetHandle()
{
  if (mId != 0)
    AssetManager::GetInstance()->Release(*this);
}

void IAssetHandle::Acquire(const IAssetHandle& other)
{
  mId = other.mId;
  mAssetName = other.mAssetName;
  // The pointer is trusted only when the id is still registered.
  const auto& assets = AssetManager::GetInstance()->mAssetsById;
  auto it = assets.find(mId);
  if (it == assets.end())
  {
    mAsset = nullptr;
    mTypedAsset = nullptr;
    return;
  }
  ++it->second->mUseCounter;
  mAsset = it->second;
  mTypedAsset = it->second;
}
