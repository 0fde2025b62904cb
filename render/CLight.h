#pragma once

#include "objects/Color.h"
#include "objects/Component.h"
#include "platform/dxmath/DirectXMath.h"
#include "render/LightProperties.h"

// A light placed and oriented by its object's transform. The renderer picks the
// lights within reach of each camera and hands them to the effects.
class CLight : public Component
{
public:
  static const char* ClassName() { return "CLight"; }

  CLight();

  void SetDefaults() override;
  void Update() override;
  void Free() override;
  Component* Clone() override;
  virtual void CopyFrom(const CLight& other);

  // The 80-byte record the effects receive.
  LightProperties GetLightProperties();
  // The point the light lights from, the one its record holds and the one the
  // renderer measures from when it chooses the lights near a camera: x and y
  // where its object is drawn (the world matrix's translation, through every
  // parent), z its object's own. The origin without an object.
  XMFLOAT3 GetLightPosition();

  Color mAmbient{0.0f, 0.0f, 0.0f, 1.0f};
  Color mDiffuse{0.0f, 0.0f, 0.0f, 1.0f};
  float mRange = 10.0f;
  float mSpot = 0.0f;
  XMFLOAT3 mAtt{0.0f, 0.0f, 0.07f};
  int mLightType = 1;
  LightProperties mLightProperties{};
};

// Registers the class and its editable members with the component registry.
void RegisterCLight();
