#pragma once
// The pair tests of the engine's shape table. Each receives both shapes, the
// two bodies' centres and the step's contact list, and appends what it finds.

#include "objects/Point4.h"
#include "objects/Vector4.h"

class CollisionShape;
class OBB;
struct ContactList;

using CollisionFunction = bool (*)(CollisionShape* a, Point4 posA, CollisionShape* b, Point4 posB,
                                   ContactList* contacts);

// Axis-aligned boxes: a single-point contact at the middle of the overlap.
bool CollideBoxBox(CollisionShape* a, Point4 posA, CollisionShape* b, Point4 posB, ContactList* contacts);
// Oriented box against circle, and the same with the two exchanged.
bool CollideOBBCircle(CollisionShape* a, Point4 posA, CollisionShape* b, Point4 posB, ContactList* contacts);
bool CollideCircleOBB(CollisionShape* a, Point4 posA, CollisionShape* b, Point4 posB, ContactList* contacts);
// Two circles: accepted, but nothing is done.
bool CollideCircleCircle(CollisionShape* a, Point4 posA, CollisionShape* b, Point4 posB, ContactList* contacts);
// Convex polygons (GJK): reports only.
bool CollideGenericGeneric(CollisionShape* a, Point4 posA, CollisionShape* b, Point4 posB, ContactList* contacts);
// Oriented boxes: separating axes, collision events and a clipped contact.
bool CollideOBBOBB(CollisionShape* a, Point4 posA, CollisionShape* b, Point4 posB, ContactList* contacts);

// Helpers, public for tests.
struct BoxPenetration
{
  float penetration;
  Vector4 normal;
};
BoxPenetration BoxBoxPenetration(const float aMax[2], const float aMin[2], const float bMax[2], const float bMin[2],
                                 const Point4& posA, const Point4& posB);

// A separating-axis row: one face of the reference box against the other's corners.
struct AxisCandidate
{
  Vector4 normal;
  Point4 point;
  float penetration = 0.0f;
  int32_t cornerIndex = 0;
  int32_t faceIndex = 0;
  int32_t side = 0;
  bool valid = false;
};
int PickMinimumOfFour(const float values[4], const float ties[4]);
bool TestOBBAxes(const Point4 local[4], int face, const OBB& box, AxisCandidate& row, int side);
int SelectMinimumAxis(const AxisCandidate rows[8]);
bool OBBContainsPoint(const OBB& box, const Point4& q);
// The intersection of the lines p1-p2 and q1-q2 in the XY plane; nearly
// parallel lines give no point (false).
bool IntersectLines(const Point4& p1, const Point4& p2, const Point4& q1, const Point4& q2, Point4& out);
float DistanceToPlane(const Point4& point, const Point4& planePoint, const Vector4& n);
int CountCornersBehind(const ContactList& list, const OBB& incident, const OBB& reference);
int ClassifyEdgeContact(int corner, int face, const OBB& incident, const OBB& reference, const Vector4& n);
void ClipContactPoints(ContactList& list, OBB& incident, OBB& reference);
