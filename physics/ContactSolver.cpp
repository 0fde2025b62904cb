#include "physics/ContactSolver.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// The visiting rule of every pass: a two-point contact gets twoPoints(c, i)
// each iteration, a single-point contact single(c, i) in the first only; i is
// the contact's place in the list.
template <class F, class G>
void RunPass(ContactList& list, int iterations, F twoPoints, G single)
{
  for (int it = 0; it < iterations; ++it)
  {
    int32_t i = 0;
    list.ForEach([&](Contact& c) {
      const int32_t index = i++;
      if (!c.bodyA || !c.bodyB)
        return;
      if (!c.singlePoint)
        twoPoints(c, index);
      else if (it == 0)
        single(c, index);
    });
  }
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

// The position pass's bodies' transforms follow their centres. Nothing reads
// a transform while the pass runs, so they are placed once, at its end.
void PlaceTransforms(ContactList& list)
{
  list.ForEach([](Contact& c) {
    if (!c.bodyA || !c.bodyB)
      return;
    PlaceTransform(*c.bodyA);
    PlaceTransform(*c.bodyB);
  });
}

// Point p's friction terms along the tangent t.
FrictionPassTerms MeasureFriction(const Contact& c, const Point4& p, const Vector4& t)
{
  const CPhysics& A = *c.bodyA;
  const CPhysics& B = *c.bodyB;
  FrictionPassTerms f;
  f.tangent = t;
  f.armA = Sub(p, c.positionA);
  f.armB = Sub(p, c.positionB);
  f.fromA[0] = p[0] - A.mPosition[0];
  f.fromA[1] = p[1] - A.mPosition[1];
  f.fromB[0] = p[0] - B.mPosition[0];
  f.fromB[1] = p[1] - B.mPosition[1];
  const float ra = Cross2(f.armA, t), rb = Cross2(f.armB, t);
  f.mass = ra * ra * A.mInveInertia + (B.mI_Mass + A.mI_Mass) + rb * rb * B.mInveInertia;
  return f;
}

// One friction impulse along the tangent: it only ever slows a sliding that
// goes against it (vt < 0).
void FrictionWith(Contact& c, const FrictionPassTerms& f)
{
  CPhysics& A = *c.bodyA;
  CPhysics& B = *c.bodyB;
  const Vector4 &va = A.mVelocity, &vb = B.mVelocity;
  const float wa = A.mAngVelocity, wb = B.mAngVelocity;
  // The tangent has no z: the relative velocity's x and y are all it reads.
  const float vx = (va[0] - f.fromA[1] * wa) - (vb[0] - f.fromB[1] * wb);
  const float vy = (va[1] + f.fromA[0] * wa) - (vb[1] + f.fromB[0] * wb);
  const Vector4& t = f.tangent;
  const float vt = vx * t[0] + vy * t[1];
  float j = 0.0f;
  if (vt < 0.0f)
  {
    const float e = (A.mRestitution + B.mRestitution) * 0.5f;
    // Two bodies that cannot move get no impulse.
    j = f.mass > 0.0f ? -((1.0f + e) * vt) / f.mass : 0.0f;
  }
  const float ja = j * A.mFriction, jb = j * B.mFriction;
  A.ApplyImpulse(Vector4(t[0] * ja, t[1] * ja, 0, 0), f.armA);
  B.ApplyImpulse(Vector4(-(t[0] * jb), -(t[1] * jb), 0, 0), f.armB);
}

void FrictionAlong(Contact& c, const Point4& p, const Vector4& t) { FrictionWith(c, MeasureFriction(c, p, t)); }

// Point 1's tangent turns the normal a quarter left, point 2's right.
Vector4 Tangent(const Vector4& n, int k) { return k == 1 ? Vector4(-n[1], n[0], 0, 0) : Vector4(n[1], -n[0], 0, 0); }

// Pair k's terms of the normal pass; none of them changes while it runs
// (only velocities do).
NormalPassTerms MeasureNormal(const Contact& c, int k)
{
  const CPhysics& A = *c.bodyA;
  const CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  Point4 pA, pB;
  PairPoints(c, k, pA, pB);
  const Vector4 rA = Sub(pA, A.mPosition), rB = Sub(pB, B.mPosition);
  NormalPassTerms t;
  t.armA = Cross2(rA, n);
  t.armB = Cross2(rB, n);
  t.mass = EffectiveMass(A, B, rA, rB, n);
  t.storedArmA = Cross2(Sub(pA, c.positionA), n);
  t.storedArmB = Cross2(Sub(pB, c.positionB), n);
  return t;
}

float NormalImpulse(const Contact& c, const NormalPassTerms& t)
{
  const CPhysics& A = *c.bodyA;
  const CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  const float vn = Dot3(A.mVelocity, n) + t.armA * A.mAngVelocity - Dot3(B.mVelocity, n) - t.armB * B.mAngVelocity;
  const float d = c.penetration;
  const float bias = std::min(kBiasSlop - d, 0.0f) * d * kBiasFactor;
  if (!(t.mass > 0.0f))
    return 0.0f;
  return -(vn + bias) / t.mass;
}

// Adds lambda to point k's accumulated impulse (never below 0) and hands the
// change to both bodies.
void ApplyNormalImpulse(Contact& c, int k, const NormalPassTerms& t, float lambda)
{
  CPhysics& A = *c.bodyA;
  CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  float& accumulated = k == 1 ? c.normalImpulse1 : c.normalImpulse2;
  const float old = accumulated;
  accumulated = std::max(old + lambda, 0.0f);
  const float delta = accumulated - old;
  if (!A.mIsJoint)
    for (int i = 0; i < 4; ++i)
      A.mVelocity[i] += n[i] * A.mI_Mass * delta;
  A.mAngVelocity += A.mInveInertia * t.storedArmA * delta;
  if (!B.mIsJoint)
    for (int i = 0; i < 4; ++i)
      B.mVelocity[i] -= n[i] * B.mI_Mass * delta;
  B.mAngVelocity -= B.mInveInertia * t.storedArmB * delta;
}

void SolveNormalWith(Contact& c, int k, const NormalPassTerms& t) { ApplyNormalImpulse(c, k, t, NormalImpulse(c, t)); }

// The normal pass: each point's terms measured once, then the iterations.
void NormalPass(ContactList& list, int first, int second)
{
  std::vector<NormalPassTerms>& terms = list.normalTerms;
  if (terms.size() < static_cast<size_t>(list.count) * 2)
    terms.resize(static_cast<size_t>(list.count) * 2);
  int32_t i = 0;
  list.ForEach([&](Contact& c) {
    const size_t at = static_cast<size_t>(i++) * 2;
    if (!c.bodyA || !c.bodyB)
      return;
    terms[at] = MeasureNormal(c, 1);
    if (!c.singlePoint)
      terms[at + 1] = MeasureNormal(c, 2);
  });
  RunPass(
      list, kNormalIterations,
      [&](Contact& c, int32_t index) {
        const NormalPassTerms* t = &terms[static_cast<size_t>(index) * 2];
        SolveNormalWith(c, first, t[first - 1]);
        SolveNormalWith(c, second, t[second - 1]);
      },
      [&](Contact& c, int32_t index) { SolveNormalWith(c, 1, terms[static_cast<size_t>(index) * 2]); });
}

// The friction pass: each point's terms measured once, then the iterations.
// A single-point contact takes point 1 along both tangents.
void FrictionPass(ContactList& list)
{
  std::vector<FrictionPassTerms>& terms = list.frictionTerms;
  if (terms.size() < static_cast<size_t>(list.count) * 2)
    terms.resize(static_cast<size_t>(list.count) * 2);
  int32_t i = 0;
  list.ForEach([&](Contact& c) {
    const size_t at = static_cast<size_t>(i++) * 2;
    if (!c.bodyA || !c.bodyB)
      return;
    terms[at] = MeasureFriction(c, c.point1, Tangent(c.normal, 1));
    terms[at + 1] = MeasureFriction(c, c.singlePoint ? c.point1 : c.point2, Tangent(c.normal, 2));
  });
  auto both = [&](Contact& c, int32_t index) {
    FrictionWith(c, terms[static_cast<size_t>(index) * 2]);
    FrictionWith(c, terms[static_cast<size_t>(index) * 2 + 1]);
  };
  RunPass(list, kFrictionIterations, both, both);
}
}  // namespace

void ResolveContacts(ContactList& list)
{
  // The point solved first in the normal and position passes: alternating
  // from step to step cancels the spin each order leaves on its own.
  const int first = list.secondPointFirst ? 2 : 1, second = 3 - first;
  ClearImpulses(list);
  FrictionPass(list);
  NormalPass(list, first, second);
  ClearImpulses(list);
  RunPass(
      list, kPositionIterations,
      [=](Contact& c, int32_t) {
        SolvePositionCorrection(c, first);
        SolvePositionCorrection(c, second);
      },
      [](Contact& c, int32_t) { SolvePositionCorrection(c, 1); });
  PlaceTransforms(list);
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

float ComputeNormalImpulse(const Contact& c, int k) { return NormalImpulse(c, MeasureNormal(c, k)); }

void SolveNormalImpulse(Contact& c, int k) { SolveNormalWith(c, k, MeasureNormal(c, k)); }

namespace
{
// Point k's separation along the normal and the impulse that takes it to the
// target, through the shapes' current world matrices.
struct PositionTerms
{
  Point4 pA, pB;
  float separation = 0.0f;
  float lambda = 0.0f;
};

bool Moved(const Vector4& correction, float turn)
{
  return correction[0] != 0.0f || correction[1] != 0.0f || correction[3] != 0.0f || turn != 0.0f;
}

// The shape's world matrix from the body's centre and rotation, as
// translation x rotation about z.
void UpdateWorldMatrix(CPhysics& body)
{
  CollisionShape* shape = body.mCollisionData;
  if (!shape)
    return;
  const Point4& p = body.mPosition;
  if (shape->id == IdCircle)
  {
    // A circle's frame is its object's position, unturned (as the circle
    // keeps it): its contact points stay where the circle touches whatever
    // angle the body has turned to.
    shape->mWorldMatrix = Translation(p[0] - body.mOffsetCenterX, p[1] - body.mOffsetCenterY, p[2]);
    return;
  }
  const float cosine = std::cos(body.mRotation), sine = std::sin(body.mRotation);
  shape->mWorldMatrix = XMFLOAT4X4(cosine, -sine, 0, p[0], sine, cosine, 0, p[1], 0, 0, 1, p[2], 0, 0, 0, 1);
}

PositionTerms MeasurePosition(const Contact& c, int k)
{
  const CPhysics& A = *c.bodyA;
  const CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  PositionTerms t;
  PairPoints(c, k, t.pA, t.pB);
  const Vector4 rA = Sub(t.pA, A.mPosition), rB = Sub(t.pB, B.mPosition);
  t.separation = Dot3(Sub(t.pB, t.pA), n);
  const float K = EffectiveMass(A, B, rA, rB, n);
  t.lambda = K > 0.0f ? -(t.separation - kPositionSlop) / K : 0.0f;
  return t;
}
}  // namespace

float ComputePositionImpulse(const Contact& c, int k) { return MeasurePosition(c, k).lambda; }

void SolvePositionCorrection(Contact& c, int k)
{
  CPhysics& A = *c.bodyA;
  CPhysics& B = *c.bodyB;
  const Vector4& n = c.normal;
  const PositionTerms t = MeasurePosition(c, k);
  if (t.separation < 0.0f)
    return;
  const float lambda = t.lambda;
  const Vector4 rA = Sub(t.pA, c.positionA), rB = Sub(t.pB, c.positionB);
  c.correctionA = A.mIsJoint ? Vector4() : Scale(n, A.mI_Mass * lambda);
  c.correctionB = B.mIsJoint ? Vector4() : Scale(n, -B.mI_Mass * lambda);
  c.correctionA[2] = c.correctionB[2] = 0.0f;
  A.mPosition[0] -= c.correctionA[0];
  A.mPosition[1] -= c.correctionA[1];
  A.mPosition[3] -= c.correctionA[3];
  const float turnA = A.mInveInertia * Cross2(rA, n) * lambda;
  A.mRotation -= turnA;
  B.mPosition[0] -= c.correctionB[0];
  B.mPosition[1] -= c.correctionB[1];
  B.mPosition[3] -= c.correctionB[3];
  const float turnB = B.mInveInertia * Cross2(rB, n) * lambda;
  B.mRotation += turnB;
  // A body the correction did not move (a static one) keeps its matrix.
  if (Moved(c.correctionA, turnA))
    UpdateWorldMatrix(A);
  if (Moved(c.correctionB, turnB))
    UpdateWorldMatrix(B);
}

void UpdateWorldPoints(Contact& c)
{
  for (CPhysics* body : {c.bodyA, c.bodyB})
    UpdateWorldMatrix(*body);
}
