#pragma once

#include <cstdint>
#include <vector>

#include "objects/Point4.h"
#include "objects/Vector4.h"
#include "platform/dxmath/DirectXMath.h"

class CPhysics;

// What the contact solver's normal pass works out once for a contact point
// and reads in each of its iterations: the arms crossed with the normal (from
// the bodies' centres, and from the positions stored in the contact) and the
// effective mass.
struct NormalPassTerms
{
  float armA = 0.0f, armB = 0.0f;
  float storedArmA = 0.0f, storedArmB = 0.0f;
  float mass = 0.0f;
};

// What the friction pass works out once for a contact point and a tangent:
// the arms from the stored positions (for the impulses) and from the bodies'
// centres (for the velocity at the point), and the effective mass along the
// tangent.
struct FrictionPassTerms
{
  Vector4 tangent, armA, armB;
  float fromA[2] = {0.0f, 0.0f}, fromB[2] = {0.0f, 0.0f};
  float mass = 0.0f;
};

// A body as the velocity passes read and change it, gathered side by side
// from the bodies of a step's contacts and handed back after the passes.
struct SolverBody
{
  Vector4 velocity;
  float angular = 0.0f;
  float inverseMass = 0.0f, inverseInertia = 0.0f;
  float friction = 0.0f, restitution = 0.0f;
  bool joint = false;
};

// A body as the position pass reads and moves it: its centre and turn, its
// shape's world matrix, what the corrections divide by.
struct PositionBody
{
  XMFLOAT4X4 world;
  Point4 position;
  float rotation = 0.0f;
  float inverseMass = 0.0f, inverseInertia = 0.0f;
  float offsetX = 0.0f, offsetY = 0.0f;  // the centre offset (a circle's frame leaves it out)
  bool joint = false;
  bool hasShape = false;
  bool circle = false;
  bool planar = false;  // world turns about z only (rows 2 and 3 those of a plain translation)
};

// The contact solver's working space: per contact point and per body, kept
// with the contact list so that a steady scene reuses it.
struct SolverSpace
{
  std::vector<NormalPassTerms> normal;      // two a contact
  std::vector<FrictionPassTerms> friction;  // two a contact
  std::vector<SolverBody> bodies;
  std::vector<PositionBody> positions;  // alongside `bodies`
  std::vector<CPhysics*> owners;        // the body each entry of `bodies` came from
  std::vector<int32_t> contactBodies;   // two a contact: A's and B's entry
  uint32_t stamp = 0;                   // marks the bodies gathered by this solve
};
