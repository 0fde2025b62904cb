// The convex-polygon test (GJK) between two generic shapes. It only reports:
// no contact, no event.
#include <cstdio>

#include "physics/CPhysics.h"
#include "physics/CollisionFunctions.h"
#include "physics/GenericShape.h"
#include "physics/GjkCollision.h"
#include "physics/PhysicsMath.h"

using namespace physmath;

namespace
{
// Copies all four components, w included, so a direction keeps its w when it is handed to Support,
// which takes a point.
Point4 ToPoint(const Vector4& v) { return Point4(v[0], v[1], v[2], v[3]); }
}  // namespace

Vector4 TripleProduct(const Vector4& a, const Vector4& b, const Vector4& c)
{
  // When a equals c, as in every call here, the result is b scaled by |a|² minus a times (b·a),
  // which is b's part perpendicular to a; for AB = (1,0) and AO = (0.5,1) that is (0,1), pointing
  // from the edge toward the origin.
  const float ac = Dot3(a, c), bc = Dot3(b, c);
  return Vector4(b[0] * ac - a[0] * bc, b[1] * ac - a[1] * bc, b[2] * ac - a[2] * bc, b[3] * ac - a[3] * bc);
}

Point4 GJKSupport(GenericShape& a, GenericShape& b, const Vector4& d)
{
  const XMFLOAT4X4 worldA = a.cphysics->GetWorldMatrix(), worldB = b.cphysics->GetWorldMatrix();
  const XMFLOAT4X4 invA = a.cphysics->GetInverseWorldMatrix(), invB = b.cphysics->GetInverseWorldMatrix();
  // Each shape's vertices stay in mesh space, so d goes in through the inverse world matrix and
  // the chosen vertex comes back out through the world matrix; a is searched along d and b along
  // -d.
  const Point4 sa = MulColumn(worldA, a.Support(ToPoint(MulColumnVector(invA, d))));
  const Vector4 negD(-d[0], -d[1], -d[2], -d[3]);
  const Point4 sb = MulColumn(worldB, b.Support(ToPoint(MulColumnVector(invB, negD))));
  Point4 r(sa[0] - sb[0], sa[1] - sb[1], sa[2] - sb[2], 1.0f);
  r[3] = 1.0f;
  return r;
}

bool GJKDoSimplex(Simplex& s, Vector4& d)
{
  const Point4& A = s.points[s.count - 1];
  // Only x and y are kept, so the search runs in the plane.
  const Vector4 AO(-A[0], -A[1], 0.0f, 0.0f);
  if (s.count == 2)
  {
    const Vector4 AB = Sub(s.points[0], A);
    d = Dot3(AB, AO) > 0.0f ? TripleProduct(AB, AO, AB) : AO;
    return false;
  }
  if (s.count != 3)
    return false;
  const Vector4 AB = Sub(s.points[1], A), AC = Sub(s.points[0], A);
  const Vector4 N = Cross3(AB, AC);
  // A is the newest point: if the origin lies beyond edge AC, B (points[1]) is dropped; if it lies
  // beyond AB, C (points[0]) is dropped; otherwise the triangle holds the origin.
  if (Dot3(Cross3(N, AC), AO) > 0.0f)
  {
    if (Dot3(AC, AO) > 0.0f)
      d = TripleProduct(AC, AO, AC);
    else if (Dot3(AB, AO) > 0.0f)
      d = TripleProduct(AB, AO, AB);
    else
      d = AO;
    s.RemoveAt(1);
    return false;
  }
  if (Dot3(Cross3(AB, N), AO) > 0.0f)
  {
    d = Dot3(AB, AO) > 0.0f ? TripleProduct(AB, AO, AB) : AO;
    s.RemoveAt(0);
    return false;
  }
  d = Vector4(N[0], N[1], N[2], 0.0f);
  return true;
}

bool GJKIntersect(GenericShape& A, GenericShape& B, int maxIterations)
{
  if (!A.HasSupport() || !B.HasSupport() || !A.cphysics || !B.cphysics)
    return false;
  Simplex s;
  Vector4 d(1, 1, 0, 0);
  s.Append(GJKSupport(A, B, d));
  d = Vector4(-1, -1, 0, 0);
  s.Append(GJKSupport(A, B, d));
  // If the newest point does not pass the origin along d, the difference cannot contain the
  // origin.
  if (Dot3(s.points[s.count - 1], d) <= 0.0f)
    return false;
  for (int i = 0; i < maxIterations; ++i)
  {
    if (GJKDoSimplex(s, d))
      return true;
    // A full simplex that refuses a point ends the test as no overlap.
    if (!s.Append(GJKSupport(A, B, d)))
      return false;
    if (Dot3(s.points[s.count - 1], d) <= 0.0f)
      return false;
  }
  return false;
}

bool CollideGenericGeneric(CollisionShape* sa, Point4, CollisionShape* sb, Point4, ContactList*)
{
  if (!GJKIntersect(*static_cast<GenericShape*>(sa), *static_cast<GenericShape*>(sb), kGJKMaxIterations))
    return false;
  std::fputs("it's colliding", stdout);
  return true;
}
