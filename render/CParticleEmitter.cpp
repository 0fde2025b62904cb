/*
 * Runs a particle emitter component. Each Update grows the pool if needed, returns expired
 * particles to the free list, emits at most one particle, moves every live one and recomputes a
 * reach quad. Particles live in a deque inside a ParticleStore shared with scripts, while two
 * pointer lists split them into live and free. Splicing between those lists relinks nodes without
 * allocating, and mCurrentParticleCount tracks the live list's length. Draw only queues debug
 * lines, and the particle renderer reads the live list and the reach corners.
 */
#include "render/CParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/FrameController.h"
#include "core/Log.h"
#include "core/MathHelpers.h"
#include "core/Random.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "objects/QuarnException.h"
#include "objects/ScriptHandles.h"
#include "render/CParticleRenderer.h"
#include "render/Renderer.h"

// Set by start-up to the script layer's poster; none by default.
CParticleEmitter::ParticleUpdatePoster CParticleEmitter::sParticleUpdatePoster = nullptr;
// Left null until set, which makes Refresh kill the particles of every object.
CParticleEmitter::SelectedObjectTest CParticleEmitter::sSelectedObjectTest = nullptr;

namespace
{
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
const Color kDebugWhite(1.0f, 1.0f, 1.0f, 1.0f);

// A random value between a and b, whichever is larger.
float RandomBetween(float a, float b)
{
  // Ordering the bounds first keeps a setting with min above max in the same range: (3, 1) gives 1
  // plus Unit() times 2.
  const float low = std::min(a, b);
  return Random::Unit() * (std::max(a, b) - low) + low;
}

float FrameTime() { return FrameController::GetInstance()->GetDeltaTime(); }

// (x, y, 0) as a row vector times the rotation, x and y of the result.
XMFLOAT2 Rotate(const XMFLOAT4X4& r, float x, float y)
{
  // Only the upper-left 2x2 block takes part, so translation and any z terms are dropped.
  return XMFLOAT2(x * r.m[0][0] + y * r.m[1][0], x * r.m[0][1] + y * r.m[1][1]);
}

// The unit direction at `degrees` from the object's +x axis, turned by its rotation.
XMFLOAT2 TurnedDirection(const XMFLOAT4X4& rotation, float degrees)
{
  const float a = degrees * kDegreesToRadians;
  const XMFLOAT2 d = Rotate(rotation, std::cos(a), std::sin(a));
  // Normalizing keeps the result a unit vector even when the matrix also scales, so speed alone
  // sets the velocity's size. A zero-length result is returned as it is rather than divided by
  // zero.
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  return length > 0.0f ? XMFLOAT2(d.x / length, d.y / length) : d;
}

void QueueLine(Renderer* renderer, const XMFLOAT3& a, const XMFLOAT3& b)
{
  renderer->PushDebugLine(DebugLine{a, b, kDebugWhite});
}

void QueueLoop(Renderer* renderer, const XMFLOAT3 (&corners)[4])
{
  // The modulo closes the loop from the fourth corner back to the first.
  for (int i = 0; i < 4; ++i)
    QueueLine(renderer, corners[i], corners[(i + 1) % 4]);
}
}  // namespace

void CParticleEmitter::SetParticleUpdatePoster(ParticleUpdatePoster poster) { sParticleUpdatePoster = poster; }

CParticleEmitter::ParticleUpdatePoster CParticleEmitter::GetParticleUpdatePoster() { return sParticleUpdatePoster; }

void CParticleEmitter::SetSelectedObjectTest(SelectedObjectTest test) { sSelectedObjectTest = test; }

namespace
{
ParticleStore* NewParticleStore()
{
  auto* store = new ParticleStore();
  ScriptHandles::AdoptForScripts(store);
  return store;
}
}  // namespace

// mParticleStore is declared before mParticlePool, so the store exists when the reference to its
// deque is bound; reversing that declaration order would bind it through an unset pointer.
CParticleEmitter::CParticleEmitter() : mParticleStore(NewParticleStore()), mParticlePool(mParticleStore->particles)
{
  enabled = true;
}

CParticleEmitter::~CParticleEmitter()
{
  // Particles a script still holds stay in the store, dead: nothing moves them now.
  KillAllParticles();
  // Releasing only after the kill means a script still holding the store sees every particle
  // marked dead.
  ScriptHandles::Release(mParticleStore);
}

// Resets properties and counters only; the pool and both lists are left as they are.
void CParticleEmitter::SetDefaults()
{
  mIsEmitting = true;
  mAreParticlesDynamic = false;
  mDrawEmissionBox = false;
  mDrawBoundingBox = false;
  mMaxParticles = 500;
  mEmissionAngle = 45.0f;
  mEmitTimer = 0.0f;
  mParticlesPerSecond = 0.0f;
  mMinSpeed = 1.0f;
  mMaxSpeed = 3.0f;
  mMinLifetime = 1.0f;
  mMaxLifetime = 3.0f;
  mStartSize = 1.0f;
  mEndSize = 0.1f;
  mEBoxWidth = 0.0f;
  mEBoxHeight = 0.0f;
  mStartColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
  mEndColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
  mAcceleration = XMFLOAT3(0.0f, 0.0f, 0.0f);
  mCurrentParticleCount = 0;
  mAccumulatedTime = 0.0f;
  myType = ClassName();
}

void CParticleEmitter::Initialize()
{
  // The renderer's Initialize does the mirror image, so adding either component brings in the
  // other.
  if (gameObject && !gameObject->FindComponent(CParticleRenderer::ClassName(), false))
    gameObject->AddComponent<CParticleRenderer>();
}

void CParticleEmitter::Update()
{
  // A negative or oversized limit is clamped to 0..kMaxPoolSize. The pool only ever grows here, so
  // a lowered limit keeps the extra slots, and Emit simply stops once the count reaches the limit.
  mMaxParticles = std::clamp(mMaxParticles, 0, kMaxPoolSize);
  if (static_cast<int>(mParticlePool.size()) < mMaxParticles)
    ResizePool(mMaxParticles);
  mEmissionAngle = std::min(mEmissionAngle, 360.0f);

  // Recycling first frees the slots of particles that expired last frame before Emit needs one;
  // UpdateBounds runs last so the quad reflects this frame's settings and transform.
  RecycleDeadParticles();
  Emit();
  UpdateParticles();
  UpdateBounds();
}

void CParticleEmitter::Free() {}

Component* CParticleEmitter::Clone() { return CloneComponent(*this); }

// The pool and lists are not copied, so the copy starts with no live particles.
void CParticleEmitter::CopyFrom(const CParticleEmitter& other)
{
  mIsEmitting = other.mIsEmitting;
  mAreParticlesDynamic = other.mAreParticlesDynamic;
  mDrawBoundingBox = other.mDrawBoundingBox;
  mDrawEmissionBox = other.mDrawEmissionBox;
  mMaxParticles = other.mMaxParticles;
  mEmissionAngle = other.mEmissionAngle;
  mEmitTimer = other.mEmitTimer;
  mParticlesPerSecond = other.mParticlesPerSecond;
  mAccumulatedTime = other.mAccumulatedTime;
  mMinSpeed = other.mMinSpeed;
  mMaxSpeed = other.mMaxSpeed;
  mMinLifetime = other.mMinLifetime;
  mMaxLifetime = other.mMaxLifetime;
  mStartSize = other.mStartSize;
  mEndSize = other.mEndSize;
  mStartColor = other.mStartColor;
  mEndColor = other.mEndColor;
  mAcceleration = other.mAcceleration;
  mEBoxWidth = other.mEBoxWidth;
  mEBoxHeight = other.mEBoxHeight;
  enabled = other.enabled;
  myType = other.myType;
  mCurrentParticleCount = 0;  // the copy's pool is built by its first update
}

void CParticleEmitter::ResizePool(int count)
{
  const size_t target = static_cast<size_t>(std::max(count, 0));
  const size_t before = mParticlePool.size();
  if (before < target)
  {
    mParticlePool.resize(target);  // existing particles stay where they are
    for (size_t i = before; i < target; ++i)
    {
      mParticlePool[i].mScriptWhole = mParticleStore;
      ScriptHandles::MarkPart(&mParticlePool[i]);
    }
  }
  // Both lists are rebuilt from each particle's alive flag, so after a resize the live list runs
  // in pool order rather than oldest first.
  mLiveParticles.clear();
  mFreeParticles.clear();
  for (Particle& particle : mParticlePool)
    (particle.mIsAlive ? mLiveParticles : mFreeParticles).push_back(&particle);
  // The count always matches the live list: an archive may have stored any
  // count, and a count above the live list would empty the free list.
  mCurrentParticleCount = static_cast<int>(mLiveParticles.size());
  mMaxParticles = count;
}

void CParticleEmitter::RecycleDeadParticles()
{
  for (auto it = mLiveParticles.begin(); it != mLiveParticles.end();)
  {
    // next is taken before the splice because the splice moves the node into the free list, and
    // advancing it afterwards would walk that list instead.
    auto next = std::next(it);
    if ((*it)->mLifetime <= 0.0f)
    {
      (*it)->mIsAlive = false;
      mFreeParticles.splice(mFreeParticles.end(), mLiveParticles, it);  // relinks, no allocation
      --mCurrentParticleCount;
    }
    it = next;
  }
}

void CParticleEmitter::Emit()
{
  const float dt = FrameTime();
  mAccumulatedTime += dt;
  // A positive timer counts down and, once negative, stays negative, so emission stays off until
  // the timer is set again. Example: 0.5 with frames of 0.25 gives 0.25, then exactly 0, which is
  // pushed below zero.
  if (mEmitTimer != 0.0f)
  {
    mEmitTimer -= dt;
    // A timer that lands exactly on 0 has run out; 0 itself means "no limit".
    if (mEmitTimer == 0.0f)
      mEmitTimer = -std::numeric_limits<float>::min();
  }

  // At 10 particles per second the period is 0.1, so at dt of about 0.0167 the seventh frame's
  // 0.117 is due. A rate of 0 makes the period infinite, so nothing is ever due.
  const bool due = mEmitTimer >= 0.0f && mAccumulatedTime > 1.0f / mParticlesPerSecond;
  if (due)
    mAccumulatedTime = 0.0f;
  if (!due || !mIsEmitting || mCurrentParticleCount >= mMaxParticles)
    return;
  // The pool has at least mMaxParticles slots and the count equals the live list's length, so a
  // count below the limit leaves a free slot.
  if (mFreeParticles.empty())
    throw QuarnException("Something went horribly wrong");
  ++mCurrentParticleCount;
  Particle* particle = mFreeParticles.front();

  const float halfAngle = mEmissionAngle / 2.0f;
  // 45 degrees spreads the angle from -22.5 to 22.5 around the object's +x axis.
  const float angle = RandomBetween(-halfAngle, halfAngle);
  const float speed = RandomBetween(mMinSpeed, mMaxSpeed);
  const float boxY = RandomBetween(-mEBoxHeight, mEBoxHeight);
  const float boxX = RandomBetween(-mEBoxWidth, mEBoxWidth);
  const float lifetime = RandomBetween(mMinLifetime, mMaxLifetime);

  // Without a transform the particle starts from the world origin with an unturned direction and
  // offset.
  CTransform* transform = gameObject ? gameObject->transform : nullptr;
  XMFLOAT2 direction(std::cos(angle * kDegreesToRadians), std::sin(angle * kDegreesToRadians));
  XMFLOAT3 origin(0.0f, 0.0f, 0.0f);
  XMFLOAT2 offset(boxX, boxY);
  if (transform)
  {
    direction = TurnedDirection(BuildRotationMatrix(*transform), angle);
    XMFLOAT4X4 inverse;
    Matrix4Inverse(transform->GetWorldMatrix(), inverse);
    // The box offset as a column vector against the inverse's first two rows.
    offset = XMFLOAT2(boxX * inverse.m[0][0] + boxY * inverse.m[0][1], boxX * inverse.m[1][0] + boxY * inverse.m[1][1]);
    origin = transform->position;
  }
  particle->mVelocity = Vector(direction.x * speed, direction.y * speed, 0.0f, 0.0f);
  // w keeps the slot's previous value, and a velocity w of 0 means UpdateParticles never changes
  // it.
  particle->mPos = Vector(origin.x + offset.x, origin.y + offset.y, origin.z, particle->mPos.w);

  // k turns totals into per-second rates that reach the end values as the lifetime runs out: sizes
  // 1 to 0.1 over lifetime 2 give -0.45 per second. A lifetime of 0 gives k 0 and no change.
  const float k = lifetime != 0.0f ? 1.0f / lifetime : 0.0f;
  particle->mLifetime = lifetime;
  particle->mCustomData = Point3(0.0f, 0.0f, 0.0f, 1.0f);
  particle->mParticleSize = mStartSize;
  particle->mDeltaSize = (mEndSize - mStartSize) * k;
  particle->mColor = mStartColor;
  particle->mDeltaColor = Color((mEndColor.r - mStartColor.r) * k, (mEndColor.g - mStartColor.g) * k,
                                (mEndColor.b - mStartColor.b) * k, (mEndColor.a - mStartColor.a) * k);
  particle->mIsAlive = true;
  mLiveParticles.splice(mLiveParticles.end(), mFreeParticles, mFreeParticles.begin());
}

void CParticleEmitter::UpdateParticles()
{
  const float dt = FrameTime();
  Component* script = nullptr;
  if (mAreParticlesDynamic && gameObject)
    script = gameObject->FindComponent("CScript", true);
  // Posting needs a script component, only searched for on dynamic emitters, and an installed
  // poster.
  const bool post = script && sParticleUpdatePoster;

  const XMFLOAT3 a = mAcceleration;
  // Position takes v*dt + a*dt*dt/2 before velocity takes a*dt, which is exact for constant
  // acceleration. With a.y = -10 and dt = 0.1, y gains an extra -0.05 and velocity changes by -1.
  const float half = dt * dt * 0.5f;
  for (Particle* p : mLiveParticles)
  {
    p->mPos.x += p->mVelocity.x * dt + a.x * half;
    p->mPos.y += p->mVelocity.y * dt + a.y * half;
    p->mPos.z += p->mVelocity.z * dt + a.z * half;
    p->mPos.w += p->mVelocity.w * dt;
    p->mVelocity.x += a.x * dt;
    p->mVelocity.y += a.y * dt;
    p->mVelocity.z += a.z * dt;
    p->mParticleSize += p->mDeltaSize * dt;
    p->mColor.r += p->mDeltaColor.r * dt;
    p->mColor.g += p->mDeltaColor.g * dt;
    p->mColor.b += p->mDeltaColor.b * dt;
    p->mColor.a += p->mDeltaColor.a * dt;
    p->mLifetime -= dt;
    // Each particle is posted after its own step, so the script sees this frame's values.
    if (post)
      sParticleUpdatePoster(script, p);
  }
}

void CParticleEmitter::UpdateBounds()
{
  CTransform* transform = gameObject ? gameObject->transform : nullptr;
  const XMFLOAT2 p = transform ? XMFLOAT2(transform->position.x, transform->position.y) : XMFLOAT2(0.0f, 0.0f);
  const float h = mEmissionAngle / 2.0f * kDegreesToRadians;
  // f is the farthest a particle travels at maximum speed over maximum lifetime.
  const float f = mMaxSpeed * mMaxLifetime;

  float upper = std::sin(h), lower = std::sin(-h);
  // Past a half-angle of 90 degrees the cone opens backward and its sine no longer bounds y, so
  // the full -1 to 1 span is taken.
  if (mEmissionAngle / 2.0f > 90.0f)
  {
    upper = 1.0f;
    lower = -1.0f;
  }
  const float edgeX = std::cos(h);
  const float t = mMaxLifetime;
  // Example: angle 90, max speed 3, max lifetime 2, no acceleration, at the origin: f = 6 and the
  // other points are (4.24, 4.24), (4.24, -4.24), (6, 0) and (6, 6).
  const XMFLOAT2 points[5] = {
      p,
      XMFLOAT2(p.x + f * edgeX, p.y + f * upper),
      XMFLOAT2(p.x + f * edgeX, p.y + f * lower),
      XMFLOAT2(p.x + f, p.y),
      XMFLOAT2(p.x + f + mAcceleration.x * t * t / 2.0f, p.y + f + mAcceleration.y * t * t / 2.0f),
  };
  float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
  for (const XMFLOAT2& q : points)
  {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  // Continuing the example, x spans 0..6 and y spans -4.24..6, giving center (3, 0.88) and half
  // sizes 3 and 5.12 before the emission box is added.
  const XMFLOAT2 c((x0 + x1) / 2.0f, (y0 + y1) / 2.0f);
  const float hx = (x1 - x0) / 2.0f + mEBoxWidth;
  const float hy = (y1 - y0) / 2.0f + mEBoxHeight;

  XMFLOAT4X4 rotation;
  XMStoreFloat4x4(&rotation, XMMatrixIdentity());
  if (transform)
    rotation = BuildRotationMatrix(*transform);
  auto corner = [&](float dx, float dy) {
    const XMFLOAT2 r = Rotate(rotation, dx, dy);
    return XMFLOAT3(c.x + r.x, c.y + r.y, 0.0f);
  };
  // The corners run clockwise from top left, the order IsVisible splits into two triangles.
  mReachTopLeft = corner(-hx, hy);
  mReachTopRight = corner(hx, hy);
  mReachBottomRight = corner(hx, -hy);
  mReachBottomLeft = corner(-hx, -hy);
}

void CParticleEmitter::Draw()
{
  Renderer* renderer = Renderer::getInstance();
  if (!renderer->mDebugDraw)
    return;
  CTransform* transform = gameObject ? gameObject->transform : nullptr;
  XMFLOAT4X4 rotation;
  XMStoreFloat4x4(&rotation, XMMatrixIdentity());
  XMFLOAT3 origin(0.0f, 0.0f, 0.0f);
  if (transform)
  {
    rotation = BuildRotationMatrix(*transform);
    origin = transform->position;
  }

  const float h = mEmissionAngle / 2.0f;
  // Each cone edge is drawn one unit long from the position, whatever the speeds.
  for (float edge : {h, -h})
  {
    const XMFLOAT2 d = TurnedDirection(rotation, edge);
    QueueLine(renderer, origin, XMFLOAT3(origin.x + d.x, origin.y + d.y, origin.z));
  }
  if (mDrawBoundingBox)
  {
    const XMFLOAT3 reach[4] = {mReachTopLeft, mReachTopRight, mReachBottomRight, mReachBottomLeft};
    QueueLoop(renderer, reach);
  }
  if (mDrawEmissionBox)
  {
    XMFLOAT3 box[4];
    const float sx[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    const float sy[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int i = 0; i < 4; ++i)
    {
      const XMFLOAT2 r = Rotate(rotation, sx[i] * mEBoxWidth, sy[i] * mEBoxHeight);
      box[i] = XMFLOAT3(origin.x + r.x, origin.y + r.y, 0.0f);
    }
    QueueLoop(renderer, box);
  }
}

void CParticleEmitter::Refresh()
{
  Update();
  // Only the object the editor reports as selected keeps its particles; with no test installed, or
  // no object, all are killed after the update.
  if (!gameObject || sSelectedObjectTest == nullptr || !sSelectedObjectTest(gameObject))
    KillAllParticles();
}

void CParticleEmitter::KillAllParticles()
{
  // Flags are cleared first so every pointer a script holds sees its particle dead; the splice
  // then moves the whole list at once.
  for (Particle* particle : mLiveParticles)
    particle->mIsAlive = false;
  mFreeParticles.splice(mFreeParticles.end(), mLiveParticles);
  mCurrentParticleCount = 0;
}

void RegisterCParticleEmitter()
{
  using E = CParticleEmitter;
  // Each entry gives the registry a type name, a name, the member's byte offset and its size.
  static const ComponentProperty properties[] = {
      {"bool", " mIsEmitting", COMPONENT_MEMBER_OFFSET(E, mIsEmitting), sizeof(bool)},
      {"bool", " mAreParticlesDynamic", COMPONENT_MEMBER_OFFSET(E, mAreParticlesDynamic), sizeof(bool)},
      {"bool", " mDrawEmissionBox", COMPONENT_MEMBER_OFFSET(E, mDrawEmissionBox), sizeof(bool)},
      {"bool", " mDrawBoundingBox", COMPONENT_MEMBER_OFFSET(E, mDrawBoundingBox), sizeof(bool)},
      {"int", "  mMaxParticles", COMPONENT_MEMBER_OFFSET(E, mMaxParticles), sizeof(int)},
      {"float", "mEmissionAngle", COMPONENT_MEMBER_OFFSET(E, mEmissionAngle), sizeof(float)},
      {"float", "mEmitTimer", COMPONENT_MEMBER_OFFSET(E, mEmitTimer), sizeof(float)},
      {"float", "mParticlesPerSecond", COMPONENT_MEMBER_OFFSET(E, mParticlesPerSecond), sizeof(float)},
      {"float", "mMinSpeed", COMPONENT_MEMBER_OFFSET(E, mMinSpeed), sizeof(float)},
      {"float", "mMaxSpeed", COMPONENT_MEMBER_OFFSET(E, mMaxSpeed), sizeof(float)},
      {"float", "mMinLifetime", COMPONENT_MEMBER_OFFSET(E, mMinLifetime), sizeof(float)},
      {"float", "mMaxLifetime", COMPONENT_MEMBER_OFFSET(E, mMaxLifetime), sizeof(float)},
      {"float", "mStartSize", COMPONENT_MEMBER_OFFSET(E, mStartSize), sizeof(float)},
      {"float", "mEndSize", COMPONENT_MEMBER_OFFSET(E, mEndSize), sizeof(float)},
      {"float", "mEBoxWidth", COMPONENT_MEMBER_OFFSET(E, mEBoxWidth), sizeof(float)},
      {"float", "mEBoxHeight", COMPONENT_MEMBER_OFFSET(E, mEBoxHeight), sizeof(float)},
      {"Color", "mStartColor", COMPONENT_MEMBER_OFFSET(E, mStartColor), sizeof(Color)},
      {"Color", "mEndColor", COMPONENT_MEMBER_OFFSET(E, mEndColor), sizeof(Color)},
      {"XMFLOAT3", "mAcceleration", COMPONENT_MEMBER_OFFSET(E, mAcceleration), sizeof(XMFLOAT3)},
  };
  RegisterComponentClass<CParticleEmitter>(properties);
}
