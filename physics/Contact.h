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

// The contacts of one step: a fixed store, filled at index count.
struct ContactList
{
  static constexpr int32_t kCapacity = 200;

  // The record at index count, reset to a fresh Contact, or null when the
  // store is full (the contact is dropped; the engine logs it once a step).
  Contact* Append();
  // Counts the record Append handed out.
  void Commit() { ++count; }

  int32_t count = 0;
  Contact contacts[kCapacity];
  // Contacts dropped this step because the store was full.
  int32_t dropped = 0;
};
