#include "physics/ContactSolver.h"

#include <algorithm>
#include <cmath>

#include "objects/CTransform.h"
#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "physics/CollisionShape.h"
#include "physics/ContactList.h"
#include "physics/PhysicsMath.h"

using namespace physmath;

namespace
{
constexpr int kFrictionIterations = 3;
constexpr int kNormalIterations = 5;
constexpr int kPositionIterations = 5;
// 0.04 divided by the stored step 0.01666666.
constexpr float kBiasFactor = 2.4000008f;
constexpr float kBiasSlop = 0.01f;
constexpr float kPositionSlop = 0.005f;

const Point4& WorldPoint(const Contact& c, int k) { return k == 1 ? c.point1 : c.point2; }

// The velocity of A's point p relative to B's (w: the fourth components).
Vector4 RelativeVelocityAt(const Contact& c, const Point4& p)
{
  const CPhysics& A = *c.bodyA;
  const CPhysics& B = *c.bodyB;
  const Point4 &a = A.mPosition, &b = B.mPosition;
  const Vector4 &va = A.mVelocity, &vb = B.mVelocity;
  const float wa = A.mAngVelocity, wb = B.mAngVelocity;
  return Vector4((va[0] - (p[1] - a[1]) * wa) - (vb[0] - (p[1] - b[1]) * wb),
                 (va[1] + (p[0] - a[0]) * wa) - (vb[1] + (p[0] - b[0]) * wb), va[2] - vb[2],
                 ((p[3] - a[3]) * wa + va[3]) - ((p[3] - b[3]) * wb + vb[3]));
}

// The world points of pair k through the shapes' current world matrices.
void PairPoints(const Contact& c, int k, Point4& pA, Point4& pB)
{
  const Point4& la = k == 1 ? c.localPointA1 : c.localPointA2;
  const Point4& lb = k == 1 ? c.localPointB1 : c.localPointB2;
  pA = c.bodyA->mCollisionData ? MulColumn(c.bodyA->mCollisionData->mWorldMatrix, la) : la;
  pB = c.bodyB->mCollisionData ? MulColumn(c.bodyB->mCollisionData->mWorldMatrix, lb) : lb;
}

// The effective mass along n; 0 when neither body can move along it.
float EffectiveMass(const CPhysics& a, const CPhysics& b, const Vector4& rA, const Vector4& rB, const Vector4& n)
{
  const float ra = Cross2(rA, n), rb = Cross2(rB, n);
  const float nn = Dot3(n, n);
  return ra * ra * a.mInveInertia + nn * a.mI_Mass + nn * b.mI_Mass + rb * rb * b.mInveInertia;
}

// The visiting rule of every pass: a two-point contact gets twoPoints(c)
// each iteration, a single-point contact single(c) in the first only.
template <class F, class G>
void RunPass(ContactList& list, int iterations, F twoPoints, G single)
{
  for (int it = 0; it < iterations; ++it)
    list.ForEach([&](Contact& c) {
      if (!c.bodyA || !c.bodyB)
        return;
      if (!c.singlePoint)
        twoPoints(c);
      else if (it == 0)
        single(c);
    });
}

void ClearImpulses(ContactList& list)
{
  list.ForEach([](Contact& c) { c.normalImpulse1 = c.normalImpulse2 = 0.0f; });
}

void PlaceTransform(CPhysics& body)
{
  CTransform* t = body.gameObject ? body.gameObject->transform : nullptr;
  if (t)
    t->position = XMFLOAT3(body.mPosition[0], body.mPosition[1], body.mPosition[2]);
}

// One friction impulse at p along the tangent t: it only ever slows a
// sliding that goes against t (vt < 0).
void FrictionAlong(Contact& c, const Point4& p, const Vector4& t)
{
  CPhysics& A = *c.bodyA;
  CPhysics& B = *c.bodyB;
  const Vector4 rA = Sub(p, c.positionA), rB = Sub(p, c.positionB);
  const Vector4 v = RelativeVelocityAt(c, p);
  const float vt = v[0] * t[0] + v[1] * t[1];
  float j = 0.0f;
  if (vt < 0.0f)
  {
    const float e = (A.mRestitution + B.mRestitution) * 0.5f;
    const float ra = Cross2(rA, t), rb = Cross2(rB, t);
    const float K = ra * ra * A.mInveInertia + (B.mI_Mass + A.mI_Mass) + rb * rb * B.mInveInertia;
    // Two bodies that cannot move get no impulse.
    j = K > 0.0f ? -((1.0f + e) * vt) / K : 0.0f;
  }
  const float ja = j * A.mFriction, jb = j * B.mFriction;
  A.ApplyImpulse(Vector4(t[0] * ja, t[1] * ja, 0, 0), rA);
  B.ApplyImpulse(Vector4(-(t[0] * jb), -(t[1] * jb), 0, 0), rB);
}

// Point 1's tangent turns the normal a quarter left, point 2's right.
Vector4 Tangent(const Vector4& n, int k) { return k == 1 ? Vector4(-n[1], n[0], 0, 0) : Vector4(n[1], -n[0], 0, 0); }
}  // namespace

void ResolveContacts(ContactList& list)
{
  // The point solved first in the normal and position passes: alternating
  // from step to step cancels the spin each order leaves on its own.
  const int first = list.secondPointFirst ? 2 : 1, second = 3 - first;
  ClearImpulses(list);
  RunPass(
      list, kFrictionIterations,
      [](Contact& c) {
        SolveFriction(c, 1);
        SolveFriction(c, 2);
      },
      SolveSinglePointFriction);
  RunPass(
      list, kNormalIterations,
      [=](Contact& c) {
        SolveNormalImpulse(c, first);
        SolveNormalImpulse(c, second);
      },
      [](Contact& c) { SolveNormalImpulse(c, 1); });
  ClearImpulses(list);
  RunPass(
      list, kPositionIterations,
      [=](Contact& c) {
        SolvePositionCorrection(c, first);
        SolvePositionCorrection(c, second);
      },
      [](Contact& c) { SolvePositionCorrection(c, 1); });
}

Vector4 ContactRelativeVelocity(const Contact& c, int k) { return RelativeVelocityAt(c, WorldPoint(c, k)); }

void SolveFriction(Contact& c, int k) { FrictionAlong(c, WorldPoint(c, k), Tangent(c.normal, k)); }

void SolveSinglePointFriction(Contact& c)
{
  // A lone point takes both tangents, so friction holds against sliding
  // either way.
  FrictionAlong(c, c.point1, Tangent(c.normal, 1));
  FrictionAlong(c, c.point1, Tangent(c.normal, 2));
}

float ComputeNormalImpulse(const Contact& c, int k)
{
  const CPhysics& A = *c.bodyA;
  const CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  Point4 pA, pB;
  PairPoints(c, k, pA, pB);
  const Vector4 rA = Sub(pA, A.mPosition), rB = Sub(pB, B.mPosition);
  const float vn =
      Dot3(A.mVelocity, n) + Cross2(rA, n) * A.mAngVelocity - Dot3(B.mVelocity, n) - Cross2(rB, n) * B.mAngVelocity;
  const float d = c.penetration;
  const float bias = std::min(kBiasSlop - d, 0.0f) * d * kBiasFactor;
  const float K = EffectiveMass(A, B, rA, rB, n);
  if (!(K > 0.0f))
    return 0.0f;
  return -(vn + bias) / K;
}

void SolveNormalImpulse(Contact& c, int k)
{
  CPhysics& A = *c.bodyA;
  CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  Point4 pA, pB;
  PairPoints(c, k, pA, pB);
  const float lambda = ComputeNormalImpulse(c, k);
  float& accumulated = k == 1 ? c.normalImpulse1 : c.normalImpulse2;
  const float old = accumulated;
  accumulated = std::max(old + lambda, 0.0f);
  const float delta = accumulated - old;
  const Vector4 rA = Sub(pA, c.positionA), rB = Sub(pB, c.positionB);
  if (!A.mIsJoint)
    for (int i = 0; i < 4; ++i)
      A.mVelocity[i] += n[i] * A.mI_Mass * delta;
  A.mAngVelocity += A.mInveInertia * Cross2(rA, n) * delta;
  if (!B.mIsJoint)
    for (int i = 0; i < 4; ++i)
      B.mVelocity[i] -= n[i] * B.mI_Mass * delta;
  B.mAngVelocity -= B.mInveInertia * Cross2(rB, n) * delta;
}

float ComputePositionImpulse(const Contact& c, int k)
{
  const CPhysics& A = *c.bodyA;
  const CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  Point4 pA, pB;
  PairPoints(c, k, pA, pB);
  const Vector4 rA = Sub(pA, A.mPosition), rB = Sub(pB, B.mPosition);
  const float s = Dot3(Sub(pB, pA), n);
  const float K = EffectiveMass(A, B, rA, rB, n);
  if (!(K > 0.0f))
    return 0.0f;
  return -(s - kPositionSlop) / K;
}

void SolvePositionCorrection(Contact& c, int k)
{
  CPhysics& A = *c.bodyA;
  CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  Point4 pA, pB;
  PairPoints(c, k, pA, pB);
  if (Dot3(Sub(pB, pA), n) < 0.0f)
    return;
  const float lambda = ComputePositionImpulse(c, k);
  const Vector4 rA = Sub(pA, c.positionA), rB = Sub(pB, c.positionB);
  c.correctionA = A.mIsJoint ? Vector4() : Scale(n, A.mI_Mass * lambda);
  c.correctionB = B.mIsJoint ? Vector4() : Scale(n, -B.mI_Mass * lambda);
  c.correctionA[2] = c.correctionB[2] = 0.0f;
  A.mPosition[0] -= c.correctionA[0];
  A.mPosition[1] -= c.correctionA[1];
  A.mPosition[3] -= c.correctionA[3];
  PlaceTransform(A);
  A.mRotation -= A.mInveInertia * Cross2(rA, n) * lambda;
  B.mPosition[0] -= c.correctionB[0];
  B.mPosition[1] -= c.correctionB[1];
  B.mPosition[3] -= c.correctionB[3];
  PlaceTransform(B);
  B.mRotation += B.mInveInertia * Cross2(rB, n) * lambda;
  UpdateWorldPoints(c);
}

void UpdateWorldPoints(Contact& c)
{
  for (CPhysics* body : {c.bodyA, c.bodyB})
  {
    CollisionShape* shape = body->mCollisionData;
    if (!shape)
      continue;
    const Point4& p = body->mPosition;
    if (shape->id == IdCircle)
    {
      // A circle's frame is its object's position, unturned (as the circle
      // keeps it): its contact points stay where the circle touches whatever
      // angle the body has turned to.
      shape->mWorldMatrix = Translation(p[0] - body->mOffsetCenterX, p[1] - body->mOffsetCenterY, p[2]);
      continue;
    }
    shape->mWorldMatrix = MatMul(Translation(p[0], p[1], p[2]), RotationZ(body->mRotation));
  }
}
