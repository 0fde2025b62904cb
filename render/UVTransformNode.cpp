/*
 * Builds a scale-then-offset matrix from two fields that messages set, and writes it to the
 * shader's matrix variable on each Apply.
 */
#include "render/UVTransformNode.h"

#include "render/Shader.h"

UVTransformNode::UVTransformNode() { mNodeType = NodeUVTransform; }

XMFLOAT4X4 UVTransformNode::GetMatrix() const
{
  // A row vector (u, v, 0, 1) times this matrix gives (u*sx+ox, v*sy+oy). For example, scale (2,
  // 2) and offset (0.5, 0) map (0.25, 0.5) to (1.0, 1.0).
  return XMFLOAT4X4(mTextureScale.x, 0.0f, 0.0f, 0.0f, 0.0f, mTextureScale.y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                    mTextureOffset.x, mTextureOffset.y, 0.0f, 1.0f);
}

void UVTransformNode::Apply(Shader* shader)
{
  if (!shader)
    return;
  const XMFLOAT4X4 m = GetMatrix();
  Shader::WriteMatrix(mVariable.Get(*shader, mAttribName), &m.m[0][0]);
}

void UVTransformNode::HandleMessage(const std::string& message, void* data)
{
  if (!data)
    return;
  if (message == "SetTextureOffset")
    mTextureOffset = *static_cast<const XMFLOAT2*>(data);
  else if (message == "SetTextureScale")
    mTextureScale = *static_cast<const XMFLOAT2*>(data);
}

MatAttribNode* UVTransformNode::Clone() const { return new UVTransformNode(*this); }
