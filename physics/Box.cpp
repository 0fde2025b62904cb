/*
 * Keeps an axis-aligned box in step with its owning body. Each Update takes the body's centre and
 * the transform's scale and derives the half extents, the min and max bounds, the four corners and
 * the translation matrices. Support returns a default point whatever the direction.
 */
#include "physics/Box.h"

#include <cmath>

#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/PhysicsMath.h"

Box::Box(CPhysics* owner) : CollisionShape(IdBox) { cphysics = owner; }

void Box::Update()
{
  // A box without an owner, object or transform keeps its last values.
  if (!cphysics || !cphysics->gameObject || !cphysics->gameObject->transform)
    return;
  const Point4& p = cphysics->mPosition;
  const XMFLOAT3& s = cphysics->gameObject->transform->scale;
  // The absolute scale keeps min below max for a mirrored object: scale x -2 at x 5 gives
  // halfWidth 1, min 4, max 6.
  halfWidth = std::fabs(s.x) * 0.5f;
  halfHeight = std::fabs(s.y) * 0.5f;
  max.x = p[0] + halfWidth;
  max.y = p[1] + halfHeight;
  min.x = p[0] - halfWidth;
  min.y = p[1] - halfHeight;
  // The corners use the signed scale, so a negative scale mirrors their order.
  const float g = s.x * 0.5f, f = s.y * 0.5f;
  const float xy[4][2] = {{p[0] - g, p[1] + f}, {p[0] - g, p[1] - f}, {p[0] + g, p[1] - f}, {p[0] + g, p[1] + f}};
  for (int i = 0; i < 4; ++i)
  {
    corners[i][0] = xy[i][0];
    corners[i][1] = xy[i][1];
  }
  // A box contact's points are kept relative to the box, like every other
  // shape's: the matrices follow the centre.
  mWorldMatrix = physmath::Translation(p[0], p[1], p[2]);
  mInverseMatrix = physmath::Translation(-p[0], -p[1], -p[2]);
}

Point4 Box::Support(const Point4&) { return Point4(); }
