#pragma once

#include "platform/dxmath/DirectXMath.h"

class CPhysics;
class CTransform;

// Where a body stands at this moment, in the column form the shapes keep.
// The transform's own matrices are rebuilt only when the level draws, so
// during a step they still show the previous frame; the shapes take the
// body's current centre and rotation instead.
struct ShapeFrame
{
  XMFLOAT4X4 rotation;  // the transform's x and y angles with the body's z angle
  XMFLOAT4X4 inverseRotation;
  CTransform* transform = nullptr;
};

// False when the body has no object or transform.
bool GetShapeFrame(const CPhysics& body, ShapeFrame& out);
