#pragma once

#include "objects/Component.h"
#include "platform/dxmath/DirectXMath.h"

// Places a game object in the world: position, scale and rotation, and the
// world matrix rebuilt from them once a frame (from the level's Draw).
class CTransform : public Component
{
public:
  static const char* ClassName() { return "CTransform"; }

  CTransform();

  void Initialize() override {}
  void SetDefaults() override;
  // Rebuilds mScale, mTranslation, mRotation, mDirection and mWorld.
  void Update() override;
  void LateUpdate() override {}
  void Free() override {}
  void Draw() override {}
  void Refresh() override {}
  Component* Clone() override;
  virtual void CopyFrom(const CTransform& other);

  // mWorld through the parent chain (child x parent).
  XMFLOAT4X4 GetWorldMatrix();
  // The local rotation through the parent chain, rebuilt from the current angles.
  XMFLOAT4X4 GetWorldRotation();
  XMFLOAT3 GetRightVector();
  XMFLOAT3 GetUpVector();
  XMFLOAT3 GetForwardVector();
  // Sum of the positions along the parent chain.
  XMFLOAT3 GetGlobalPosition();

  XMFLOAT3 position{0.0f, 0.0f, 0.0f};
  XMFLOAT3 scale{0.0f, 0.0f, 0.0f};
  XMFLOAT3 rotation{0.0f, 0.0f, 0.0f};
  XMFLOAT3 mDirection{0.0f, 0.0f, 0.0f};
  XMFLOAT4X4 mScale;
  XMFLOAT4X4 mRotation;
  XMFLOAT4X4 mTranslation;
  XMFLOAT4X4 mWorld;

private:
  friend class boost::serialization::access;

  // The local rotation Update last built and the angles it came from: most
  // objects never turn, and the sines and cosines are the dearest part of the
  // update. What it stored in mRotation and mDirection is kept with it.
  struct RotationCache
  {
    bool valid = false;
    XMFLOAT3 angles;
    XMFLOAT4X4 local;
    XMFLOAT4X4 rotation;
    XMFLOAT3 direction;
  };
  RotationCache mRotationCache;
  XMFLOAT4X4 LocalRotation();
};

// The rotation of the local matrix (X, then Y, then Z); also stores the
// transform's mRotation (Z, X, Y order) and mDirection.
XMFLOAT4X4 BuildRotationMatrix(CTransform& t);
