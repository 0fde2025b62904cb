#pragma once

#include <cstdint>

#include "objects/Component.h"
#include "objects/Point4.h"
#include "objects/Vector4.h"
#include "platform/dxmath/DirectXMath.h"

class CollisionShape;

// The rigid-body component: tunables, motion state and the collision shape of
// one body moving in the XY plane. Mass 0 makes the body static.
class CPhysics : public Component
{
public:
  static const char* ClassName() { return "CPhysics"; }

  CPhysics();
  ~CPhysics() override;
  CPhysics(const CPhysics&) = delete;
  CPhysics& operator=(const CPhysics&) = delete;

  void Initialize() override;
  void SetDefaults() override;
  // The debug control keys, while mIsControl is set.
  void Update() override;
  void Free() override {}
  // The debug outline of the shape.
  void Draw() override;
  Component* Clone() override;
  // Copies the archived members (not the shape, dtScale or mIsJump).
  virtual void CopyFrom(const CPhysics& other);

  // Script methods.
  void SetMass(float mass);
  void SetInertia(float mass);
  void SetFriction(float friction);
  void SetRestitution(float res);
  void AddForce(float x, float y, float z);
  void SetVelocity(float x, float y, float z);
  void SetForceToZero();
  void ClearAcceYtoZero();
  void SetRotation(float val);
  void SetIsSleep(bool switcher);
  float GetMass() const { return mMass; }
  float GetInverseMass() const { return mI_Mass; }
  const float& GetInertia() const { return mInertia; }
  const float& GetInvInertia() const { return mInveInertia; }
  float GetFriction() const { return mFriction; }
  float GetRestitution() const { return mRestitution; }
  float GetRotation() const { return mRotation; }
  const float& GetAngVelocity() const { return mAngVelocity; }
  bool GetStatus() const { return mIsActive; }
  bool GetIsControl() const { return mIsControl; }
  bool GetIsCollision() const { return mIsCollision; }
  bool GetIsSleep() const { return mIsSleep; }

  // One fixed step of this body's motion (the engine calls it for every body).
  void Integrate();
  // velocity += impulse x inverse mass; angular velocity from r x impulse.
  void ApplyImpulse(const Vector4& impulse, const Vector4& r);
  // The transform's world matrix, and the inverse of its rotation, in column form.
  XMFLOAT4X4 GetWorldMatrix() const;
  XMFLOAT4X4 GetInverseWorldMatrix() const;
  // Replaces the shape: 0 OBB, 1 Circle, 2 Box, 3 GenericShape; others make none.
  void CreateCollisionShape(int index);
  // Makes the held shape follow mCollisionShapeInt and refreshes it.
  void SyncCollisionShape();

  int32_t mCollisionShapeInt = 1;
  int32_t mCollisionID = 0;
  float mInertia = 0.0f;
  float mMass = 0.0f;
  float mFriction = 0.0f;
  float mDampingX = 0.9f;
  float mDampingY = 0.99f;
  float mDampingRot = 0.99f;
  float mRestitution = 0.0f;
  float mWidthScale = 1.0f;
  float mHeightScale = 1.0f;
  float mOffsetCenterX = 0.0f;
  float mOffsetCenterY = 0.0f;
  float dtScale = 1.0f;
  bool mIsControl = false;
  bool mIsActive = true;
  bool mIsForceActive = false;
  bool mIsSleep = false;
  bool mIsTriggered = false;
  bool mIsJoint = false;
  bool mIsGravityOn = true;
  float mRotation = 0.0f;
  float mAngVelocity = 0.0f;
  Point4 mPosition;
  Point4 mPrevPosition;
  Vector4 mVelocity;
  Vector4 mAcceleration;
  Vector4 mAccumulatedForce;
  Vector4 mAngAccel;
  Vector4 mAngPos;
  float mMotion = 1.0f;
  float mI_Mass = 0.0f;
  float mInveInertia = 0.0f;
  float mPreRotation = 0.0f;
  bool mIsCollision = false;
  bool mIsJump = false;
  bool mIsStatic = true;
  bool mIsMovingStatic = false;
  CollisionShape* mCollisionData = nullptr;

  // Collision id outside the 10 x 10 table already reported (not archived).
  bool mBadCollisionIdLogged = false;
  // The contact solver's entry for this body in its current solve (valid
  // while mSolverStamp matches the solve's; not archived).
  uint32_t mSolverStamp = 0;
  int32_t mSolverIndex = -1;

private:
  friend class boost::serialization::access;

  void SyncFromTransform();
  void UpdateMassState();
  void ComputeAcceleration();
  void IntegrateVelocity();
  void DestroyShape();
};

// Registers the class and its editable members with the component registry.
void RegisterCPhysics();
