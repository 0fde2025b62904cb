#include "services/AssetManager.h"

#include <filesystem>
#include <iostream>
#include <limits>

#include "core/GameFile.h"
#include "core/Log.h"
#include "objects/FileID.h"
#include "platform/d3d11/D3DX11.h"
#include "platform/d3d11/DxErr.h"
#include "services/AssetFolders.h"
#include "services/AudioManager.h"
#include "services/Sound.h"
#include "services/Texture2D.h"

namespace
{
// Folders tried, in order, after the name itself.
const auto& kSearchFolders = kAssetSearchFolders;

// Only a regular file is an asset: a folder, a pipe or a device is not. Its
// size is judged when it is read.
bool IsReadableFile(const std::string& path)
{
  std::string why;
  return GameFile::Check(path, why, std::numeric_limits<std::uintmax_t>::max());
}

const char* const kFallbackTexture = "Assets/Textures/Monster.png";

// An image file may be as large as the largest texture the renderer takes.
static_assert(GameFile::kLargestTextureSide == d3d11::kMaxImageSide);

// Byte by byte, each byte as a signed character; the platform layer narrows it back.
std::wstring Widen(const std::string& text)
{
  std::wstring wide;
  wide.reserve(text.size());
  for (char c : text)
    wide.push_back(static_cast<wchar_t>(static_cast<signed char>(c)));
  return wide;
}
AssetManager::RenderAssetHooks gRenderAssets;

// Null while the renderer is not up or has no device: textures then get no view.
ID3D11Device* RendererDevice() { return gRenderAssets.device ? gRenderAssets.device() : nullptr; }

// The size of the texture behind a view, as it was made from the image.
bool ViewSize(ID3D11ShaderResourceView* view, UINT* width, UINT* height)
{
  ID3D11Resource* resource = nullptr;
  view->GetResource(&resource);
  ID3D11Texture2D* texture = nullptr;
  if (resource)
    resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture));
  ReleaseCOM(resource);
  if (!texture)
    return false;
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  ReleaseCOM(texture);
  *width = desc.Width;
  *height = desc.Height;
  return true;
}

// Reads the image's size and makes its view from the bytes read; the name of
// the failure code, or empty when it was loaded. Nothing is kept on failure.
// With a device the image is decoded once, for the view, and the size is the
// view's.
std::string TryLoadImage(Texture2D& texture, const std::string& bytes, const std::string& path, ID3D11Device* device)
{
  if (!device)
  {
    D3DX11_IMAGE_INFO info{};
    const HRESULT result =
        D3DX11GetImageInfoFromMemory(bytes.data(), bytes.size(), nullptr, &info, nullptr, path.c_str());
    if (FAILED(result))
      return ResultCodeName(result);
    texture.mWidth = info.Width;
    texture.mHeight = info.Height;
    return std::string();
  }
  const HRESULT result = D3DX11CreateShaderResourceViewFromMemory(device, bytes.data(), bytes.size(), nullptr, nullptr,
                                                                  &texture.mTextureSRV, nullptr, path.c_str());
  if (FAILED(result) || !texture.mTextureSRV)
  {
    texture.mTextureSRV = nullptr;
    return ResultCodeName(FAILED(result) ? result : E_FAIL);
  }
  UINT width = 0, height = 0;
  if (!ViewSize(texture.mTextureSRV, &width, &height))
  {
    ReleaseCOM(texture.mTextureSRV);
    return ResultCodeName(E_FAIL);
  }
  texture.mWidth = width;
  texture.mHeight = height;
  return std::string();
}

// The working folder, for messages about files that are not in it.
std::string WorkingFolder()
{
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string("the working folder") : folder.string();
}

// The fallback image, with the traced failure when even it cannot be made.
void LoadFallbackImage(Texture2D& texture, ID3D11Device* device)
{
  std::string bytes, why;
  const bool read = GameFile::Read(kFallbackTexture, bytes, why, GameFile::kTextureSizeLimit);
  if (!read)
    Log(3, std::string("The fallback image ") + kFallbackTexture + " cannot be read in " + WorkingFolder() + " (" +
               why + "); the texture stays blank");
  // Nothing read is nothing to make: the line above said why, by name.
  if (device && read)
  {
    const HRESULT result = D3DX11CreateShaderResourceViewFromMemory(
        device, bytes.data(), bytes.size(), nullptr, nullptr, &texture.mTextureSRV, nullptr, kFallbackTexture);
    if (FAILED(result))
    {
      texture.mTextureSRV = nullptr;
      DXTrace("AssetManager", 225, result,
              "D3DX11CreateShaderResourceViewFromFile(device,file.c_str(),0,0,textureSRV,0)", TRUE);
    }
  }
  UINT width = 0, height = 0;
  if (texture.mTextureSRV && ViewSize(texture.mTextureSRV, &width, &height))
  {
    texture.mWidth = width;
    texture.mHeight = height;
    return;
  }
  D3DX11_IMAGE_INFO info{};
  if (read &&
      SUCCEEDED(D3DX11GetImageInfoFromMemory(bytes.data(), bytes.size(), nullptr, &info, nullptr, kFallbackTexture)))
  {
    texture.mWidth = info.Width;
    texture.mHeight = info.Height;
  }
}

// A missing, unreadable or unshowable image shows the fallback under the
// requested name. The image is read once, through the game-file check, and
// decoded from what was read.
void LoadTextureImage(Texture2D& texture, const std::string& name, const std::string& path)
{
  ID3D11Device* device = RendererDevice();
  texture.mLoadDevice = device;
  texture.mLoadPath = path;
  const std::string instead = std::string("; showing ") + kFallbackTexture + " instead";
  if (path.empty())
  {
    // The fallback image's own name is told by the fallback's line below.
    const std::string fallback = kFallbackTexture;
    const bool isFallback = fallback == name || fallback.compare(fallback.rfind('/') + 1, std::string::npos, name) == 0;
    if (!name.empty() && !isFallback)
      Log(3, "Texture " + name + " " + AssetManager::NotFoundText() + instead);
  }
  else if (path != kFallbackTexture)
  {
    std::string bytes, why;
    if (!GameFile::Read(path, bytes, why, GameFile::kTextureSizeLimit))
    {
      Log(3, "Texture " + path + " could not be loaded (" + why + ")" + instead);
    }
    else
    {
      const std::string failure = TryLoadImage(texture, bytes, path, device);
      if (failure.empty())
        return;
      Log(3, "Texture " + path + " could not be loaded (" + failure + ")" + instead);
    }
  }
  LoadFallbackImage(texture, device);
}
}  // namespace

AssetManager* AssetManager::GetInstance()
{
  static AssetManager* instance = new AssetManager();
  return instance;
}

void AssetManager::SetRenderAssetHooks(const RenderAssetHooks& hooks) { gRenderAssets = hooks; }

const AssetManager::RenderAssetHooks& AssetManager::GetRenderAssetHooks() { return gRenderAssets; }

std::wstring AssetManager::WidePath(const std::string& path) { return Widen(path); }

void AssetManager::Init()
{
  std::vector<Asset*> builtIns;
  if (gRenderAssets.makeBuiltIns)
    builtIns = gRenderAssets.makeBuiltIns();
  for (Asset* asset : builtIns)
    asset->mAutoUnload = false;
  for (Asset* asset : builtIns)
    AddAsset(asset);
  std::cout << "Asset Manager Initialized" << std::endl;
}

void AssetManager::AssignId(Asset* asset, uint32_t id)
{
  if (!asset)
    return;
  if (id != 0)
  {
    asset->mId = id;
    if (mNextId <= id)
      mNextId = id + 1;
    return;
  }
  asset->mId = mNextId++;
  try
  {
    asset->mFileID = FileID(ResolvePath(asset->mName));
  }
  catch (const FileIDException&)
  {
    Log(0, "Warning: No file found for asset: " + asset->mName);
  }
}

void AssetManager::AddAsset(Asset* asset)
{
  if (!asset)
    return;
  AssignId(asset, asset->mId);
  mAssetsById.insert({asset->mId, asset});
  mIdsByName.insert({asset->mName, asset->mId});
  mAssetCount = static_cast<uint32_t>(mAssetsById.size());
}

int32_t AssetManager::FindId(const std::string& name) const
{
  auto it = mIdsByName.find(name);
  return it == mIdsByName.end() ? -1 : static_cast<int32_t>(it->second);
}

std::string AssetManager::NotFoundText() { return "not found in " + WorkingFolder() + " nor in its Assets/ folders"; }

std::string AssetManager::PathToRead(const std::string& name) const
{
  const std::string found = ResolvePath(name);
  if (!found.empty() || name.empty())
    return found;
  // No candidate is a readable file; the first that is there at all (a pipe,
  // a device, a folder) is read so that its reason is told.
  std::error_code error;
  if (std::filesystem::exists(name, error))
    return name;
  for (const char* folder : kSearchFolders)
  {
    const std::string candidate = folder + name;
    if (std::filesystem::exists(candidate, error))
      return candidate;
  }
  return std::string();
}

std::string AssetManager::ResolvePath(const std::string& name) const
{
  if (IsReadableFile(name))
    return name;
  for (const char* folder : kSearchFolders)
  {
    const std::string candidate = folder + name;
    if (IsReadableFile(candidate))
      return candidate;
  }
  return std::string();
}

IAssetHandle AssetManager::MakeHandle(uint32_t id)
{
  IAssetHandle handle;
  auto it = mAssetsById.find(id);
  if (it == mAssetsById.end())
    return handle;
  handle.mId = id;
  handle.mAssetName = it->second->mName;
  handle.mAsset = it->second;
  handle.mTypedAsset = it->second;
  ++it->second->mUseCounter;
  return handle;
}

// Each typed handle is a copy of an untyped one whose own use is then given back.
AssetHandle<Texture2D> AssetManager::MakeTextureHandle(uint32_t id) { return AssetHandle<Texture2D>(MakeHandle(id)); }

AssetHandle<Sound> AssetManager::MakeSoundHandle(uint32_t id) { return AssetHandle<Sound>(MakeHandle(id)); }

// A failed load is tried again once something it lacked may have come: a
// device the last try did not have, or the file found at another path. A file
// that simply cannot be decoded or compiled is not read again on every request,
// and an asset that loaded is never read again.
AssetHandle<Texture2D> AssetManager::GetTexture(const std::string& name)
{
  AssetHandle<Texture2D> handle = HandleLoading(name, &AssetManager::LoadTexture);
  // A texture asked for before the renderer had a device has no view yet.
  Texture2D* texture = handle.Get();
  ID3D11Device* device = RendererDevice();
  if (texture && !texture->mTextureSRV && device)
  {
    const std::string path = PathToRead(name);
    if (device != texture->mLoadDevice || path != texture->mLoadPath)
      LoadTextureImage(*texture, name, path);
  }
  return handle;
}

AssetHandle<Sound> AssetManager::GetSound(const std::string& name)
{
  return HandleLoading(name, &AssetManager::LoadSound);
}

void AssetManager::Release(IAssetHandle& handle)
{
  auto it = mAssetsById.find(handle.mId);
  if (it == mAssetsById.end())
    return;
  Asset* asset = it->second;
  if (asset->mUseCounter == 0)
    return;
  --asset->mUseCounter;
  if (asset->mUseCounter == 0 && asset->mAutoUnload)
  {
    // The name may have been registered first by another asset: only drop our own entry.
    auto named = mIdsByName.find(asset->mName);
    if (named != mIdsByName.end() && named->second == asset->mId)
      mIdsByName.erase(named);
    mAssetsById.erase(it);
    delete asset;
    mAssetCount = static_cast<uint32_t>(mAssetsById.size());
  }
  handle.mId = 0;
  handle.mAsset = nullptr;
  handle.mTypedAsset = nullptr;
}

Texture2D* AssetManager::LoadTexture(const std::string& name)
{
  Texture2D* texture = new Texture2D(name);
  texture->mUseCounter = 1;  // the loader's own use, never given back
  texture->mAutoUnload = false;
  LoadTextureImage(*texture, name, PathToRead(name));
  return texture;
}

Sound* AssetManager::LoadSound(const std::string& name)
{
  // Without a file the name itself is read, so the log names the sound.
  const std::string path = PathToRead(name);
  Sound* sound = AudioManager::GetInstance()->CreateSound(path.empty() ? name : path, 1.0f);
  sound->mName = name;
  sound->mUseCounter = 0;
  sound->mAutoUnload = true;
  return sound;
}

void AssetManager::ResetForTests()
{
  // Emptied first: destructors that give back their own handles find nothing.
  std::map<uint32_t, Asset*> assets;
  assets.swap(mAssetsById);
  mIdsByName.clear();
  mAssetCount = 0;
  mNextId = 1;
  for (auto& entry : assets)
    delete entry.second;
}
