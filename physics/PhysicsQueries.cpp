// The engine's two geometric queries: ray casts against the bodies' boxes and
// mouse picks against the objects' screen quads.
#include <algorithm>
#include <cmath>

#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "physics/Box.h"
#include "physics/CPhysics.h"
#include "physics/CollisionFunctions.h"
#include "physics/OBB.h"
#include "physics/PhysicEngine.h"
#include "physics/PhysicsMath.h"
#include "render/Renderer.h"

using namespace physmath;

namespace
{
struct SegmentBounds
{
  float xmin, xmax, ymin, ymax;
  bool Holds(const Point4& p) const { return p[0] >= xmin && p[0] <= xmax && p[1] >= ymin && p[1] <= ymax; }
};

// Whether the line through S and E meets the line of some edge of the four
// corners inside the segment's bounding rectangle. Parallel edges never do.
template <class OnEdge>
bool CrossesEdgeLines(const Point4* corners, const Point4& S, const Point4& E, const SegmentBounds& bounds,
                      OnEdge onEdge)
{
  for (int i = 0; i < 4; ++i)
  {
    onEdge();
    Point4 hit;
    if (!IntersectLines(S, E, corners[i], corners[(i + 1) % 4], hit))
      continue;
    if (bounds.Holds(hit))
      return true;
  }
  return false;
}
// A body whose object is destroyed, or whose level is being unloaded (a
// script's OnEnd or destructor runs then), is no longer hit.
bool IsLiveBody(const CPhysics* body)
{
  const GameObject* object = body->gameObject;
  return object && !object->mMarkedForDestroy && !(object->mState && object->mState->mGoingAway);
}
}  // namespace

GameObject* PhysicEngine::RayCast(Point3 start, Vector vec, Color color)
{
  const Point4 S(start.x, start.y, start.z, start.w);
  const Point4 E(start.x + vec.x, start.y + vec.y, start.z + vec.z, start.w + vec.w);
  return RayCastSegment(S, E, color);
}

GameObject* PhysicEngine::RayCastSegment(const Point4& S, const Point4& E, const Color& color)
{
  if (mBodies.empty())
    return nullptr;
  const SegmentBounds bounds{std::min(S[0], E[0]), std::max(S[0], E[0]), std::min(S[1], E[1]), std::max(S[1], E[1])};
  Renderer* renderer = Renderer::getInstance();
  const DebugLine ray{XMFLOAT3(S[0], S[1], S[2]), XMFLOAT3(E[0], E[1], E[2]), color};
  for (CPhysics* body : mBodies)
  {
    CollisionShape* shape = body->mCollisionData;
    if (!shape || !IsLiveBody(body))
      continue;
    bool hit = false;
    if (shape->id == IdOBB)
    {
      hit = CrossesEdgeLines(static_cast<OBB*>(shape)->corners, S, E, bounds, [&] {
        if (renderer->mDebugDraw)
          renderer->PushDebugLine(ray);
      });
    }
    else if (shape->id == IdBox)
    {
      hit = CrossesEdgeLines(static_cast<Box*>(shape)->corners, S, E, bounds, [] {});
    }
    if (hit)
      return body->gameObject;
  }
  return nullptr;
}

GameObject* PhysicEngine::PickObject(FXMVECTOR origin, FXMVECTOR offset)
{
  BaseState* state = GSM::GetInstance()->GetTopState();
  if (!state)
    return nullptr;
  constexpr float kMaxDepth = 3.4028235e38f;
  GameObject* picked = nullptr;
  for (GameObject* obj : state->mManagedObjects.Objects())
    if (obj && state->mManagedObjects.IsLive(obj))
      if (GameObject* hit = PickTestObject(obj, origin, offset, kMaxDepth))
        picked = hit;
  for (GameObject* obj : state->mUnmanagedObjects)
    if (GameObject* hit = PickTestObject(obj, origin, offset, kMaxDepth))
      picked = hit;
  return picked;
}

GameObject* PhysicEngine::PickTestObject(GameObject* object, FXMVECTOR origin, FXMVECTOR offset, float maximumDepth)
{
  if (!object || !object->transform)
    return nullptr;
  CTransform& t = *object->transform;
  const float px = XMVectorGetX(origin) + XMVectorGetX(offset);
  const float py = XMVectorGetY(origin) + XMVectorGetY(offset);
  const XMFLOAT4X4 rotation = ColumnForm(t.mRotation);
  const Vector4 u = Normalize4(MulColumnVector(rotation, Vector4(1, 0, 0, 0)));
  const Vector4 v = Normalize4(MulColumnVector(rotation, Vector4(0, 1, 0, 0)));
  const float hw = std::fabs(t.scale.x) * 0.5f, hh = std::fabs(t.scale.y) * 0.5f;
  const XMFLOAT3 g = t.GetGlobalPosition();
  const Point4 G(g.x, g.y, g.z, 1.0f);
  const Point4 corners[4] = {AddScaled(AddScaled(G, u, -hw), v, hh), AddScaled(AddScaled(G, u, -hw), v, -hh),
                             AddScaled(AddScaled(G, u, hw), v, -hh), AddScaled(AddScaled(G, u, hw), v, hh)};
  for (int i = 0; i < 4; ++i)
  {
    const Point4& s = corners[i];
    const Vector4 D = Sub(corners[(i + 1) % 4], s);
    if ((px - s[0]) * D[1] + (py - s[1]) * (-D[0]) > 0.0f)
      return nullptr;
  }
  if (object->HasComponentByName("CCamera"))
    return nullptr;
  if (!object->HasComponentByName("CMeshRenderer"))
    return nullptr;
  return maximumDepth > G[2] ? object : nullptr;
}
