#pragma once

#include <vector>

#include "physics/CollisionShape.h"

// Convex polygon taken from the mesh of the owner's CMeshRenderer; its
// vertices stay in the mesh's local space.
class GenericShape : public CollisionShape
{
public:
  explicit GenericShape(CPhysics* owner);

  void Update() override;
  // The vertex farthest along `direction` (the first of equals); the origin
  // point when the shape has no vertices.
  Point4 Support(const Point4& direction) override;
  // A mesh of fewer than four vertices (or none) gives no vertices: such a
  // shape has no support points and takes part in no test.
  bool HasSupport() const { return !vertices.empty(); }

  std::vector<Point4> vertices;
};
