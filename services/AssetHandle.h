#pragma once

#include "services/IAssetHandle.h"

// Typed handle; adds no data. T must be complete where a handle of T is copied
// or assigned (the typed pointer is found by dynamic_cast). A handle whose asset
// is not a T keeps its use but yields a null pointer.
template <typename T>
class AssetHandle : public IAssetHandle
{
public:
  AssetHandle() = default;
  AssetHandle(const AssetHandle& other) : IAssetHandle(other) { Retype(); }
  AssetHandle(const IAssetHandle& other) : IAssetHandle(other) { Retype(); }
  AssetHandle& operator=(const AssetHandle& other)
  {
    IAssetHandle::operator=(other);
    Retype();
    return *this;
  }
  AssetHandle& operator=(const IAssetHandle& other)
  {
    IAssetHandle::operator=(other);
    Retype();
    return *this;
  }

  T* Get() const { return static_cast<T*>(mTypedAsset); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  bool IsValid() const { return mTypedAsset != nullptr; }

private:
  void Retype() { mTypedAsset = mAsset ? dynamic_cast<T*>(mAsset) : nullptr; }
};
