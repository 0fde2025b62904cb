/*
 * Keeps a circle in step with its owning body: Update reads the transform through GetShapeFrame
 * and sets the radius and a translation-only frame, while Support returns a default point.
 */
#include "physics/Circle.h"

#include <cmath>

#include "objects/CTransform.h"
#include "physics/CPhysics.h"
#include "physics/PhysicsMath.h"
#include "physics/ShapeFrame.h"

using namespace physmath;

Circle::Circle(CPhysics* owner) : CollisionShape(IdCircle), mRadius(0.0f) { cphysics = owner; }

void Circle::Update()
{
  ShapeFrame frame;
  if (!cphysics || !GetShapeFrame(*cphysics, frame))
    return;
  const CPhysics& body = *cphysics;
  // Half the absolute x scale, so a scale x of -3 gives radius 1.5.
  mRadius = std::fabs(frame.transform->scale.x) * 0.5f;
  // At the object's own position: no centre offset, no rotation.
  const float x = body.mPosition[0] - body.mOffsetCenterX, y = body.mPosition[1] - body.mOffsetCenterY,
              z = body.mPosition[2];
  mWorldMatrix = Translation(x, y, z);
  mInverseMatrix = Translation(-x, -y, -z);
}

Point4 Circle::Support(const Point4&) { return Point4(); }
