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

// The effective mass along n; 0 when neither body can move along it. A and
// B are anything with inverseMass and inverseInertia.
template <class Body>
float EffectiveMass(const Body& a, const Body& b, const Vector4& rA, const Vector4& rB, const Vector4& n)
{
  const float ra = Cross2(rA, n), rb = Cross2(rB, n);
  const float nn = Dot3(n, n);
  return ra * ra * a.inverseInertia + nn * a.inverseMass + nn * b.inverseMass + rb * rb * b.inverseInertia;
}

// A body's inverse mass and inertia, for EffectiveMass.
struct Inverses
{
  float inverseMass, inverseInertia;
};

// What divides a body's impulses and corrections, and whether its centre
// may move.
template <class Body>
void CopyResponse(const CPhysics& b, Body& out)
{
  out.inverseMass = b.mI_Mass;
  out.inverseInertia = b.mInveInertia;
  out.joint = b.mIsJoint;
}

PositionBody GatherPosition(const CPhysics& b)
{
  PositionBody p;
  if (b.mCollisionData)
  {
    p.world = b.mCollisionData->mWorldMatrix;
    p.hasShape = true;
    p.circle = b.mCollisionData->id == IdCircle;
    p.planar = IsPlanar(p.world);
  }
  p.position = b.mPosition;
  p.rotation = b.mRotation;
  p.offsetX = b.mOffsetCenterX;
  p.offsetY = b.mOffsetCenterY;
  CopyResponse(b, p);
  return p;
}

void ScatterPosition(const PositionBody& p, CPhysics& b)
{
  if (p.hasShape && b.mCollisionData)
    b.mCollisionData->mWorldMatrix = p.world;
  b.mPosition = p.position;
  b.mRotation = p.rotation;
}

// The world points of pair k through the shapes' world matrices as the
// position bodies hold them.
void PairPoints(const Contact& c, int k, const PositionBody& A, const PositionBody& B, Point4& pA, Point4& pB)
{
  const Point4& la = k == 1 ? c.localPointA1 : c.localPointA2;
  const Point4& lb = k == 1 ? c.localPointB1 : c.localPointB2;
  pA = A.hasShape ? MulPoint(A.world, A.planar, la) : la;
  pB = B.hasShape ? MulPoint(B.world, B.planar, lb) : lb;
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

// An impulse on a gathered body, as CPhysics::ApplyImpulse gives it to its own.
void ApplyImpulse(SolverBody& b, const Vector4& impulse, const Vector4& r)
{
  AddImpulse(b.velocity, b.angular, b.inverseMass, b.inverseInertia, impulse, r);
}

// One friction impulse along the tangent: it only ever slows a sliding that
// goes against it (vt < 0).
void FrictionWith(SolverBody& A, SolverBody& B, const FrictionPassTerms& f)
{
  const Vector4 &va = A.velocity, &vb = B.velocity;
  const float wa = A.angular, wb = B.angular;
  // The tangent has no z: the relative velocity's x and y are all it reads.
  const float vx = (va[0] - f.fromA[1] * wa) - (vb[0] - f.fromB[1] * wb);
  const float vy = (va[1] + f.fromA[0] * wa) - (vb[1] + f.fromB[0] * wb);
  const Vector4& t = f.tangent;
  const float vt = vx * t[0] + vy * t[1];
  float j = 0.0f;
  if (vt < 0.0f)
  {
    const float e = (A.restitution + B.restitution) * 0.5f;
    // Two bodies that cannot move get no impulse.
    j = f.mass > 0.0f ? -((1.0f + e) * vt) / f.mass : 0.0f;
  }
  const float ja = j * A.friction, jb = j * B.friction;
  ApplyImpulse(A, Vector4(t[0] * ja, t[1] * ja, 0, 0), f.armA);
  ApplyImpulse(B, Vector4(-(t[0] * jb), -(t[1] * jb), 0, 0), f.armB);
}

SolverBody Gather(const CPhysics& b)
{
  SolverBody s;
  s.velocity = b.mVelocity;
  s.angular = b.mAngVelocity;
  s.friction = b.mFriction;
  s.restitution = b.mRestitution;
  CopyResponse(b, s);
  return s;
}

void Scatter(const SolverBody& s, CPhysics& b)
{
  b.mVelocity = s.velocity;
  b.mAngVelocity = s.angular;
}

// A contact's two bodies gathered for one of the single steps tests call;
// handed back when it goes.
struct GatheredPair
{
  Contact& c;
  SolverBody a = Gather(*c.bodyA), b = Gather(*c.bodyB);
  ~GatheredPair()
  {
    Scatter(a, *c.bodyA);
    Scatter(b, *c.bodyB);
  }
};

void FrictionAlong(Contact& c, const Point4& p, const Vector4& t)
{
  GatheredPair pair{c};
  FrictionWith(pair.a, pair.b, MeasureFriction(c, p, t));
}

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
  t.mass = EffectiveMass(Inverses{A.mI_Mass, A.mInveInertia}, Inverses{B.mI_Mass, B.mInveInertia}, rA, rB, n);
  t.storedArmA = Cross2(Sub(pA, c.positionA), n);
  t.storedArmB = Cross2(Sub(pB, c.positionB), n);
  return t;
}

float NormalImpulse(const Contact& c, const SolverBody& A, const SolverBody& B, const NormalPassTerms& t)
{
  const Vector4& n = c.normal;
  const float vn = Dot3(A.velocity, n) + t.armA * A.angular - Dot3(B.velocity, n) - t.armB * B.angular;
  const float d = c.penetration;
  const float bias = std::min(kBiasSlop - d, 0.0f) * d * kBiasFactor;
  if (!(t.mass > 0.0f))
    return 0.0f;
  return -(vn + bias) / t.mass;
}

// Adds lambda to point k's accumulated impulse (never below 0) and hands the
// change to both bodies.
void ApplyNormalImpulse(Contact& c, int k, SolverBody& A, SolverBody& B, const NormalPassTerms& t, float lambda)
{
  const Vector4& n = c.normal;
  float& accumulated = k == 1 ? c.normalImpulse1 : c.normalImpulse2;
  const float old = accumulated;
  accumulated = std::max(old + lambda, 0.0f);
  const float delta = accumulated - old;
  if (!A.joint)
    for (int i = 0; i < 4; ++i)
      A.velocity[i] += n[i] * A.inverseMass * delta;
  A.angular += A.inverseInertia * t.storedArmA * delta;
  if (!B.joint)
    for (int i = 0; i < 4; ++i)
      B.velocity[i] -= n[i] * B.inverseMass * delta;
  B.angular -= B.inverseInertia * t.storedArmB * delta;
}

void SolveNormalWith(Contact& c, int k, SolverBody& A, SolverBody& B, const NormalPassTerms& t)
{
  ApplyNormalImpulse(c, k, A, B, t, NormalImpulse(c, A, B, t));
}

// Gathers the bodies of the step's contacts side by side (each once) and
// notes each contact's two entries.
void GatherBodies(ContactList& list)
{
  SolverSpace& space = list.solver;
  if (++space.stamp == 0)
    space.stamp = 1;  // 0 is what a new body carries
  space.bodies.clear();
  space.positions.clear();
  space.owners.clear();
  space.contactBodies.resize(static_cast<size_t>(list.count) * 2);
  auto entry = [&](CPhysics* body) {
    if (body->mSolverStamp != space.stamp)
    {
      body->mSolverStamp = space.stamp;
      body->mSolverIndex = static_cast<int32_t>(space.bodies.size());
      space.bodies.push_back(Gather(*body));
      space.positions.push_back(GatherPosition(*body));
      space.owners.push_back(body);
    }
    return body->mSolverIndex;
  };
  int32_t i = 0;
  list.ForEach([&](Contact& c) {
    const size_t at = static_cast<size_t>(i++) * 2;
    if (!c.bodyA || !c.bodyB)
      return;
    space.contactBodies[at] = entry(c.bodyA);
    space.contactBodies[at + 1] = entry(c.bodyB);
  });
}

// Contact `index`'s two entries (A's, B's) in one of the space's per-body
// lists, `bodies` or `positions`, as GatherBodies noted them.
template <class T>
void EntriesOf(SolverSpace& space, std::vector<T>& entries, int32_t index, T*& a, T*& b)
{
  const size_t at = static_cast<size_t>(index) * 2;
  a = &entries[static_cast<size_t>(space.contactBodies[at])];
  b = &entries[static_cast<size_t>(space.contactBodies[at + 1])];
}

void ScatterBodies(ContactList& list)
{
  SolverSpace& space = list.solver;
  for (size_t i = 0; i < space.bodies.size(); ++i)
    Scatter(space.bodies[i], *space.owners[i]);
}

// The normal pass: each point's terms measured once, then the iterations.
void NormalPass(ContactList& list, int first, int second)
{
  SolverSpace& space = list.solver;
  std::vector<NormalPassTerms>& terms = space.normal;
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
        SolverBody *a, *b;
        EntriesOf(space, space.bodies, index, a, b);
        const NormalPassTerms* t = &terms[static_cast<size_t>(index) * 2];
        SolveNormalWith(c, first, *a, *b, t[first - 1]);
        SolveNormalWith(c, second, *a, *b, t[second - 1]);
      },
      [&](Contact& c, int32_t index) {
        SolverBody *a, *b;
        EntriesOf(space, space.bodies, index, a, b);
        SolveNormalWith(c, 1, *a, *b, terms[static_cast<size_t>(index) * 2]);
      });
}

// The friction pass: each point's terms measured once, then the iterations.
// A single-point contact takes point 1 along both tangents.
void FrictionPass(ContactList& list)
{
  SolverSpace& space = list.solver;
  std::vector<FrictionPassTerms>& terms = space.friction;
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
  auto both = [&](Contact&, int32_t index) {
    SolverBody *a, *b;
    EntriesOf(space, space.bodies, index, a, b);
    const FrictionPassTerms* t = &terms[static_cast<size_t>(index) * 2];
    FrictionWith(*a, *b, t[0]);
    FrictionWith(*a, *b, t[1]);
  };
  RunPass(list, kFrictionIterations, both, both);
}
}  // namespace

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
  return NormalImpulse(c, Gather(*c.bodyA), Gather(*c.bodyB), MeasureNormal(c, k));
}

void SolveNormalImpulse(Contact& c, int k)
{
  GatheredPair pair{c};
  SolveNormalWith(c, k, pair.a, pair.b, MeasureNormal(c, k));
}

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
void UpdateWorldMatrix(PositionBody& body)
{
  if (!body.hasShape)
    return;
  const Point4& p = body.position;
  if (body.circle)
  {
    // A circle's frame is its object's position, unturned (as the circle
    // keeps it): its contact points stay where the circle touches whatever
    // angle the body has turned to.
    body.world = Translation(p[0] - body.offsetX, p[1] - body.offsetY, p[2]);
    body.planar = true;
    return;
  }
  const float cosine = std::cos(body.rotation), sine = std::sin(body.rotation);
  body.world = XMFLOAT4X4(cosine, -sine, 0, p[0], sine, cosine, 0, p[1], 0, 0, 1, p[2], 0, 0, 0, 1);
  body.planar = true;
}

PositionTerms MeasurePosition(const Contact& c, int k, const PositionBody& A, const PositionBody& B)
{
  const Vector4& n = c.normal;
  PositionTerms t;
  PairPoints(c, k, A, B, t.pA, t.pB);
  const Vector4 rA = Sub(t.pA, A.position), rB = Sub(t.pB, B.position);
  t.separation = Dot3(Sub(t.pB, t.pA), n);
  const float K = EffectiveMass(A, B, rA, rB, n);
  t.lambda = K > 0.0f ? -(t.separation - kPositionSlop) / K : 0.0f;
  return t;
}

void SolvePositionWith(Contact& c, int k, PositionBody& A, PositionBody& B)
{
  const Vector4& n = c.normal;
  const PositionTerms t = MeasurePosition(c, k, A, B);
  if (t.separation < 0.0f)
    return;
  const float lambda = t.lambda;
  const Vector4 rA = Sub(t.pA, c.positionA), rB = Sub(t.pB, c.positionB);
  c.correctionA = A.joint ? Vector4() : Scale(n, A.inverseMass * lambda);
  c.correctionB = B.joint ? Vector4() : Scale(n, -B.inverseMass * lambda);
  c.correctionA[2] = c.correctionB[2] = 0.0f;
  A.position[0] -= c.correctionA[0];
  A.position[1] -= c.correctionA[1];
  A.position[3] -= c.correctionA[3];
  const float turnA = A.inverseInertia * Cross2(rA, n) * lambda;
  A.rotation -= turnA;
  B.position[0] -= c.correctionB[0];
  B.position[1] -= c.correctionB[1];
  B.position[3] -= c.correctionB[3];
  const float turnB = B.inverseInertia * Cross2(rB, n) * lambda;
  B.rotation += turnB;
  // A body the correction did not move (a static one) keeps its matrix.
  if (Moved(c.correctionA, turnA))
    UpdateWorldMatrix(A);
  if (Moved(c.correctionB, turnB))
    UpdateWorldMatrix(B);
}

// The position pass on the gathered bodies; they go back to theirs after.
void PositionPass(ContactList& list, int first, int second)
{
  SolverSpace& space = list.solver;
  auto both = [&](Contact& c, int32_t index, int k1, int k2) {
    PositionBody *a, *b;
    EntriesOf(space, space.positions, index, a, b);
    SolvePositionWith(c, k1, *a, *b);
    if (k2)
      SolvePositionWith(c, k2, *a, *b);
  };
  RunPass(
      list, kPositionIterations, [&](Contact& c, int32_t index) { both(c, index, first, second); },
      [&](Contact& c, int32_t index) { both(c, index, 1, 0); });
  for (size_t i = 0; i < space.positions.size(); ++i)
  {
    ScatterPosition(space.positions[i], *space.owners[i]);
    PlaceTransform(*space.owners[i]);
  }
}
}  // namespace

float ComputePositionImpulse(const Contact& c, int k)
{
  return MeasurePosition(c, k, GatherPosition(*c.bodyA), GatherPosition(*c.bodyB)).lambda;
}

void SolvePositionCorrection(Contact& c, int k)
{
  PositionBody a = GatherPosition(*c.bodyA), b = GatherPosition(*c.bodyB);
  SolvePositionWith(c, k, a, b);
  ScatterPosition(a, *c.bodyA);
  ScatterPosition(b, *c.bodyB);
}

void UpdateWorldPoints(Contact& c)
{
  for (CPhysics* body : {c.bodyA, c.bodyB})
  {
    PositionBody p = GatherPosition(*body);
    UpdateWorldMatrix(p);
    ScatterPosition(p, *body);
  }
}

void ResolveContacts(ContactList& list)
{
  // The point solved first in the normal and position passes: alternating
  // from step to step cancels the spin each order leaves on its own.
  const int first = list.secondPointFirst ? 2 : 1, second = 3 - first;
  ClearImpulses(list);
  GatherBodies(list);
  FrictionPass(list);
  NormalPass(list, first, second);
  ScatterBodies(list);
  ClearImpulses(list);
  PositionPass(list, first, second);
}
