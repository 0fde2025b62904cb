/*
 * Keeps an object's local position, scale and Euler angles and turns them into scale, rotation,
 * translation and world matrices. Update rebuilds the world matrix only when its inputs changed,
 * using a cache compared byte by byte. The world-matrix, world-rotation and global-position
 * queries climb the owner's parent chain one transform at a time. GetWorldMatrix reads each
 * level's stored world matrix, so Update must run first, as Draw does each frame.
 */
#include "objects/CTransform.h"

#include <cstring>

#include "objects/GameObject.h"

namespace
{
const XMFLOAT4X4 kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

XMFLOAT4X4 Mul(const XMFLOAT4X4& a, const XMFLOAT4X4& b)
{
  XMFLOAT4X4 out;
  XMStoreFloat4x4(&out, XMMatrixMultiply(XMLoadFloat4x4(&a), XMLoadFloat4x4(&b)));
  return out;
}

CTransform* ParentTransform(const CTransform& t)
{
  if (!t.gameObject || !t.gameObject->mParent)
    return nullptr;
  // A parent going at the same end of frame as its child reads its transform
  // until every OnEnd has run: the child's OnEnd counts from where it stood.
  return t.gameObject->mParent->transform;
}

// The unit axis `axis` (as a point, w = 1) through the world rotation.
XMFLOAT3 Axis(CTransform& t, float x, float y, float z)
{
  XMFLOAT4X4 rot = t.GetWorldRotation();
  XMVECTOR v = XMVector3Transform(XMVectorSet(x, y, z, 1.0f), XMLoadFloat4x4(&rot));
  return XMFLOAT3(v.f[0], v.f[1], v.f[2]);
}
}  // namespace

CTransform::CTransform() : mScale(kIdentity), mRotation(kIdentity), mTranslation(kIdentity), mWorld(kIdentity) {}

void CTransform::SetDefaults()
{
  position = XMFLOAT3(0, 0, 0);
  scale = XMFLOAT3(1, 1, 1);
  rotation = XMFLOAT3(0, 0, 0);
  mDirection = XMFLOAT3(0, 0, 0);
  myType = ClassName();
}

XMFLOAT4X4 BuildRotationMatrix(CTransform& t)
{
  XMMATRIX rx = XMMatrixRotationX(t.rotation.x), ry = XMMatrixRotationY(t.rotation.y),
           rz = XMMatrixRotationZ(t.rotation.z);
  // The stored rotation and facing direction use the order rz*rx*ry, but the returned local matrix
  // uses rx*ry*rz. The direction is the negated, normalized third row.
  XMStoreFloat4x4(&t.mRotation, rz * rx * ry);
  XMVECTOR dir = XMVector3Normalize(XMVectorSet(-t.mRotation._31, -t.mRotation._32, -t.mRotation._33, 0.0f));
  t.mDirection = XMFLOAT3(dir.f[0], dir.f[1], dir.f[2]);
  XMFLOAT4X4 local;
  XMStoreFloat4x4(&local, rx * ry * rz);
  return local;
}

void CTransform::Update()
{
  mTranslation._41 = position.x;
  mTranslation._42 = position.y;
  mTranslation._43 = position.z;
  mScale._11 = scale.x;
  mScale._22 = scale.y;
  mScale._33 = scale.z;
  UpdateCache& c = mCache;
  // A hit needs identical bytes. A sign change from 0.0 to -0.0 rebuilds, and an unchanged NaN
  // still hits. The cached angles come from LocalRotation, which the miss path below runs.
  if (c.worldValid && std::memcmp(&c.angles, &rotation, sizeof(rotation)) == 0 &&
      std::memcmp(&c.scale, &mScale, sizeof(mScale)) == 0 &&
      std::memcmp(&c.translation, &mTranslation, sizeof(mTranslation)) == 0)
  {
    mRotation = c.rotation;
    mDirection = c.direction;
    mWorld = c.world;
    return;
  }
  // Scale, then rotation, then translation, in DirectXMath's row-vector order.
  const XMFLOAT4X4 r = LocalRotation();
  mWorld = Mul(Mul(mScale, r), mTranslation);
  c.scale = mScale;
  c.translation = mTranslation;
  c.world = mWorld;
  c.worldValid = true;
}

XMFLOAT4X4 CTransform::LocalRotation()
{
  UpdateCache& c = mCache;
  if (c.rotationValid && std::memcmp(&c.angles, &rotation, sizeof(rotation)) == 0)
  {
    mRotation = c.rotation;
    mDirection = c.direction;
    return c.local;
  }
  c.local = BuildRotationMatrix(*this);
  c.angles = rotation;
  c.rotation = mRotation;
  c.direction = mDirection;
  c.rotationValid = true;
  return c.local;
}

XMFLOAT4X4 CTransform::GetWorldMatrix()
{
  CTransform* parent = ParentTransform(*this);
  if (!parent)
    return mWorld;
  // Each ancestor's stored world matrix is multiplied on the right, one recursive call per level.
  return Mul(mWorld, parent->GetWorldMatrix());
}

XMFLOAT4X4 CTransform::GetWorldRotation()
{
  CTransform* parent = ParentTransform(*this);
  // Rebuilt on every call, bypassing the cache, and overwrites mRotation and mDirection along the
  // way.
  XMFLOAT4X4 local = BuildRotationMatrix(*this);
  if (!parent)
    return local;
  return Mul(local, parent->GetWorldRotation());
}

XMFLOAT3 CTransform::GetRightVector() { return Axis(*this, 1, 0, 0); }
XMFLOAT3 CTransform::GetUpVector() { return Axis(*this, 0, 1, 0); }
XMFLOAT3 CTransform::GetForwardVector() { return Axis(*this, 0, 0, 1); }

XMFLOAT3 CTransform::GetGlobalPosition()
{
  CTransform* parent = ParentTransform(*this);
  if (!parent)
    return position;
  XMFLOAT3 p = parent->GetGlobalPosition();
  // Only positions add up; a parent's rotation and scale are not applied. For example, a parent at
  // (1,2,3) and a child at (0,0,5) give (1,2,8).
  return XMFLOAT3(position.x + p.x, position.y + p.y, position.z + p.z);
}

void CTransform::CopyFrom(const CTransform& other)
{
  position = other.position;
  scale = other.scale;
  rotation = other.rotation;
  mDirection = other.mDirection;
  mScale = other.mScale;
  mRotation = other.mRotation;
  mWorld = other.mWorld;
  enabled = other.enabled;
  // The type name is skipped when an object copies itself.
  if (&other != this)
    myType = other.myType;
}

Component* CTransform::Clone() { return CloneComponent(*this); }
