#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "services/Asset.h"
#include "services/AssetHandle.h"

class Mesh;
class Texture2D;
class Material;
class Sound;
class Shader;

// The engine-wide registry of assets by id and by name. Main thread only.
class AssetManager
{
public:
  static AssetManager* GetInstance();

  // Start-up: the six built-in meshes and "Diffuse.mat", kept loaded.
  void Init();

  void AddAsset(Asset* asset);
  void AssignId(Asset* asset, uint32_t id);
  // Exact, case-sensitive; -1 when the name is not registered.
  int32_t FindId(const std::string& name) const;
  // The name itself, then under each asset folder; empty when no file opens.
  std::string ResolvePath(const std::string& name) const;

  AssetHandle<Mesh> GetMesh(const std::string& name);
  AssetHandle<Texture2D> GetTexture(const std::string& name);
  AssetHandle<Material> GetMaterial(const std::string& name);
  AssetHandle<Sound> GetSound(const std::string& name);
  AssetHandle<Shader> GetShader(const std::string& name);

  // One new use of the asset with this id; the empty handle when it is not registered.
  AssetHandle<Mesh> MakeMeshHandle(uint32_t id);
  AssetHandle<Texture2D> MakeTextureHandle(uint32_t id);
  AssetHandle<Material> MakeMaterialHandle(uint32_t id);
  AssetHandle<Sound> MakeSoundHandle(uint32_t id);
  AssetHandle<Shader> MakeShaderHandle(uint32_t id);
  IAssetHandle MakeHandle(uint32_t id);

  // Gives back the handle's use; unloads the asset at its last use unless kept loaded.
  void Release(IAssetHandle& handle);

  // Loaders: each returns a new, unregistered asset (never null).
  Texture2D* LoadTexture(const std::string& name);
  Sound* LoadSound(const std::string& name);
  Shader* LoadShader(const std::string& name);

  // Tests only: deletes every registered asset and starts the ids at 1 again.
  // Handles still held elsewhere must not be used afterwards.
  void ResetForTests();

  uint32_t mNextId = 1;
  uint32_t mAssetCount = 0;
  std::map<uint32_t, Asset*> mAssetsById;  // owns the assets
  std::map<std::string, uint32_t> mIdsByName;

private:
  AssetManager() = default;
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  // A typed handle to the asset registered under name (empty when none).
  template <typename T>
  AssetHandle<T> HandleByName(const std::string& name);
  // The same, registering load(name) first when no asset has the name yet.
  template <typename T>
  AssetHandle<T> HandleLoading(const std::string& name, T* (AssetManager::*load)(const std::string&));
};
