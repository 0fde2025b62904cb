#pragma once

#include "platform/dxmath/DirectXMath.h"
#include "render/MatAttribNode.h"
#include "render/NodeVariable.h"

// Feeds a colour (16 bytes) to its effect variable.
// Messages: "ChangeColor" (Color*), "SetColorAlpha" (float*), "GetColorAlpha" (float* out).
class ColorNode : public MatAttribNode
{
public:
  ColorNode();

  void Apply(Shader* shader) override;
  void HandleMessage(const std::string& message, void* data) override;
  MatAttribNode* Clone() const override;

  DirectX::XMFLOAT4 color{0.5f, 0.5f, 0.5f, 1.0f};

private:
  NodeVariable<ID3DX11EffectVariable> mVariable;
};
