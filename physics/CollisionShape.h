#pragma once

#include <cstdint>

#include "core/IRegisterable.h"
#include "objects/Point4.h"
#include "platform/dxmath/DirectXMath.h"

class CPhysics;

namespace boost
{
namespace serialization
{
class access;
}
}  // namespace boost

// The kind of a collision shape; also the row and column of the engine's table
// of pair tests. The misspelt last name is the one scripts know.
enum ShapeType : int32_t
{
  IdNone = 0,
  IdOBB = 1,
  IdCircle = 2,
  IdBox = 3,
  IdGeneric = 4,
  NumberOfShpaes = 5,
};

// Base of the four shape kinds. Matrices are kept in column form (a point p
// is transformed as M x p), the transposed copy of the transform's matrices.
class CollisionShape : public IRegisterable
{
public:
  explicit CollisionShape(ShapeType type);
  ~CollisionShape() override = default;

  // Refreshes the geometry from the owning body and its transform.
  virtual void Update() = 0;
  // The point of the shape farthest along `direction` (local space).
  virtual Point4 Support(const Point4& direction) = 0;

  XMFLOAT4X4 mWorldMatrix;     // local to world
  XMFLOAT4X4 mInverseMatrix;   // world to local
  XMFLOAT4X4 mRotationMatrix;  // the owner's rotation (kept by OBB)
  int32_t id = IdNone;
  CPhysics* cphysics = nullptr;  // the owning body, not owned
  bool IsActivate = true;
  bool mUpdated = false;  // synchronised by the body during this frame's step
  Point4 center;

private:
  friend class boost::serialization::access;
};
