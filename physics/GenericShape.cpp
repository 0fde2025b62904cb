#include "physics/GenericShape.h"

#include <utility>

#include "objects/GameObject.h"
#include "physics/CPhysics.h"
#include "render/CMeshRenderer.h"
#include "render/Mesh.h"

GenericShape::GenericShape(CPhysics* owner) : CollisionShape(IdGeneric)
{
  cphysics = owner;
  if (!owner || !owner->gameObject)
    return;
  Component* c = owner->gameObject->FindComponent(CMeshRenderer::ClassName(), false);
  auto* renderer = ComponentCast<CMeshRenderer>(c);
  Mesh* mesh = renderer ? renderer->mMesh.Get() : nullptr;
  // The copy swaps its third and fourth vertices (a quad's strip order into
  // a polygon's); a mesh of fewer than four vertices is no polygon here.
  if (!mesh || mesh->mVertices.size() < 4)
    return;
  std::vector<Vertex> copy = mesh->mVertices;
  std::swap(copy[2], copy[3]);
  vertices.reserve(copy.size());
  for (const Vertex& v : copy)
    vertices.push_back(Point4(v.mPosition.x, v.mPosition.y, v.mPosition.z, 1.0f));
}

void GenericShape::Update()
{
  if (cphysics)
    center = cphysics->mPosition;
}

Point4 GenericShape::Support(const Point4& d)
{
  if (vertices.empty())
    return Point4();
  float best = -3.4028235e38f;
  size_t index = 0;
  for (size_t i = 0; i < vertices.size(); ++i)
  {
    const Point4& v = vertices[i];
    const float dot = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    if (dot > best)
    {
      best = dot;
      index = i;
    }
  }
  const Point4& v = vertices[index];
  return Point4(v[0], v[1], v[2], 1.0f);
}
