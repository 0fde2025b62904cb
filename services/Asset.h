#pragma once

#include <cstdint>
#include <string>

#include "objects/FileID.h"
#include "services/AssetType.h"

// Base of everything the asset manager registers. The manager's id map owns the
// asset; users hold AssetHandles, each counting as one use.
class Asset
{
public:
  Asset() = default;
  Asset(const std::string& name, AssetType assetType);
  Asset(const Asset&) = default;
  Asset& operator=(const Asset&) = default;

  // A plain Asset carrying copies of every member, id and use counter included.
  virtual Asset* Clone();
  virtual ~Asset() = default;

  std::string GetName() const { return mName; }

  uint32_t mId = 0;   // 0 = not registered
  std::string mName;  // the name it was requested by
  AssetType type = TypeUnknown;
  FileID mFileID;  // default: zero words, path "UNASSIGNED"
  uint32_t mUseCounter = 0;
  bool mAutoUnload = true;  // delete when the last use is given back
};
