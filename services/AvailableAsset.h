#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "objects/FileID.h"
#include "services/AssetType.h"
#include "services/IAssetHandle.h"

// Exact, case-sensitive; the extension includes its dot. Unknown gives TypeUnknown.
AssetType GetAssetTypeFromExtension(const std::string& extension);
bool IsAssetOfType(AssetType type, const std::string& extension);
// The folder the start-up scan walks: "Assets/".
std::filesystem::path GetAssetsRoot();

// One catalogued file under Assets: name, identity and type. Records are made
// only by the constructor, which appends them to the catalogue, and are never freed.
class AvailableAsset
{
public:
  // Takes the file's identity (FileIDException propagates, no record is made).
  explicit AvailableAsset(const std::string& path);

  // The record of the file at path (by identity); created when asked and absent.
  // Null for "UNASSIGNED" or an unreadable file (both logged).
  static AvailableAsset* Get(const std::string& path, bool create);
  static AvailableAsset* GetByFileID(const FileID& identity, bool create);
  // Every record of the type, in catalogue order.
  static std::vector<AvailableAsset*> GetAllOfType(AssetType type);
  // The whole catalogue, in creation order.
  static const std::vector<AvailableAsset*>& Catalogue();

  // Tests only: forgets (and frees) every record.
  static void ResetCatalogueForTests();

  FileID GetFileID() const { return mFileID; }
  // One use of the asset of this file, fetched by its bare name; empty for
  // prefabs, scripts and unknown types (logged).
  IAssetHandle GetHandle() const;

  std::string mName;  // file name with extension, no folders
  FileID mFileID;
  AssetType type = TypeUnknown;
};
