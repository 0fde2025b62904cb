#pragma once

#include <cstdint>

// Kind of an asset or catalogued file; a 32-bit integer in every asset and record.
enum AssetType : int32_t
{
  TypeMesh = 0,
  TypeTexture2D = 1,
  TypeMaterial = 2,
  TypeSound = 3,
  TypePrefab = 4,
  TypeShader = 5,
  TypeScript = 6,
  TypeUnknown = 255,
};
