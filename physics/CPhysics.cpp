/*
 * Runs one body of the physics step and keeps it tied to its game object's transform. Each step,
 * Integrate pulls the pose from the transform, refreshes the mass values and the shape chosen by
 * mCollisionShapeInt, then turns forces into velocity and velocity into position and rotation over
 * kStep times dtScale. Forces from scripts (AddForce) and from the keyboard (Update, when
 * mIsControl) accumulate until Integrate clears them at the end of the step. The body owns its
 * shape, made by CreateCollisionShape and deleted by DestroyShape; Draw outlines OBB and generic
 * shapes when debug drawing is on.
 */
#include "physics/CPhysics.h"

#include <cmath>

#include "core/MathHelpers.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "physics/Box.h"
#include "physics/Circle.h"
#include "physics/GenericShape.h"
#include "physics/OBB.h"
#include "physics/PhysicEngine.h"
#include "physics/PhysicsMath.h"
#include "platform/input/KeyState.h"
#include "render/Renderer.h"

namespace
{
// The step constant: 1/60 s as stored.
constexpr float kStep = PhysicEngine::kStep;
// A transform position closer than this to the body's own counts as unmoved; anything farther is
// taken as a move made from outside the step.
constexpr float kTeleportTolerance = 0.0001f;

bool Near(float a, float b) { return std::fabs(a - b) < kTeleportTolerance; }

CTransform* TransformOf(const CPhysics& body) { return body.gameObject ? body.gameObject->transform : nullptr; }

// The high bit of GetAsyncKeyState is set while the key is held down.
bool KeyDown(int vKey) { return (GetAsyncKeyState(vKey) & 0x8000) != 0; }

void PushWhiteLine(Renderer* renderer, const Point4& a, const Point4& b)
{
  if (!renderer->mDebugDraw)
    return;
  renderer->PushDebugLine({XMFLOAT3(a[0], a[1], a[2]), XMFLOAT3(b[0], b[1], b[2]), Color(1, 1, 1, 1)});
}
}  // namespace

CPhysics::CPhysics() = default;

CPhysics::~CPhysics()
{
  DestroyShape();
  // The engine's body list lives until its next step: a ray cast before it
  // (a script ending with its level) must not find this body.
  PhysicEngine::GetInstance()->ForgetBody(this);
}

void CPhysics::DestroyShape()
{
  delete mCollisionData;
  mCollisionData = nullptr;
}

// The position is taken without the centre offsets, and shape index 0 is an OBB, so every
// initialized body starts with an OBB and collision on.
void CPhysics::Initialize()
{
  CTransform* t = TransformOf(*this);
  if (t)
  {
    mPosition = Point4(t->position.x, t->position.y, t->position.z, 1.0f);
    mRotation = t->rotation.z;
  }
  mIsCollision = true;
  CreateCollisionShape(0);
}

void CPhysics::SetDefaults() { myType = ClassName(); }

void CPhysics::Update()
{
  // Forces pile up each frame a key is held, until Integrate clears them. 'P' and 'J' both push
  // +300 along x, so holding both adds 600.
  if (!mIsControl)
    return;
  struct KeyForce
  {
    int key;
    float x, y;
  };
  static const KeyForce kKeys[] = {{'P', 300, 0}, {'G', -300, 0}, {'J', 300, 0}, {'Y', 0, 1000}, {'H', 0, -300}};
  for (const KeyForce& k : kKeys)
  {
    if (!KeyDown(k.key))
      continue;
    mAccumulatedForce[0] += k.x;
    mAccumulatedForce[1] += k.y;
    if (k.key == 'Y')
      mIsJump = false;
    mIsSleep = false;
    mIsMovingStatic = true;
  }
}

void CPhysics::Draw()
{
  if (!mCollisionData)
    return;
  CTransform* t = TransformOf(*this);
  // A shape the step has not marked as updated is brought up to date here first, so the outline
  // matches the transform.
  if (!mCollisionData->mUpdated && t)
  {
    SyncCollisionShape();
    mPosition = Point4(t->position.x + mOffsetCenterX, t->position.y + mOffsetCenterY, t->position.z, 1.0f);
    if (mCollisionData)
      mCollisionData->Update();
  }
  // SyncCollisionShape can delete the shape when no shape is requested, so it is checked again.
  if (!mCollisionData)
    return;
  Renderer* renderer = Renderer::getInstance();
  if (mCollisionData->id == IdOBB)
  {
    const Point4* c = static_cast<OBB*>(mCollisionData)->corners;
    for (int i = 0; i < 4; ++i)
      PushWhiteLine(renderer, c[i], c[(i + 1) % 4]);
  }
  else if (mCollisionData->id == IdGeneric && t)
  {
    const std::vector<Point4>& v = static_cast<GenericShape*>(mCollisionData)->vertices;
    // Generic shape vertices are local and are placed through the transform's world matrix.
    const XMFLOAT4X4 world = physmath::ColumnForm(t->mWorld);
    for (size_t i = 0; i < v.size(); ++i)
      PushWhiteLine(renderer, physmath::MulColumn(world, v[i]), physmath::MulColumn(world, v[(i + 1) % v.size()]));
  }
}

Component* CPhysics::Clone() { return CloneComponent(*this); }

// The shape itself is not copied (nor dtScale or mIsJump); the copy's next SyncCollisionShape
// builds one from mCollisionShapeInt.
void CPhysics::CopyFrom(const CPhysics& other)
{
  if (&other == this)
    return;
  mInertia = other.mInertia;
  mMass = other.mMass;
  mFriction = other.mFriction;
  mDampingX = other.mDampingX;
  mDampingY = other.mDampingY;
  mRotation = other.mRotation;
  mRestitution = other.mRestitution;
  mAngVelocity = other.mAngVelocity;
  mPosition = other.mPosition;
  mPrevPosition = other.mPrevPosition;
  mVelocity = other.mVelocity;
  mAcceleration = other.mAcceleration;
  mAccumulatedForce = other.mAccumulatedForce;
  mAngAccel = other.mAngAccel;
  mAngPos = other.mAngPos;
  mMotion = other.mMotion;
  mI_Mass = other.mI_Mass;
  mInveInertia = other.mInveInertia;
  mPreRotation = other.mPreRotation;
  mIsCollision = other.mIsCollision;
  mIsForceActive = other.mIsForceActive;
  mIsActive = other.mIsActive;
  mIsStatic = other.mIsStatic;
  mIsControl = other.mIsControl;
  mIsSleep = other.mIsSleep;
  mDampingRot = other.mDampingRot;
  mIsTriggered = other.mIsTriggered;
  mWidthScale = other.mWidthScale;
  mHeightScale = other.mHeightScale;
  mCollisionShapeInt = other.mCollisionShapeInt;
  mIsJoint = other.mIsJoint;
  mOffsetCenterX = other.mOffsetCenterX;
  mOffsetCenterY = other.mOffsetCenterY;
  mIsGravityOn = other.mIsGravityOn;
  mIsMovingStatic = other.mIsMovingStatic;
  mCollisionID = other.mCollisionID;
  CopyBase(const_cast<CPhysics*>(&other));
}

// --- Script methods -------------------------------------------------------

void CPhysics::SetMass(float mass)
{
  // Zero or negative mass makes the body massless and puts it to sleep; mIsStatic follows at the
  // next UpdateMassState. A mass of 4 gives an inverse mass of 0.25.
  if (mass <= 0.0f)
  {
    mMass = 0.0f;
    mIsSleep = true;
  }
  else
  {
    mIsStatic = false;
    mMass = mass;
  }
  mI_Mass = mMass > 0.0f ? 1.0f / mMass : 0.0f;
}

void CPhysics::SetInertia(float value)
{
  // Ignored on a massless body; a value of zero or less stores zero inertia and zero inverse.
  if (mMass == 0.0f)
    return;
  mInertia = value > 0.0f ? value : 0.0f;
  mInveInertia = value > 0.0f ? 1.0f / value : 0.0f;
}

void CPhysics::SetFriction(float friction) { mFriction = friction > 0.0f ? friction : 0.0f; }
void CPhysics::SetRestitution(float res) { mRestitution = res; }

void CPhysics::AddForce(float x, float y, float z)
{
  mIsSleep = false;
  mAccumulatedForce[0] += x;
  mAccumulatedForce[1] += y;
  mAccumulatedForce[2] += z;
  // Lets a static body move on this step; Integrate clears the flag again.
  mIsMovingStatic = true;
}

// This does not wake the body: a sleeping body skips IntegrateVelocity, but Integrate still moves
// it by this velocity.
void CPhysics::SetVelocity(float x, float y, float z)
{
  mVelocity[0] = x;
  mVelocity[1] = y;
  mVelocity[2] = z;
  mIsMovingStatic = true;
}

void CPhysics::SetForceToZero() { mAccumulatedForce = Vector4(); }
void CPhysics::ClearAcceYtoZero() { mAcceleration[1] = 0.0f; }
void CPhysics::SetRotation(float val) { mRotation = val; }
void CPhysics::SetIsSleep(bool switcher) { mIsSleep = switcher; }

// --- The step ---------------------------------------------------------------

void CPhysics::Integrate()
{
  // Runs before the active check, so even an inactive body follows its transform.
  SyncFromTransform();
  if (!mIsActive)
    return;
  UpdateMassState();
  SyncCollisionShape();
  // A static body that nothing moved this step sleeps and keeps the pose taken from the transform.
  if (mIsStatic && !mIsMovingStatic)
  {
    mIsSleep = true;
    return;
  }
  ComputeAcceleration();
  if (!mIsSleep)
    IntegrateVelocity();
  // With dtScale 1, a velocity of 60 along x moves the body 1 unit per step.
  const float h = kStep * dtScale;
  for (int i = 0; i < 4; ++i)
    mPosition[i] = mPrevPosition[i] + mVelocity[i] * h;
  mPreRotation = mRotation;
  mRotation += mAngVelocity * h;
  // Forces and the moving-static flag last for one step only.
  mAccumulatedForce = Vector4();
  mIsMovingStatic = false;
}

void CPhysics::SyncFromTransform()
{
  CTransform* t = TransformOf(*this);
  if (!t)
    return;
  const XMFLOAT3 p = t->position;
  const bool unmoved =
      Near(p.x, mPosition[0]) && Near(p.y, mPosition[1]) && Near(p.z, mPosition[2]) && Near(1.0f, mPosition[3]);
  // A matching transform means only the step moved the body, so last step's pose becomes the
  // previous one. Otherwise the previous pose is taken from the transform and the body is woken,
  // so the jump is not turned into velocity.
  if (unmoved)
  {
    mPrevPosition = mPosition;
    mPreRotation = mRotation;
  }
  else
  {
    mPrevPosition = Point4(p.x, p.y, p.z, 1.0f);
    mPreRotation = t->rotation.z;
    mIsSleep = false;
  }
  mPrevPosition[0] += mOffsetCenterX;
  mPrevPosition[1] += mOffsetCenterY;
  mPosition = Point4(p.x + mOffsetCenterX, p.y + mOffsetCenterY, p.z, 1.0f);
  mRotation = t->rotation.z;
}

void CPhysics::UpdateMassState()
{
  // A massless body is static: its velocity becomes the distance from the previous pose unless
  // something moves it this step, and its inverse mass and inertia are zero.
  if (mMass == 0.0f)
  {
    if (!mIsMovingStatic)
    {
      mAccumulatedForce = Vector4();
      mVelocity = physmath::Sub(mPosition, mPrevPosition);
    }
    mIsStatic = true;
    mInertia = mI_Mass = mInveInertia = 0.0f;
  }
  else
  {
    mIsStatic = false;
    // The inverses are worked out again each step, so an mMass or mInertia changed through the
    // property table takes effect.
    mI_Mass = 1.0f / mMass;
    mInveInertia = mInertia != 0.0f ? 1.0f / mInertia : 0.0f;
  }
}

void CPhysics::SyncCollisionShape()
{
  // A request outside 0..3 is treated as "no shape".
  int32_t requested = IdNone;
  // 1 is an OBB, 2 a circle, 3 a generic shape; any other value, 0 included, turns collision off.
  switch (mCollisionShapeInt)
  {
    case 1:
      requested = IdOBB;
      break;
    case 2:
      requested = IdCircle;
      break;
    case 3:
      requested = IdGeneric;
      break;
    default:
      mIsCollision = false;
      break;
  }
  // A shape of the requested kind is kept and updated; any other shape is deleted and, when a kind
  // is requested, replaced.
  if (mCollisionData && mCollisionData->id == requested)
  {
    mCollisionData->Update();
  }
  else
  {
    if (mCollisionData)
    {
      DestroyShape();
      mIsCollision = false;
    }
    if (requested != IdNone)
    {
      mIsCollision = true;
      CreateCollisionShape(requested - 1);
    }
  }
  // Marks the shape as current, so Draw does not redo it this step.
  if (mCollisionData)
    mCollisionData->mUpdated = true;
}

void CPhysics::ComputeAcceleration()
{
  // Jointed bodies and static bodies that nothing moved get no acceleration.
  if ((mIsStatic && !mIsMovingStatic) || mIsJoint)
  {
    mAcceleration = Vector4();
    return;
  }
  // A moved static body has zero inverse mass, so its force is scaled by 0.1 instead: a force of
  // 300 gives 30.
  const float factor = mIsStatic ? 0.1f : mI_Mass;
  mAcceleration = physmath::Scale(mAccumulatedForce, factor);
  if (mIsGravityOn)
  {
    const Vector4& g = PhysicEngine::GetInstance()->mGravity;
    for (int i = 0; i < 4; ++i)
      mAcceleration[i] += g[i];
  }
}

void CPhysics::IntegrateVelocity()
{
  const float h = kStep * dtScale;
  // Velocity is updated before Integrate uses it for the position.
  for (int i = 0; i < 4; ++i)
    mVelocity[i] += mAcceleration[i] * h;
  // Damping multiplies once per step: a factor of 0.99 takes off 1% each step. Angular velocity is
  // damped here but never accelerated.
  mVelocity[0] *= mDampingX;
  mVelocity[1] *= mDampingY;
  mAngVelocity *= mDampingRot;
}

void CPhysics::CreateCollisionShape(int index)
{
  // The new shape is made before the old one is deleted; an index outside 0..3 keeps the current
  // shape.
  CollisionShape* shape = nullptr;
  switch (index)
  {
    case 0:
      shape = new OBB(this);
      break;
    case 1:
      shape = new Circle(this);
      break;
    case 2:
      shape = new Box(this);
      break;
    case 3:
      shape = new GenericShape(this);
      break;
    default:
      return;
  }
  DestroyShape();
  mCollisionData = shape;
  mCollisionData->Update();
}

void CPhysics::ApplyImpulse(const Vector4& impulse, const Vector4& r)
{
  // Velocity and angular velocity change through the inverse mass and inertia, with r as the lever
  // arm.
  physmath::AddImpulse(mVelocity, mAngVelocity, mI_Mass, mInveInertia, impulse, r);
}

XMFLOAT4X4 CPhysics::GetWorldMatrix() const
{
  CTransform* t = TransformOf(*this);
  // Without a transform, the identity is returned.
  return t ? physmath::ColumnForm(t->mWorld) : physmath::Identity();
}

XMFLOAT4X4 CPhysics::GetInverseWorldMatrix() const
{
  CTransform* t = TransformOf(*this);
  if (!t)
    return physmath::Identity();
  XMFLOAT4X4 inverse;
  // Inverts the transform's mRotation, not its mWorld, so this undoes only what mRotation holds.
  Matrix4Inverse(physmath::ColumnForm(t->mRotation), inverse);
  return inverse;
}

void RegisterCPhysics()
{
  // Names each exposed member with its type, offset and size; members not listed, such as
  // position, velocity and mIsStatic, cannot be reached through this table.
  static const ComponentProperty props[] = {
      {"int", "mCollisionShapeInt", COMPONENT_MEMBER_OFFSET(CPhysics, mCollisionShapeInt), sizeof(int32_t)},
      {"int", "mCollisionID", COMPONENT_MEMBER_OFFSET(CPhysics, mCollisionID), sizeof(int32_t)},
      {"float", "mInertia", COMPONENT_MEMBER_OFFSET(CPhysics, mInertia), sizeof(float)},
      {"float", "mMass", COMPONENT_MEMBER_OFFSET(CPhysics, mMass), sizeof(float)},
      {"float", "mFriction", COMPONENT_MEMBER_OFFSET(CPhysics, mFriction), sizeof(float)},
      {"float", "mDampingX", COMPONENT_MEMBER_OFFSET(CPhysics, mDampingX), sizeof(float)},
      {"float", "mDampingY", COMPONENT_MEMBER_OFFSET(CPhysics, mDampingY), sizeof(float)},
      {"float", "mDampingRot", COMPONENT_MEMBER_OFFSET(CPhysics, mDampingRot), sizeof(float)},
      {"float", "mRestitution", COMPONENT_MEMBER_OFFSET(CPhysics, mRestitution), sizeof(float)},
      {"float", "mWidthScale", COMPONENT_MEMBER_OFFSET(CPhysics, mWidthScale), sizeof(float)},
      {"float", "mHeightScale", COMPONENT_MEMBER_OFFSET(CPhysics, mHeightScale), sizeof(float)},
      {"float", "mOffsetCenterX", COMPONENT_MEMBER_OFFSET(CPhysics, mOffsetCenterX), sizeof(float)},
      {"float", "mOffsetCenterY", COMPONENT_MEMBER_OFFSET(CPhysics, mOffsetCenterY), sizeof(float)},
      {"float", "dtScale", COMPONENT_MEMBER_OFFSET(CPhysics, dtScale), sizeof(float)},
      {"bool", "mIsControl", COMPONENT_MEMBER_OFFSET(CPhysics, mIsControl), sizeof(bool)},
      {"bool", "mIsActive", COMPONENT_MEMBER_OFFSET(CPhysics, mIsActive), sizeof(bool)},
      {"bool", "mIsForceActive", COMPONENT_MEMBER_OFFSET(CPhysics, mIsForceActive), sizeof(bool)},
      {"bool", "mIsSleep", COMPONENT_MEMBER_OFFSET(CPhysics, mIsSleep), sizeof(bool)},
      {"bool", "mIsTriggered", COMPONENT_MEMBER_OFFSET(CPhysics, mIsTriggered), sizeof(bool)},
      {"bool", "mIsJoint", COMPONENT_MEMBER_OFFSET(CPhysics, mIsJoint), sizeof(bool)},
      {"bool", "mIsGravityOn", COMPONENT_MEMBER_OFFSET(CPhysics, mIsGravityOn), sizeof(bool)},
  };
  RegisterComponentClass<CPhysics>(props);
}
