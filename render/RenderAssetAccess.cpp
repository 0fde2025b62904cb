// The asset manager's accessors of the render layer's own asset types. The
// asset manager stands below the renderer, so the typed handles of meshes,
// materials and shaders (which need the classes whole) are made here.
#include "render/RenderAssetAccess.h"

#include "render/DiffuseMat.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "services/AssetManager.h"

// Each typed handle is a copy of an untyped one whose own use is then given back.
AssetHandle<Mesh> AssetManager::MakeMeshHandle(uint32_t id) { return AssetHandle<Mesh>(MakeHandle(id)); }

AssetHandle<Material> AssetManager::MakeMaterialHandle(uint32_t id) { return AssetHandle<Material>(MakeHandle(id)); }

AssetHandle<Shader> AssetManager::MakeShaderHandle(uint32_t id) { return AssetHandle<Shader>(MakeHandle(id)); }

AssetHandle<Mesh> AssetManager::GetMesh(const std::string& name) { return HandleByName<Mesh>(name); }

AssetHandle<Material> AssetManager::GetMaterial(const std::string& name) { return HandleByName<Material>(name); }

AssetHandle<Shader> AssetManager::GetShader(const std::string& name)
{
  AssetHandle<Shader> handle = HandleLoading(name, &AssetManager::LoadShader);
  // Tried again as a texture is (AssetManager::GetTexture); the shader is built
  // in place, so every holder of it draws with the effect from then on.
  Shader* shader = handle.Get();
  ID3D11Device* device = Renderer::getInstance()->GetD3D11Device();
  if (shader && !shader->HasEffect() && device)
  {
    const std::wstring path = WidePath(PathToRead(name));
    if (device != shader->mLoadDevice || path != shader->mFilePath)
    {
      shader->mFilePath = path;
      shader->LoadEffect(path);
    }
  }
  return handle;
}

Shader* AssetManager::LoadShader(const std::string& name)
{
  Shader* shader = new Shader(WidePath(PathToRead(name)), name);
  shader->mName = name;
  ++shader->mUseCounter;  // the loader's own use, never given back
  shader->mAutoUnload = false;
  return shader;
}

std::vector<Asset*> MakeBuiltInRenderAssets()
{
  return {
      Mesh::CreateBoxMesh(),  Mesh::CreateQuadMesh(),    Mesh::CreateDebugMesh(),       Mesh::CreateParticleMesh(),
      Mesh::CreateTextMesh(), Mesh::CreatePPSQuadMesh(), new DiffuseMat("Diffuse.mat"),
  };
}

IAssetHandle GetRenderAssetByType(AssetType type, const std::string& name)
{
  AssetManager* manager = AssetManager::GetInstance();
  switch (type)
  {
    case TypeMesh:
      return manager->GetMesh(name);
    case TypeMaterial:
      return manager->GetMaterial(name);
    case TypeShader:
      return manager->GetShader(name);
    default:
      return IAssetHandle();
  }
}
