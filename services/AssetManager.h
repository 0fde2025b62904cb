#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/Asset.h"
#include "services/AssetHandle.h"
#include "services/AssetType.h"

class Mesh;
class Texture2D;
class Material;
class Sound;
class Shader;
class ID3D11Device;

// The engine-wide registry of assets by id and by name. Main thread only.
class AssetManager
{
public:
  static AssetManager* GetInstance();

  // What the asset manager needs of the renderer, which stands above it. The
  // render layer installs these at start-up; the typed accessors of its own
  // asset types (meshes, materials, shaders) are defined there as well.
  struct RenderAssetHooks
  {
    // The six built-in meshes and "Diffuse.mat", in registration order.
    std::vector<Asset*> (*makeBuiltIns)() = nullptr;
    // The renderer's device; null while there is none (textures get no view).
    ID3D11Device* (*device)() = nullptr;
    // A handle (one use) of the named mesh, material or shader, loading a
    // shader that is not registered yet.
    IAssetHandle (*getByType)(AssetType type, const std::string& name) = nullptr;
  };
  static void SetRenderAssetHooks(const RenderAssetHooks& hooks);
  static const RenderAssetHooks& GetRenderAssetHooks();

  // Start-up: the six built-in meshes and "Diffuse.mat", kept loaded.
  void Init();

  void AddAsset(Asset* asset);
  void AssignId(Asset* asset, uint32_t id);
  // Exact, case-sensitive; -1 when the name is not registered.
  int32_t FindId(const std::string& name) const;
  // The name itself, then under each asset folder; empty when no file opens.
  std::string ResolvePath(const std::string& name) const;
  // What a loader reads: ResolvePath's file, else the first candidate that is
  // there but no readable file (a pipe, a device, a folder), so that reading
  // it tells why; empty when there is neither.
  std::string PathToRead(const std::string& name) const;
  // "not found in <working folder> nor in its Assets/ folders", for messages
  // about a name that resolves to nothing.
  static std::string NotFoundText();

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

  // A path as the platform's wide-character file functions take it.
  static std::wstring WidePath(const std::string& path);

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

template <typename T>
AssetHandle<T> AssetManager::HandleByName(const std::string& name)
{
  const int32_t id = FindId(name);
  return id < 0 ? AssetHandle<T>() : AssetHandle<T>(MakeHandle(static_cast<uint32_t>(id)));
}

template <typename T>
AssetHandle<T> AssetManager::HandleLoading(const std::string& name, T* (AssetManager::*load)(const std::string&))
{
  if (FindId(name) < 0)
    AddAsset((this->*load)(name));
  return HandleByName<T>(name);
}
