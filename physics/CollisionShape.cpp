/*
 * Builds the shape base with all three matrices zeroed and the given kind as id.
 */
#include "physics/CollisionShape.h"

#include "physics/PhysicsMath.h"

CollisionShape::CollisionShape(ShapeType type)
    : mWorldMatrix(physmath::Zero()), mInverseMatrix(physmath::Zero()), mRotationMatrix(physmath::Zero()), id(type)
{}
