#pragma once

#include "physics/CollisionShape.h"

// A circle around the owner's transform position; its radius follows scale x.
class Circle : public CollisionShape
{
public:
  // Archives make shapes without an owner and set it when read.
  explicit Circle(CPhysics* owner = nullptr);

  void Update() override;
  Point4 Support(const Point4& direction) override;

  float mRadius;

private:
  friend class boost::serialization::access;
};
