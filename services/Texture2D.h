#pragma once

#include <cstdint>
#include <string>

#include "services/Asset.h"

class ID3D11ShaderResourceView;

// A 2D texture loaded from an image file; kept loaded once requested.
class Texture2D : public Asset
{
public:
  Texture2D();
  explicit Texture2D(const std::string& name);
  ~Texture2D() override;

  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  ID3D11ShaderResourceView* mTextureSRV = nullptr;  // whole texture; null when it could not be made
  uint32_t mWidth = 0;                              // pixels, as the file reports them
  uint32_t mHeight = 0;

  // What the last load was tried with: the renderer's device (null before
  // there is one) and the resolved file path (empty when none was found).
  const void* mLoadDevice = nullptr;
  std::string mLoadPath;
};
