#pragma once
// What the render layer hands the asset manager at start-up (the hooks of
// AssetManager::RenderAssetHooks).

#include <string>
#include <vector>

#include "services/AssetType.h"
#include "services/IAssetHandle.h"

class Asset;

// The six built-in meshes and the default material "Diffuse.mat", in the
// order they are registered.
std::vector<Asset*> MakeBuiltInRenderAssets();
// A handle of the named mesh, material or shader (the empty handle for any
// other type).
IAssetHandle GetRenderAssetByType(AssetType type, const std::string& name);
