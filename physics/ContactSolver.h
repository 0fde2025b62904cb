#pragma once
// Turns a step's contacts into impulses and position corrections: a friction
// pass, a normal pass with accumulated non-negative impulses and a position
// pass. Iteration counts are fixed (3, 5, 5).

#include "objects/Point4.h"
#include "objects/Vector4.h"

struct Contact;
struct ContactList;

void ResolveContacts(ContactList& list);

// The passes' single steps, for tests. k is the contact point, 1 or 2.
void SolveFriction(Contact& c, int k);
// A single-point contact's friction: point 1 along both tangents.
void SolveSinglePointFriction(Contact& c);
Vector4 ContactRelativeVelocity(const Contact& c, int k);
void SolveNormalImpulse(Contact& c, int k);
float ComputeNormalImpulse(const Contact& c, int k);
// One position correction of point k. It moves the bodies' centres and
// shapes; ResolveContacts places their transforms at the end of the pass.
void SolvePositionCorrection(Contact& c, int k);
float ComputePositionImpulse(const Contact& c, int k);
// Rebuilds both bodies' shape world matrices from their centres and rotations.
void UpdateWorldPoints(Contact& c);
