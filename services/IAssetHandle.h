#pragma once

#include <cstdint>
#include <string>

class Asset;

// A counted reference to a registered asset: copying adds a use, destroying
// gives it back. Assigning adds a use of the new asset WITHOUT giving back the
// old one: release a handle (AssetManager::Release) before pointing it elsewhere.
class IAssetHandle
{
public:
  IAssetHandle() = default;
  IAssetHandle(const IAssetHandle& other);
  IAssetHandle& operator=(const IAssetHandle& other);
  virtual ~IAssetHandle();

  std::string GetName() const { return mAssetName; }

  uint32_t mId = 0;        // 0 = empty handle
  std::string mAssetName;  // key by which archived handles are re-acquired
  Asset* mAsset = nullptr;
  void* mTypedAsset = nullptr;  // the same object seen as the handle's T

protected:
  // Copy the name and id and take one use of the asset registered under that id.
  void Acquire(const IAssetHandle& other);
};
