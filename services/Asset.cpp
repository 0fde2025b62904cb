/*
 * Builds assets from a name and type, and clones them by member-wise copy.
 */
#include "services/Asset.h"

Asset::Asset(const std::string& name, AssetType assetType) : mName(name), type(assetType) {}

Asset* Asset::Clone() { return new Asset(*this); }
