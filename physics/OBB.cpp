/*
 * Keeps an oriented box in step with its body: its world matrix, inverse, half extents, axes and
 * four world corners are rebuilt from the body's position and shape frame.
 */
#include "physics/OBB.h"

#include <cmath>

#include "objects/CTransform.h"
#include "physics/CPhysics.h"
#include "physics/PhysicsMath.h"
#include "physics/ShapeFrame.h"

using namespace physmath;

OBB::OBB(CPhysics* owner) : CollisionShape(IdOBB), corners(new Point4[4]) { cphysics = owner; }

OBB::~OBB() { delete[] corners; }

void OBB::Update()
{
  ShapeFrame frame;
  // Without a frame the box keeps last step's values.
  if (!cphysics || !GetShapeFrame(*cphysics, frame))
    return;
  const CPhysics& body = *cphysics;
  const Point4& p = body.mPosition;
  mRotationMatrix = frame.rotation;
  mWorldMatrix = MatMul(Translation(p[0], p[1], p[2]), mRotationMatrix);
  mInverseMatrix = MatMul(frame.inverseRotation, Translation(-p[0], -p[1], -p[2]));
  // Transform scale times body scale, halved: scale.x 4 and mWidthScale 0.5 give halfWidth 1.
  halfWidth = std::fabs(frame.transform->scale.x) * 0.5f * body.mWidthScale;
  halfHeight = std::fabs(frame.transform->scale.y) * 0.5f * body.mHeightScale;
  center = p;
  axisX = Normalize4(MulColumnVector(mRotationMatrix, Vector4(1, 0, 0, 0)));
  axisY = Normalize4(MulColumnVector(mRotationMatrix, Vector4(0, 1, 0, 0)));
  const Vector4 w = Scale(axisX, halfWidth), h = Scale(axisY, halfHeight);
  for (int i = 0; i < 4; ++i)
  {
    // Unrotated at the origin with halves 1 and 0.5, the corners are (-1,0.5), (-1,-0.5), (1,-0.5)
    // and (1,0.5).
    corners[0][i] = center[i] - w[i] + h[i];
    corners[1][i] = center[i] - w[i] - h[i];
    corners[2][i] = center[i] + w[i] - h[i];
    corners[3][i] = center[i] + w[i] + h[i];
  }
}

Point4 OBB::Support(const Point4&) { return Point4(); }
