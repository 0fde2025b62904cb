#pragma once

#include <string>

#include "platform/dxmath/DirectXMath.h"
#include "render/Material.h"
#include "services/AssetHandle.h"
#include "services/Texture2D.h"

struct matAtt
{
  DirectX::XMFLOAT4 Ambient{1.0f, 1.0f, 1.0f, 1.0f};
  DirectX::XMFLOAT4 Diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  DirectX::XMFLOAT4 Specular{0.0f, 0.0f, 0.0f, 0.0f};
};

// The asset manager's default material "Diffuse.mat". Its own members take no
// part in drawing; the nodes it inherits do.
class DiffuseMat : public Material
{
public:
  DiffuseMat();
  explicit DiffuseMat(const std::string& name);
  ~DiffuseMat() override;

  Texture2D* GetTexture() override;
  void SetTextureById(unsigned id) override;
  void SetTexture(const std::string& fileName) override;

  matAtt mMatAtt;
  AssetHandle<Texture2D> mTexture;
  DirectX::XMFLOAT2 mTextureOffset{0.0f, 0.0f};
  DirectX::XMFLOAT2 mTextureScale{1.0f, 1.0f};
};
