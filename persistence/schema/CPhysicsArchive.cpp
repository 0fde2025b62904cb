/*
 * Archives the physics component and its collision shapes. The body's members go in version groups
 * up to 9, with the shape pointer at the end of the first group. A shape body archives its
 * CollisionShape part and then its own extent, and each shape is refreshed from its body when its
 * pass ends. Reading a shape takes ownership of the new object and drops the one held before.
 */
#include "persistence/schema/CPhysicsArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "objects/GameObject.h"
#include "persistence/ObjectArchives.h"
#include "persistence/ValueArchives.h"
#include "persistence/schema/ArchiveOwnership.h"
#include "physics/GenericShape.h"

namespace
{

template <class Archive>
void ArchiveShape(Archive& ar, CPhysics& physics)
{
  if constexpr (Archive::is_saving::value)
  {
    // No key and no form for the generic shape: it is written as none.
    // Nothing is lost, the step builds it again from the owner's mesh.
    CollisionShape* shape = physics.mCollisionData;
    if (dynamic_cast<GenericShape*>(shape))
      shape = nullptr;
    ArchiveMember(ar, "mCollisionData", shape);
  }
  else
  {
    // A failed read keeps the shape held before; a shape already owned
    // by another body is not taken.
    CollisionShape* read = nullptr;
    const bool ok = ArchiveMember(ar, "mCollisionData", read);
    // A read that failed but still left an object goes on below and is taken like a good one.
    if (!ok && !read)
      return;
    // ClaimOnce turns away an object another holder already claimed in this archive; the body then
    // ends with no shape, because the old shape is dropped below.
    if (read && !ArchiveOwnership::ClaimOnce(ar, read))
      read = nullptr;
    // The old shape is deleted only when it is not the object just read, so a read that hands back
    // the pointer already held does not free what it keeps.
    if (read != physics.mCollisionData)
      delete physics.mCollisionData;
    physics.mCollisionData = read;
  }
}

// Three floats in the array form.
template <class Archive>
void ArchiveCorner(Archive& ar, const char* name, XMFLOAT3& corner)
{
  // Saving copies the corner into the array; loading overwrites all three slots, so a file's [1,
  // 2, 0.5] becomes XMFLOAT3(1, 2, 0.5).
  float xyz[3] = {corner.x, corner.y, corner.z};
  ArchiveMember(ar, name, xyz);
  if constexpr (Archive::is_loading::value)
    corner = XMFLOAT3(xyz[0], xyz[1], xyz[2]);
}

// A shape is refreshed from its body after each pass, written or read; not
// without a body, an owner and its transform to refresh from.
void Refresh(CollisionShape& shape)
{
  const CPhysics* body = shape.cphysics;
  // Update runs only when the body, its owner and the owner's transform are all present; if any is
  // missing, the shape keeps its archived values.
  if (body && body->gameObject && body->gameObject->transform)
    shape.Update();
}

}  // namespace

template <class Archive>
void serialize(Archive& ar, CPhysics& physics, const unsigned int version)
{
  ArchiveBase<Component>(ar, "Component", physics);
  // Group 1 ends with the shape, so in every file the shape element stands between mIsSleep and
  // the version 2 members.
  if (GateFrom(version, 1))
  {
    ArchiveMember(ar, "mInertia", physics.mInertia);
    ArchiveMember(ar, "mMass", physics.mMass);
    ArchiveMember(ar, "mFriction", physics.mFriction);
    ArchiveMember(ar, "mDampingX", physics.mDampingX);
    ArchiveMember(ar, "mDampingY", physics.mDampingY);
    ArchiveMember(ar, "mRotation", physics.mRotation);
    ArchiveMember(ar, "mRestitution", physics.mRestitution);
    ArchiveMember(ar, "mAngVelocity", physics.mAngVelocity);
    ArchiveMember(ar, "mPosition", physics.mPosition);
    ArchiveMember(ar, "mPrevPosition", physics.mPrevPosition);
    ArchiveMember(ar, "mVelocity", physics.mVelocity);
    ArchiveMember(ar, "mAcceleration", physics.mAcceleration);
    ArchiveMember(ar, "mAccumulatedForce", physics.mAccumulatedForce);
    ArchiveMember(ar, "mAngAccel", physics.mAngAccel);
    ArchiveMember(ar, "mAngPos", physics.mAngPos);
    ArchiveMember(ar, "mMotion", physics.mMotion);
    ArchiveMember(ar, "mI_Mass", physics.mI_Mass);
    ArchiveMember(ar, "mInveInertia", physics.mInveInertia);
    ArchiveMember(ar, "mPreRotation", physics.mPreRotation);
    ArchiveMember(ar, "mIsCollision", physics.mIsCollision);
    ArchiveMember(ar, "mIsForceActive", physics.mIsForceActive);
    ArchiveMember(ar, "mIsActive", physics.mIsActive);
    ArchiveMember(ar, "mIsStatic", physics.mIsStatic);
    ArchiveMember(ar, "mIsControl", physics.mIsControl);
    ArchiveMember(ar, "mIsSleep", physics.mIsSleep);
    ArchiveShape(ar, physics);
  }
  // Each later version appends its members after the earlier ones; a new member needs a new gate
  // and a raise of the class version from 9.
  if (GateFrom(version, 2))
  {
    ArchiveMember(ar, "mDampingRot", physics.mDampingRot);
    ArchiveMember(ar, "mIsTriggered", physics.mIsTriggered);
  }
  if (GateFrom(version, 3))
  {
    ArchiveMember(ar, "mWidthScale", physics.mWidthScale);
    ArchiveMember(ar, "mHeightScale", physics.mHeightScale);
  }
  if (GateFrom(version, 4))
    ArchiveMember(ar, "mCollisionShapeInt", physics.mCollisionShapeInt);
  if (GateFrom(version, 5))
    ArchiveMember(ar, "mIsJoint", physics.mIsJoint);
  if (GateFrom(version, 6))
  {
    ArchiveMember(ar, "mOffsetCenterX", physics.mOffsetCenterX);
    ArchiveMember(ar, "mOffsetCenterY", physics.mOffsetCenterY);
  }
  if (GateFrom(version, 7))
    ArchiveMember(ar, "mIsGravityOn", physics.mIsGravityOn);
  if (GateFrom(version, 8))
    ArchiveMember(ar, "mIsMovingStatic", physics.mIsMovingStatic);
  if (GateFrom(version, 9))
    ArchiveMember(ar, "mCollisionID", physics.mCollisionID);
}

template <class Archive>
void serialize(Archive& ar, CollisionShape& shape, const unsigned int version)
{
  ArchiveBase<IRegisterable>(ar, "IRegisterable", shape);
  if (!GateFrom(version, 1))
    return;
  // The id passes through the int32_t form of the member helper.
  ArchiveMemberAs<int32_t>(ar, "id", shape.id);
  // The back pointer is archived as a pointer, and Refresh later reads it to find the body to
  // update from.
  ArchiveMember(ar, "cphysics", shape.cphysics);
  ArchiveMember(ar, "IsActivate", shape.IsActivate);
}

template <class Archive>
void serialize(Archive& ar, Box& shape, const unsigned int version)
{
  ArchiveBase<CollisionShape>(ar, "CollisionShape", shape);
  if (GateFrom(version, 1))
  {
    // The corners are written max before min in the array form and are read back in that order.
    ArchiveCorner(ar, "max", shape.max);
    ArchiveCorner(ar, "min", shape.min);
  }
  Refresh(shape);
}

template <class Archive>
void serialize(Archive& ar, Circle& shape, const unsigned int version)
{
  ArchiveBase<CollisionShape>(ar, "CollisionShape", shape);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mRadius", shape.mRadius);
  Refresh(shape);
}

template <class Archive>
void serialize(Archive& ar, OBB& shape, const unsigned int)
{
  // An OBB archives no members of its own, so its version is not read and its element holds only
  // the CollisionShape part.
  ArchiveBase<CollisionShape>(ar, "CollisionShape", shape);
  Refresh(shape);
}

BRIVEL_ARCHIVE_BODY(CPhysics)
BRIVEL_ARCHIVE_BODY(CollisionShape)
BRIVEL_ARCHIVE_BODY(Box)
BRIVEL_ARCHIVE_BODY(Circle)
BRIVEL_ARCHIVE_BODY(OBB)
