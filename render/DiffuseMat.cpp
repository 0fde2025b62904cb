/*
 * A material that holds its texture through an asset handle and swaps it by id or file name
 * through the asset manager.
 */
#include "render/DiffuseMat.h"

#include "services/AssetManager.h"

DiffuseMat::DiffuseMat() = default;

DiffuseMat::DiffuseMat(const std::string& name)
{
  mName = name;
  type = TypeMaterial;
}

// The texture handle gives its use back as it is destroyed.
DiffuseMat::~DiffuseMat() = default;

Texture2D* DiffuseMat::GetTexture() { return mTexture.Get(); }

void DiffuseMat::SetTextureById(unsigned id)
{
  // The same id needs no change, so the handle is not released and fetched again.
  if (id == mTexture.mId)
    return;
  AssetManager* manager = AssetManager::GetInstance();
  manager->Release(mTexture);
  mTexture = manager->MakeTextureHandle(id);
}

void DiffuseMat::SetTexture(const std::string& fileName)
{
  if (fileName == mTexture.mAssetName)
    return;
  AssetManager* manager = AssetManager::GetInstance();
  // The old handle is released through the manager before it is replaced.
  manager->Release(mTexture);
  mTexture = manager->GetTexture(fileName);
}
