#pragma once

#include "objects/GUIViewModel.h"

// The converters of the three asset handle types ("AssetHandleMesh",
// "AssetHandleSound", "AssetHandleTexture2D"): a handle is written as its
// asset id and read back through the asset manager (one more use).
GUIViewModel* NewMeshHandleModel();
GUIViewModel* NewSoundHandleModel();
GUIViewModel* NewTexture2DHandleModel();
