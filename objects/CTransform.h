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

  // What Update last built and what it built it from. Most objects neither
  // turn nor move in a frame: an update whose inputs (the angles, and mScale
  // and mTranslation once their entries from `scale` and `position` are
  // written) are bit for bit those of the last build stores the kept results
  // instead of making them again, and mWorld is exactly the product it would
  // have been. The rotation is kept on its own for objects that move without
  // turning: its sines and cosines are the dearest part of the update.
  struct UpdateCache
  {
    bool rotationValid = false;
    bool worldValid = false;
    XMFLOAT3 angles;
    XMFLOAT3 direction;   // mDirection as the rotation left it
    XMFLOAT4X4 local;     // the rotation of the local matrix
    XMFLOAT4X4 rotation;  // mRotation as the rotation left it
    XMFLOAT4X4 scale;     // mScale and mTranslation as the product read them
    XMFLOAT4X4 translation;
    XMFLOAT4X4 world;  // the product
  };
  UpdateCache mCache;
  XMFLOAT4X4 LocalRotation();
};

// The rotation of the local matrix (X, then Y, then Z); also stores the
// transform's mRotation (Z, X, Y order) and mDirection.
XMFLOAT4X4 BuildRotationMatrix(CTransform& t);
