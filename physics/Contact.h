#pragma once

#include <cstdint>

#include "objects/Point4.h"
#include "objects/Vector4.h"

class CPhysics;

// One contact of a physics step: made by a pair test, consumed by the solver.
// The normal points from bodyB toward bodyA.
struct Contact
{
  CPhysics* bodyA = nullptr;
  CPhysics* bodyB = nullptr;
  float penetration = 0.0f;
  Vector4 normal;
  Point4 positionA;
  Point4 positionB;
  int32_t incidentIndex = 0;
  int32_t referenceIndex = 0;
  float normalImpulse1 = 0.0f;
  float normalImpulse2 = 0.0f;
  Point4 point1;
  Point4 point2;
  Point4 localPointA1;
  Point4 localPointB1;
  Point4 localPointA2;
  Point4 localPointB2;
  Vector4 correctionA;
  Vector4 correctionB;
  int32_t edgeClipCase = 0;
  int32_t clipCase = 0;
  bool singlePoint = false;
};
