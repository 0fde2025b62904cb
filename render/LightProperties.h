#pragma once

#include <cstdint>

#include "platform/dxmath/DirectXMath.h"

// One light as the effects read it from "gLightComponents": 80 bytes, and the
// effect files depend on every offset below.
struct LightProperties
{
  XMFLOAT4 mAmbient;    // 0
  XMFLOAT4 mDiffuse;    // 16
  XMFLOAT3 mPosition;   // 32
  float mRange;         // 44
  XMFLOAT3 mDirection;  // 48
  float mSpot;          // 60
  XMFLOAT3 mAtt;        // 64
  int32_t mLightType;   // 76
};

static_assert(sizeof(LightProperties) == 80, "the effects read 80-byte light records");

// The light block handed to every lit effect holds exactly this many records.
constexpr unsigned kMaxFrameLights = 100;
