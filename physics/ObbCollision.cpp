// The oriented-box test: separating axes on both boxes' faces, collision
// events to both objects, and a contact clipped against the reference face.
#include <cmath>

#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/CollisionData.h"
#include "physics/CollisionFunctions.h"
#include "physics/ContactList.h"
#include "physics/OBB.h"
#include "physics/PhysicsMath.h"

using namespace physmath;

namespace
{
constexpr float kMaxFloat = 3.4028235e38f;
// Corners this close to a face, or to the deepest corner, count as on it.
constexpr float kTolerance = 0.01f;
// Overlaps deeper than this raise events but get no contact.
constexpr float kMaxPenetration = 1.0f;
// Lines whose directions' sine is below this are taken as parallel.
constexpr float kParallelSine = 1e-4f;

const Vector4 kFaceNormals[4] = {Vector4(-1, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0)};

// The outward (unnormalised) normal of the edge start..end: (D.y, -D.x, 0).
Vector4 OutwardOfEdge(const Point4& start, const Point4& end)
{
  const Vector4 D = Sub(end, start);
  return Vector4(D[1], -D[0], 0.0f, D[3]);
}

bool IsOutsideEdgePlane(const Point4& q, const Point4& start, const Point4& end)
{
  return Dot3(Sub(q, start), OutwardOfEdge(start, end)) > kTolerance;
}

void SendEvents(const OBB& A, const OBB& B, const AxisCandidate& row)
{
  CPhysics* a = A.cphysics;
  CPhysics* b = B.cphysics;
  CollisionData data;
  data.indexA = row.cornerIndex;
  data.indexB = row.faceIndex;
  data.normal = Vector(row.normal[0], row.normal[1], row.normal[2], row.normal[3]);
  if (a && a->gameObject)
  {
    data.collidedObj = b ? b->gameObject : nullptr;
    data.selfCPhy = a;
    data.collidedObjCPhy = b;
    data.isA = row.side == 1;
    a->gameObject->BroadcastCollision(data);
  }
  if (b && b->gameObject)
  {
    data.collidedObj = a ? a->gameObject : nullptr;
    data.selfCPhy = b;
    data.collidedObjCPhy = a;
    data.isA = row.side != 1;
    b->gameObject->BroadcastCollision(data);
  }
}
}  // namespace

namespace
{
inline int PickMinimum(const float v[4], const float t[4])
{
  float best = kMaxFloat;
  int index = -1;
  for (int k = 0; k < 4; ++k)
  {
    if (v[k] < best)
    {
      index = k;
      best = v[k];
    }
    else if (std::fabs(v[k] - best) < kTolerance && index != -1 && t[index] > t[k])
    {
      index = k;
      best = v[k];
    }
  }
  return index;
}
}  // namespace

int PickMinimumOfFour(const float v[4], const float t[4]) { return PickMinimum(v, t); }

namespace
{
// The other box's four corners in a reference box's space, with what every
// face's row reads of them: |x|, |y| and whether the corner lies within the
// box's extent.
struct LocalCorners
{
  float x[4], y[4], absX[4], absY[4];
  bool within[4];

  LocalCorners(const Point4 local[4], const OBB& box)
  {
    for (int k = 0; k < 4; ++k)
    {
      x[k] = local[k][0];
      y[k] = local[k][1];
      absX[k] = std::fabs(x[k]);
      absY[k] = std::fabs(y[k]);
      within[k] = !(absX[k] > box.halfWidth || absY[k] > box.halfHeight);
    }
  }
};

// TestOBBAxes without the row's world normal and point, which the test only
// needs for the row it chooses. A corner's projection on a face's
// axis-aligned normal is its coordinate, signed.
bool MeasureOBBAxis(const LocalCorners& p, int face, const OBB& box, AxisCandidate& row, int side)
{
  const bool vertical = face == 1 || face == 3;  // measured against the half height
  const float e = vertical ? box.halfHeight : box.halfWidth;
  const float* coordinate = vertical ? p.y : p.x;
  const bool negative = face < 2;
  float s[4];
  for (int k = 0; k < 4; ++k)
    s[k] = negative ? -coordinate[k] : coordinate[k];
  const int k = PickMinimum(s, vertical ? p.absX : p.absY);
  if (k == -1 || s[k] > e)
    return false;
  row.penetration = e - s[k];
  row.cornerIndex = k;
  row.faceIndex = face;
  row.side = side;
  row.valid = p.within[k];
  return true;
}

// The rows of one reference box's four faces; false at the first face that
// separates the boxes.
bool MeasureOBBFaces(const Point4 local[4], const OBB& box, AxisCandidate rows[4], int side)
{
  const LocalCorners corners(local, box);
  for (int face = 0; face < 4; ++face)
    if (!MeasureOBBAxis(corners, face, box, rows[face], side))
      return false;
  return true;
}

void CompleteOBBAxis(const Point4 local[4], const OBB& box, AxisCandidate& row)
{
  row.normal = MulColumnVector(box.mRotationMatrix, kFaceNormals[row.faceIndex]);
  row.point = MulColumn(box.mWorldMatrix, local[row.cornerIndex]);
}
}  // namespace

bool TestOBBAxes(const Point4 local[4], int face, const OBB& box, AxisCandidate& row, int side)
{
  if (!MeasureOBBAxis(LocalCorners(local, box), face, box, row, side))
    return false;
  CompleteOBBAxis(local, box, row);
  return true;
}

int SelectMinimumAxis(const AxisCandidate rows[8])
{
  float best = kMaxFloat;
  int chosen = -1;
  for (int i = 0; i < 8; ++i)
    if (rows[i].valid && rows[i].penetration < best)
    {
      best = rows[i].penetration;
      chosen = i;
    }
  return chosen;
}

bool OBBContainsPoint(const OBB& box, const Point4& q)
{
  for (int i = 0; i < 4; ++i)
    if (IsOutsideEdgePlane(q, box.corners[i], box.corners[(i + 1) % 4]))
      return false;
  return true;
}

bool IntersectLines(const Point4& p1, const Point4& p2, const Point4& q1, const Point4& q2, Point4& out)
{
  const float d1x = p2[0] - p1[0], d1y = p2[1] - p1[1];
  const float d2x = q2[0] - q1[0], d2y = q2[1] - q1[1];
  const float det = d1x * d2y - d1y * d2x;
  const float scale = std::sqrt(d1x * d1x + d1y * d1y) * std::sqrt(d2x * d2x + d2y * d2y);
  if (!(std::fabs(det) > kParallelSine * scale))
    return false;
  const float t = ((q1[0] - p1[0]) * d2y - (q1[1] - p1[1]) * d2x) / det;
  out = Point4(p1[0] + d1x * t, p1[1] + d1y * t, 0.0f, 1.0f);
  return true;
}

float DistanceToPlane(const Point4& point, const Point4& planePoint, const Vector4& n)
{
  return Dot3(n, Sub(point, planePoint));
}

int CountCornersBehind(const ContactList& list, const OBB& incident, const OBB& reference)
{
  if (!list.HasRecord(list.count))
    return 0;
  const Contact& c = list.At(list.count);
  const Point4& r0 = reference.corners[c.referenceIndex];
  int behind = 0;
  for (int k = 0; k < 4; ++k)
    if (DistanceToPlane(incident.corners[k], r0, c.normal) <= kTolerance)
      ++behind;
  return behind;
}

namespace
{
// The neighbour of corner c that also lies behind the reference face (the
// next one when neither does).
int BehindNeighbour(int c, const OBB& I, const Point4& r0, const Vector4& n)
{
  const int next = (c + 1) % 4, prev = (c + 3) % 4;
  if (DistanceToPlane(I.corners[next], r0, n) < kTolerance)
    return next;
  if (DistanceToPlane(I.corners[prev], r0, n) < kTolerance)
    return prev;
  return next;
}
}  // namespace

int ClassifyEdgeContact(int corner, int face, const OBB& I, const OBB& R, const Vector4& n)
{
  const Point4& r0 = R.corners[face];
  const Point4& r1 = R.corners[(face + 1) % 4];
  const Point4& r2 = R.corners[(face + 2) % 4];
  const Point4& rp = R.corners[(face + 3) % 4];
  const Point4& v = I.corners[corner];
  const Point4& w = I.corners[BehindNeighbour(corner, I, r0, n)];
  for (const Point4* p : {&v, &w})
    if (IsOutsideEdgePlane(*p, rp, r0) || IsOutsideEdgePlane(*p, r1, r2))
      return 2;
  return 1;
}

namespace
{
// Fills the points of one contact; a pair of lines too close to parallel
// spoils the clipping and the contact falls back to its corner alone.
struct Clipper
{
  Contact& c;
  const OBB& I;
  const OBB& R;
  bool failed = false;

  // Where I's edge p1-p2 crosses R's line q1-q2. The crossing must lie on
  // that edge (within the tolerance): lines a little off parallel cross far
  // away, and a point there is no contact point at all.
  Point4 Cross(const Point4& p1, const Point4& p2, const Point4& q1, const Point4& q2)
  {
    Point4 out = p1;
    if (!IntersectLines(p1, p2, q1, q2, out) || !OnSegment(out, p1, p2))
      failed = true;
    return out;
  }
  static bool OnSegment(const Point4& x, const Point4& p1, const Point4& p2)
  {
    const float dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    const float along = ((x[0] - p1[0]) * dx + (x[1] - p1[1]) * dy) / length;
    return along >= -kTolerance && along <= length + kTolerance;
  }
  // Pair k: a point on I and a point on R, each in its box's local space.
  void Pair(int k, const Point4& onI, const Point4& onR)
  {
    (k == 1 ? c.localPointA1 : c.localPointA2) = MulColumn(I.mInverseMatrix, onI);
    (k == 1 ? c.localPointB1 : c.localPointB2) = MulColumn(R.mInverseMatrix, onR);
  }
  // One point: the penetrating corner against the face it passed.
  void SingleCorner(const Point4& v)
  {
    c.point1 = c.point2 = v;
    const Point4 onFace = AddScaled(v, c.normal, c.penetration);
    Pair(1, v, onFace);
    Pair(2, v, onFace);
    c.singlePoint = true;
  }
};
}  // namespace

void ClipContactPoints(ContactList& list, OBB& I, OBB& R)
{
  if (!list.HasRecord(list.count))
    return;
  Contact& c = list.At(list.count);
  const int ci = c.incidentIndex, f = c.referenceIndex;
  const Point4 V = I.corners[ci], Vn = I.corners[(ci + 1) % 4], Vp = I.corners[(ci + 3) % 4];
  const Point4 R0 = R.corners[f], R1 = R.corners[(f + 1) % 4], R2 = R.corners[(f + 2) % 4], Rp = R.corners[(f + 3) % 4];
  const Vector4& n = c.normal;
  Clipper clip{c, I, R};
  const int behind = CountCornersBehind(list, I, R);

  if (behind == 1)
  {
    c.clipCase = 1;
    if (OBBContainsPoint(I, R0))
    {
      c.point1 = clip.Cross(V, Vn, R0, Rp);
      c.point2 = clip.Cross(V, Vp, R0, R1);
      clip.Pair(1, V, c.point2);
      clip.Pair(2, c.point1, R0);
    }
    else if (OBBContainsPoint(I, R1))
    {
      c.point1 = clip.Cross(V, Vn, R0, R1);
      c.point2 = clip.Cross(V, Vp, R1, R2);
      clip.Pair(1, V, c.point1);
      clip.Pair(2, c.point2, R1);
    }
    else
    {
      c.point1 = clip.Cross(V, Vn, R0, R1);
      c.point2 = clip.Cross(V, Vp, R0, R1);
      clip.Pair(1, V, AddScaled(V, n, c.penetration));
      const Vector4 span = Sub(c.point1, c.point2);
      const float e1 = std::fabs(Dot4(Sub(c.point1, V), span));
      const float e2 = std::fabs(Dot4(Sub(c.point2, V), span));
      const Point4 X = e2 < e1 ? c.point1 : c.point2;
      clip.Pair(2, X, X);
    }
  }
  else if (behind == 2)
  {
    c.edgeClipCase = ClassifyEdgeContact(ci, f, I, R, n);
    if (c.edgeClipCase == 1)
    {
      const int wi = BehindNeighbour(ci, I, R0, n);
      const Point4 W = I.corners[wi], Wo = I.corners[(ci + 2) % 4];
      const Point4 Vq = wi == (ci + 1) % 4 ? Vp : Vn;
      c.point1 = clip.Cross(V, Vq, R0, R1);
      c.point2 = clip.Cross(W, Wo, R0, R1);
      clip.Pair(1, V, c.point1);
      clip.Pair(2, W, c.point2);
    }
    else
    {
      c.clipCase = 2;
      auto isBehind = [&](const Point4& p) { return DistanceToPlane(p, R0, n) < kTolerance; };
      const bool r0In = OBBContainsPoint(I, R0), r1In = OBBContainsPoint(I, R1);
      const bool vpBehind = isBehind(Vp), vnBehind = isBehind(Vn);
      if (r0In && r1In && vpBehind)
      {
        c.point1 = clip.Cross(V, Vp, R0, Rp);
        c.point2 = V;
        clip.Pair(1, c.point1, R1);
        clip.Pair(2, V, R0);
      }
      else if (!r0In && !vnBehind && (r1In || vpBehind))
      {
        c.point1 = clip.Cross(V, Vn, R0, R1);
        c.point2 = clip.Cross(V, Vp, R1, R2);
        clip.Pair(1, V, c.point1);
        clip.Pair(2, c.point2, R1);
      }
      else if (!r0In && !vnBehind)
      {
        clip.failed = true;  // no points for this case: the corner alone
      }
      else
      {
        c.point1 = clip.Cross(V, Vn, R0, Rp);
        c.point2 = clip.Cross(V, Vp, R0, R1);
        clip.Pair(1, V, c.point2);
        clip.Pair(2, c.point1, R0);
      }
    }
  }
  else
  {
    clip.failed = true;  // 0, 3 or 4 corners behind: the corner alone
  }
  if (clip.failed)
    clip.SingleCorner(V);
}

bool CollideOBBOBB(CollisionShape* sa, Point4 posA, CollisionShape* sb, Point4 posB, ContactList* list)
{
  OBB& A = *static_cast<OBB*>(sa);
  OBB& B = *static_cast<OBB*>(sb);
  AxisCandidate rows[8];
  Point4 aInB[4], bInA[4];
  const bool planarA = IsPlanar(A.mInverseMatrix), planarB = IsPlanar(B.mInverseMatrix);
  for (int k = 0; k < 4; ++k)
    aInB[k] = MulPoint(B.mInverseMatrix, planarB, A.corners[k]);
  if (!MeasureOBBFaces(aInB, B, rows, 1))
    return false;
  for (int k = 0; k < 4; ++k)
    bInA[k] = MulPoint(A.mInverseMatrix, planarA, B.corners[k]);
  if (!MeasureOBBFaces(bInA, A, rows + 4, 2))
    return false;
  const int chosen = SelectMinimumAxis(rows);
  if (chosen < 0)
    return false;
  AxisCandidate& row = rows[chosen];
  if (row.side == 1)
    CompleteOBBAxis(aInB, B, row);
  else
    CompleteOBBAxis(bInA, A, row);

  SendEvents(A, B, row);
  if (row.penetration > kMaxPenetration)
    return false;
  if ((A.cphysics && A.cphysics->mIsTriggered) || (B.cphysics && B.cphysics->mIsTriggered))
    return true;

  Contact* c = list->Append();
  if (!c)
    return true;
  const bool aPenetrates = row.side == 1;
  OBB& I = aPenetrates ? A : B;
  OBB& R = aPenetrates ? B : A;
  c->penetration = row.penetration;
  c->normal = row.normal;
  c->incidentIndex = row.cornerIndex;
  c->referenceIndex = row.faceIndex;
  c->clipCase = 1;
  c->point1 = I.corners[row.cornerIndex];
  c->bodyA = I.cphysics;
  c->bodyB = R.cphysics;
  c->positionA = aPenetrates ? posA : posB;
  c->positionB = aPenetrates ? posB : posA;
  c->singlePoint = false;
  ClipContactPoints(*list, I, R);
  c->normalImpulse1 = c->normalImpulse2 = 0.0f;
  list->Commit();
  return true;
}
