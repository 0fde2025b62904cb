#pragma once

#include "objects/Vector4.h"
#include "physics/CollisionShape.h"

// Oriented box: the default shape of a body. Corners run counter-clockwise
// from the top left (y up): corner i to corner i+1 is edge i, and edges 0..3
// are the -x, -y, +x and +y sides.
class OBB : public CollisionShape
{
public:
  // Archives make shapes without an owner and set it when read.
  explicit OBB(CPhysics* owner = nullptr);
  ~OBB() override;
  OBB(const OBB&) = delete;
  OBB& operator=(const OBB&) = delete;

  void Update() override;
  Point4 Support(const Point4& direction) override;

  Point4* corners;  // four, owned
  Vector4 axisX;
  Vector4 axisY;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;

private:
  friend class boost::serialization::access;
};
