#pragma once

#include "platform/dxmath/DirectXMath.h"
#include "render/MatAttribNode.h"
#include "render/NodeVariable.h"

// Feeds the texture-coordinate transform: scale, then offset.
// Messages: "SetTextureOffset", "SetTextureScale" (XMFLOAT2*).
class UVTransformNode : public MatAttribNode
{
public:
  UVTransformNode();

  void Apply(Shader* shader) override;
  void HandleMessage(const std::string& message, void* data) override;
  MatAttribNode* Clone() const override;

  // Rows (sx,0,0,0), (0,sy,0,0), (0,0,1,0), (ox,oy,0,1).
  DirectX::XMFLOAT4X4 GetMatrix() const;

  DirectX::XMFLOAT2 mTextureOffset{0.0f, 0.0f};
  DirectX::XMFLOAT2 mTextureScale{1.0f, 1.0f};

private:
  NodeVariable<ID3DX11EffectMatrixVariable> mVariable;
};
