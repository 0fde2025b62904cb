#include "render/CLight.h"

#include "core/Random.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"

namespace
{

// One diffuse channel of a new light: 127/256 to 254/256.
float RandomDiffuseChannel() { return static_cast<float>(Random::Next() % 128 + 127) / 256.0f; }

XMFLOAT4 ToFloat4(const Color& c) { return XMFLOAT4(c.r, c.g, c.b, c.a); }

}  // namespace

CLight::CLight() = default;

void CLight::SetDefaults()
{
  mAmbient = Color(0.0f, 0.0f, 0.0f, 1.0f);
  // Drawn one after the other so the channel order of the sequence is fixed.
  const float r = RandomDiffuseChannel();
  const float g = RandomDiffuseChannel();
  const float b = RandomDiffuseChannel();
  mDiffuse = Color(r, g, b, 1.0f);
  mRange = 10.0f;
  mSpot = 0.0f;
  mAtt = XMFLOAT3(0.0f, 0.0f, 0.07f);
  mLightType = 1;
  myType = ClassName();
}

void CLight::Update() {}

void CLight::Free() {}

Component* CLight::Clone() { return CloneComponent(*this); }

void CLight::CopyFrom(const CLight& other)
{
  mAmbient = other.mAmbient;
  mDiffuse = other.mDiffuse;
  mRange = other.mRange;
  mSpot = other.mSpot;
  mAtt = other.mAtt;
  mLightType = other.mLightType;
  mLightProperties = other.mLightProperties;
  enabled = other.enabled;
  myType = other.myType;
}

LightProperties CLight::GetLightProperties()
{
  LightProperties p{};
  p.mAmbient = ToFloat4(mAmbient);
  p.mDiffuse = ToFloat4(mDiffuse);
  p.mRange = mRange;
  p.mSpot = mSpot;
  p.mAtt = mAtt;
  p.mLightType = mLightType;
  p.mPosition = GetLightPosition();
  if (gameObject && gameObject->transform)
    p.mDirection = gameObject->transform->mDirection;
  return p;
}

XMFLOAT3 CLight::GetLightPosition()
{
  if (!gameObject || !gameObject->transform)
    return XMFLOAT3(0.0f, 0.0f, 0.0f);
  CTransform* t = gameObject->transform;
  // Without a parent the world matrix's translation is the position itself,
  // as every drawn frame builds the transforms before it reads the lights.
  if (!gameObject->mParent)
    return t->position;
  const XMFLOAT4X4 world = t->GetWorldMatrix();
  // x and y follow the parent chain; z stays the light's own.
  return XMFLOAT3(world.m[3][0], world.m[3][1], t->position.z);
}

void RegisterCLight()
{
  static const ComponentProperty properties[] = {
      {"Color", "mAmbient", COMPONENT_MEMBER_OFFSET(CLight, mAmbient), sizeof(Color)},
      {"Color", "mDiffuse", COMPONENT_MEMBER_OFFSET(CLight, mDiffuse), sizeof(Color)},
      {"float", "mRange", COMPONENT_MEMBER_OFFSET(CLight, mRange), sizeof(float)},
      {"float", "mSpot", COMPONENT_MEMBER_OFFSET(CLight, mSpot), sizeof(float)},
      {"XMFLOAT3", "mAtt", COMPONENT_MEMBER_OFFSET(CLight, mAtt), sizeof(XMFLOAT3)},
      {"int", "mLightType", COMPONENT_MEMBER_OFFSET(CLight, mLightType), sizeof(int)},
  };
  RegisterComponentClass<CLight>(properties);
}
