#include "physics/ShapeFrame.h"

#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/PhysicsMath.h"

bool GetShapeFrame(const CPhysics& body, ShapeFrame& out)
{
  if (!body.gameObject || !body.gameObject->transform)
    return false;
  CTransform* t = body.gameObject->transform;
  out.transform = t;
  // The transform's rotation order (z, then x, then y, for row vectors).
  XMMATRIX rx = XMMatrixRotationX(t->rotation.x), ry = XMMatrixRotationY(t->rotation.y),
           rz = XMMatrixRotationZ(body.mRotation);
  XMFLOAT4X4 stored;
  if (t->rotation.x == 0.0f && t->rotation.y == 0.0f)
    XMStoreFloat4x4(&stored, rz);
  else
    XMStoreFloat4x4(&stored, rz * rx * ry);
  out.rotation = physmath::ColumnForm(stored);
  out.inverseRotation = stored;  // a rotation's inverse is its transpose
  return true;
}
