#pragma once

#include "physics/CollisionShape.h"

// Axis-aligned box around the body's centre (rotation does not apply). Bodies
// only hold one when it was read from an archive.
class Box : public CollisionShape
{
public:
  // Archives make shapes without an owner and set it when read.
  explicit Box(CPhysics* owner = nullptr);

  void Update() override;
  Point4 Support(const Point4& direction) override;

  XMFLOAT3 max{0.0f, 0.0f, 0.0f};
  XMFLOAT3 min{0.0f, 0.0f, 0.0f};
  Point4 corners[4];
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;

private:
  friend class boost::serialization::access;
};
