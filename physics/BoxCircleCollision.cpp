// The axis-aligned box test and the oriented-box-against-circle test.
#include <algorithm>
#include <cmath>

#include "physics/Box.h"
#include "physics/CPhysics.h"
#include "physics/Circle.h"
#include "physics/CollisionFunctions.h"
#include "physics/ContactList.h"
#include "physics/OBB.h"
#include "physics/PhysicsMath.h"
#include "render/Renderer.h"

using namespace physmath;

BoxPenetration BoxBoxPenetration(const float aMax[2], const float aMin[2], const float bMax[2], const float bMin[2],
                                 const Point4& posA, const Point4& posB)
{
  const float overlapX = std::min(aMax[0] - bMin[0], bMax[0] - aMin[0]);
  const float overlapY = std::min(aMax[1] - bMin[1], bMax[1] - aMin[1]);
  const Vector4 d = Sub(posB, posA);
  if (overlapX < overlapY || overlapY == 0.0f)
    return {overlapX, d[0] >= 0.0f ? Vector4(-1, 0, 0, 0) : Vector4(1, 0, 0, 0)};
  return {overlapY, d[1] > 0.0f ? Vector4(0, -1, 0, 0) : Vector4(0, 1, 0, 0)};
}

bool CollideBoxBox(CollisionShape* sa, Point4 posA, CollisionShape* sb, Point4 posB, ContactList* list)
{
  const Box& A = *static_cast<Box*>(sa);
  const Box& B = *static_cast<Box*>(sb);
  if (!(A.max.x >= B.min.x && B.max.x >= A.min.x && A.max.y >= B.min.y && B.max.y >= A.min.y))
    return false;
  const float aMax[2] = {A.max.x, A.max.y}, aMin[2] = {A.min.x, A.min.y};
  const float bMax[2] = {B.max.x, B.max.y}, bMin[2] = {B.min.x, B.min.y};
  const BoxPenetration pen = BoxBoxPenetration(aMax, aMin, bMax, bMin, posA, posB);
  Contact* c = list->Append();
  if (!c)
    return true;
  c->penetration = pen.penetration;
  c->normal = pen.normal;
  c->bodyA = A.cphysics;
  c->bodyB = B.cphysics;
  c->positionA = posA;
  c->positionB = posB;
  c->clipCase = 0;
  // The box test gives a depth and a normal only: the contact is one point
  // at the middle of the overlap rectangle.
  const float x0 = std::max(A.min.x, B.min.x), x1 = std::min(A.max.x, B.max.x);
  const float y0 = std::max(A.min.y, B.min.y), y1 = std::min(A.max.y, B.max.y);
  c->point1 = c->point2 = Point4((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f, 1.0f);
  c->localPointA1 = c->localPointA2 = MulColumn(A.mInverseMatrix, c->point1);
  c->localPointB1 = c->localPointB2 = MulColumn(B.mInverseMatrix, c->point1);
  c->singlePoint = true;
  list->Commit();
  return true;
}

namespace
{
// Where the circle crosses the edge P..P + D (parameter t in [0, 1]), with
// three-component arithmetic; false when it does not.
bool CrossesEdge(const Point4& P, const Vector4& D, const Point4& centre, float r, float& t)
{
  const Vector4 f = Sub(P, centre);
  const float a = Dot3(D, D);
  const float b = 2.0f * Dot3(f, D);
  const float cc = Dot3(f, f) - r * r;
  const float disc = b * b - 4.0f * a * cc;
  if (disc < 0.0f || a == 0.0f)
    return false;
  const float root = std::sqrt(disc);
  const float t1 = (-b - root) / (2.0f * a);
  const float t2 = (-b + root) / (2.0f * a);
  if (t1 >= 0.0f && t1 <= 1.0f)
    t = t1;
  else if (t2 >= 0.0f && t2 <= 1.0f)
    t = t2;
  else
    return false;
  return true;
}
}  // namespace

bool CollideOBBCircle(CollisionShape* so, Point4 pO, CollisionShape* sc, Point4 pC, ContactList* list)
{
  const OBB& O = *static_cast<OBB*>(so);
  const Circle& C = *static_cast<Circle*>(sc);
  const float r = C.mRadius;
  const float reach = std::sqrt(O.halfWidth * O.halfWidth + O.halfHeight * O.halfHeight) + r;
  if (Length4(Sub(pO, pC)) > reach)
    return false;
  // Of the edges the circle crosses, the one it sinks into least: near a
  // corner the circle also crosses the side it merely overhangs, and pushing
  // it out through that side would throw it off the face it rests on. Equal
  // depths keep the earlier edge.
  int edge = -1;
  float depth = 0.0f;
  Vector4 normal;
  for (int i = 0; i < 4; ++i)
  {
    const Point4& P = O.corners[i];
    const Vector4 D = Sub(O.corners[(i + 1) % 4], P);
    float t;
    if (!CrossesEdge(P, D, pC, r, t))
      continue;
    const float len = Length4(D);
    const Vector4 n = len == 0.0f ? Vector4() : Vector4(D[1] / len, -D[0] / len, D[2] / len, D[3] / len);
    // The circle's depth past the edge's line, along its outward normal.
    const float d = r - Dot3(Sub(pC, P), n);
    if (edge < 0 || d < depth)
    {
      edge = i;
      depth = d;
      normal = n;
    }
  }
  if (edge < 0)
    return false;
  Contact* c = list->Append();
  if (!c)
    return true;
  // Pair 1: the circle's deepest point and its foot on the edge's line, the
  // depth apart along the normal, so the position pass pushes the circle out.
  const Point4 onCircle = AddScaled(pC, normal, -r);
  const Point4 onEdge = AddScaled(onCircle, normal, depth);
  c->bodyA = C.cphysics;
  c->bodyB = O.cphysics;
  c->positionA = pC;
  c->positionB = pO;
  c->point1 = c->point2 = onCircle;
  c->localPointA1 = c->localPointA2 = MulColumn(C.mInverseMatrix, onCircle);
  c->localPointB1 = c->localPointB2 = MulColumn(O.mInverseMatrix, onEdge);
  c->normal = normal;
  c->incidentIndex = -1;
  c->referenceIndex = edge;
  c->penetration = depth;
  c->singlePoint = true;
  list->Commit();
  Renderer* renderer = Renderer::getInstance();
  if (renderer->mDebugDraw)
  {
    const Point4 tip = AddScaled(onCircle, normal, 1.0f);
    renderer->PushDebugLine(
        {XMFLOAT3(onCircle[0], onCircle[1], onCircle[2]), XMFLOAT3(tip[0], tip[1], tip[2]), Color(1, 0, 0, 1)});
  }
  return true;
}

bool CollideCircleOBB(CollisionShape* sc, Point4 pC, CollisionShape* so, Point4 pO, ContactList* list)
{
  return CollideOBBCircle(so, pO, sc, pC, list);
}

bool CollideCircleCircle(CollisionShape*, Point4, CollisionShape*, Point4, ContactList*) { return true; }
