#pragma once

#include <cstdint>

#include "core/IRegisterable.h"
#include "objects/Vector.h"

class GameObject;
class CPhysics;

// A collision event handed by value to every component of both objects.
struct CollisionData : public IRegisterable
{
  GameObject* collidedObj = nullptr;    // the other object
  CPhysics* selfCPhy = nullptr;         // the receiving object's body
  CPhysics* collidedObjCPhy = nullptr;  // the other body
  int32_t indexA = 0;
  int32_t indexB = 0;
  Vector normal;
  bool isA = false;
};
