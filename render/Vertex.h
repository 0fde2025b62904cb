#pragma once

#include "objects/Color.h"
#include "platform/dxmath/DirectXMath.h"

// The engine's one vertex format: every mesh and the input layout use it.
// Offsets: position 0, colour 12, texture coordinates 28, normal 36.
struct Vertex
{
  DirectX::XMFLOAT3 mPosition;
  Color mColor;
  DirectX::XMFLOAT2 mTextureCoords;
  DirectX::XMFLOAT3 mNormal;
};

static_assert(sizeof(Vertex) == 48, "the input layout and buffer strides assume 48-byte vertices");
