/*
 * Keeps a process-wide catalogue of file records, one per file identity, and maps a file's
 * extension to its asset type. Get and GetByFileID look records up by identity and create them on
 * request; the constructor is the only place a record joins the catalogue. GetHandle turns a
 * record into a counted asset use by asking the AssetManager, or the render layer's hook for
 * render types.
 */
#include "services/AvailableAsset.h"

#include "core/Log.h"
#include "services/AssetManager.h"

namespace
{
// Never destroyed: records live until the process exits.
std::vector<AvailableAsset*>& CatalogueList()
{
  // The list is created on first use, so any static code that registers assets sees it already
  // built.
  static std::vector<AvailableAsset*>* list = new std::vector<AvailableAsset*>();
  return *list;
}

// This path means no file is assigned. Both lookups refuse it before comparing identities.
const char* const kUnassignedPath = "UNASSIGNED";

struct ExtensionType
{
  const char* extension;
  AssetType type;
};

// Searched in order with exact comparison, so ".PNG" or ".Png" gives TypeUnknown.
const ExtensionType kExtensionTypes[] = {
    {".png", TypeTexture2D}, {".jpg", TypeTexture2D}, {".tga", TypeTexture2D}, {".bmp", TypeTexture2D},
    {".mp3", TypeSound},     {".ogg", TypeSound},     {".mesh", TypeMesh},     {".mat", TypeMaterial},
    {".prefab", TypePrefab}, {".fx", TypeShader},     {".as", TypeScript},
};

// The text from the last dot of the file name; empty when it has none.
std::string ExtensionOf(const std::string& fileName)
{
  // The search runs from the end, so "level.tar.png" gives ".png", and a name such as ".png" is
  // its own extension.
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

}  // namespace

AssetType GetAssetTypeFromExtension(const std::string& extension)
{
  for (const ExtensionType& entry : kExtensionTypes)
    if (extension == entry.extension)
      return entry.type;
  return TypeUnknown;
}

bool IsAssetOfType(AssetType type, const std::string& extension)
{
  return GetAssetTypeFromExtension(extension) == type;
}

std::filesystem::path GetAssetsRoot() { return std::filesystem::path("Assets/"); }

AvailableAsset::AvailableAsset(const std::string& path) : mFileID(path)
{
  // The stored name drops the folders, so two files with the same name in different folders share
  // mName, and GetHandle fetches both by that name.
  mName = std::filesystem::path(path).filename().string();
  type = GetAssetTypeFromExtension(ExtensionOf(mName));
  // Appending happens only after mFileID is built, so a failing identity leaves no half-made
  // record in the catalogue.
  CatalogueList().push_back(this);
}

AvailableAsset* AvailableAsset::Get(const std::string& path, bool create)
{
  if (path == kUnassignedPath)
  {
    Log(0, "Asset has no filename");
    return nullptr;
  }
  try
  {
    // Building the FileID is what can throw; an unreadable file becomes null here instead of
    // escaping to the caller.
    return GetByFileID(FileID(path), create);
  }
  catch (const FileIDException&)
  {
    Log(3, path + " could not be read");
    return nullptr;
  }
}

AvailableAsset* AvailableAsset::GetByFileID(const FileID& identity, bool create)
{
  if (identity.path == kUnassignedPath)
  {
    Log(0, "Asset has no filename");
    return nullptr;
  }
  // Identity only: one file reached under two paths has one record.
  for (AvailableAsset* record : CatalogueList())
    if (record->mFileID == identity)
      return record;
  // The lookup is a linear scan. A new record appends itself in its constructor, so the next
  // lookup finds it.
  return create ? new AvailableAsset(identity.path) : nullptr;
}

std::vector<AvailableAsset*> AvailableAsset::GetAllOfType(AssetType assetType)
{
  std::vector<AvailableAsset*> result;
  for (AvailableAsset* record : CatalogueList())
    if (record->type == assetType)
      result.push_back(record);
  return result;
}

const std::vector<AvailableAsset*>& AvailableAsset::Catalogue() { return CatalogueList(); }

void AvailableAsset::ResetCatalogueForTests()
{
  // Any pointer obtained from Get, GetAllOfType or Catalogue no longer refers to a record after
  // this.
  for (AvailableAsset* record : CatalogueList())
    delete record;
  CatalogueList().clear();
}

IAssetHandle AvailableAsset::GetHandle() const
{
  AssetManager* manager = AssetManager::GetInstance();
  // The typed handle is copied into the result and then given back: one use remains.
  switch (type)
  {
    case TypeTexture2D:
      return manager->GetTexture(mName);
    case TypeSound:
      return manager->GetSound(mName);
    case TypeMesh:
    case TypeMaterial:
    case TypeShader:
      // The render layer's own asset types.
      if (const auto getByType = AssetManager::GetRenderAssetHooks().getByType)
        return getByType(type, mName);
      [[fallthrough]];
    default:
      Log(3, mName + " could not find type to get/load");
      return IAssetHandle();
  }
}
