// The engine's two geometric queries: ray casts against the bodies' boxes and
// mouse picks against the objects' screen quads.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "physics/Box.h"
#include "physics/CPhysics.h"
#include "physics/OBB.h"
#include "physics/PhysicEngine.h"
#include "physics/PhysicsMath.h"
#include "render/Renderer.h"

using namespace physmath;

namespace
{
// A ray in the plane: from (sx, sy) along (dx, dy), t from 0 to 1. Worked in
// double: any float coordinates, however far apart, give finite products.
struct Segment2
{
  double sx, sy, dx, dy;
  float xmin, xmax, ymin, ymax;  // the bounding rectangle
};

bool FiniteCorners(const Point4* corners)
{
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(corners[i][0]) || !std::isfinite(corners[i][1]))
      return false;
  return true;
}

// Whether the box of four corners holds the point, edges included. A box
// without area (a scale of 0) holds nothing.
bool BoxHolds(const Point4* corners, double px, double py)
{
  bool left = false, right = false;
  double area = 0.0;
  for (int i = 0; i < 4; ++i)
  {
    const Point4& a = corners[i];
    const Point4& b = corners[(i + 1) % 4];
    const double side = (double(b[0]) - a[0]) * (py - a[1]) - (double(b[1]) - a[1]) * (px - a[0]);
    left = left || side > 0.0;
    right = right || side < 0.0;
    area += double(a[0]) * b[1] - double(b[0]) * a[1];
  }
  return area != 0.0 && !(left && right);
}

// The smallest t at which the segment meets the edge a..b, end points of
// both included; negative when it does not meet it.
double MeetEdge(const Segment2& s, const Point4& a, const Point4& b)
{
  const double ex = double(b[0]) - a[0], ey = double(b[1]) - a[1];
  const double wx = a[0] - s.sx, wy = a[1] - s.sy;
  double denom = s.dx * ey - s.dy * ex;
  if (denom != 0.0)
  {
    // t = tn / denom along the segment, u = un / denom along the edge; both
    // are checked for 0..1 before the one division.
    double tn = wx * ey - wy * ex, un = wx * s.dy - wy * s.dx;
    if (denom < 0.0)
      denom = -denom, tn = -tn, un = -un;
    return tn >= 0.0 && tn <= denom && un >= 0.0 && un <= denom ? tn / denom : -1.0;
  }
  // Parallel: only an edge on the segment's own line is met, where the two
  // first overlap.
  const double along = s.dx * s.dx + s.dy * s.dy;
  if (along == 0.0 || wx * s.dy - wy * s.dx != 0.0)
    return -1.0;
  const double t0 = (wx * s.dx + wy * s.dy) / along;
  const double t1 = ((wx + ex) * s.dx + (wy + ey) * s.dy) / along;
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  if (hi < 0.0 || lo > 1.0)
    return -1.0;
  return std::max(lo, 0.0);
}

// Where the segment first meets the box's edges, or negative. A box that
// holds the start is not met: a ray cast from inside finds what lies outside.
double MeetBox(const Segment2& s, const Point4* corners)
{
  // Most boxes lie outside the segment's bounding rectangle.
  float xmin = corners[0][0], xmax = xmin, ymin = corners[0][1], ymax = ymin;
  for (int i = 1; i < 4; ++i)
  {
    xmin = std::min(xmin, corners[i][0]), xmax = std::max(xmax, corners[i][0]);
    ymin = std::min(ymin, corners[i][1]), ymax = std::max(ymax, corners[i][1]);
  }
  if (xmax < s.xmin || xmin > s.xmax || ymax < s.ymin || ymin > s.ymax)
    return -1.0;
  if (!FiniteCorners(corners) || BoxHolds(corners, s.sx, s.sy))
    return -1.0;
  double nearest = -1.0;
  for (int i = 0; i < 4; ++i)
  {
    const double t = MeetEdge(s, corners[i], corners[(i + 1) % 4]);
    if (t >= 0.0 && (nearest < 0.0 || t < nearest))
      nearest = t;
  }
  return nearest;
}

// A body whose object is destroyed, or whose level is being unloaded (a
// script's OnEnd or destructor runs then), is no longer hit.
bool IsLiveBody(const CPhysics* body)
{
  const GameObject* object = body->gameObject;
  return object && !object->mMarkedForDestroy && !(object->mState && object->mState->mGoingAway);
}

std::string PointText(float x, float y)
{
  std::ostringstream out;
  out << '(' << x << ", " << y << ')';
  return out.str();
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
  if (!std::isfinite(S[0]) || !std::isfinite(S[1]) || !std::isfinite(E[0]) || !std::isfinite(E[1]))
  {
    Log(3, "RayCast from " + PointText(S[0], S[1]) + " to " + PointText(E[0], E[1]) +
               ": not a finite number; nothing is hit");
    return nullptr;
  }
  Renderer* renderer = Renderer::getInstance();
  if (renderer->mDebugDraw)
    renderer->PushDebugLine(DebugLine{XMFLOAT3(S[0], S[1], S[2]), XMFLOAT3(E[0], E[1], E[2]), color});
  const Segment2 segment{S[0],
                         S[1],
                         double(E[0]) - S[0],
                         double(E[1]) - S[1],
                         std::min(S[0], E[0]),
                         std::max(S[0], E[0]),
                         std::min(S[1], E[1]),
                         std::max(S[1], E[1])};
  GameObject* hit = nullptr;
  double nearest = 0.0;
  for (CPhysics* body : mBodies)
  {
    CollisionShape* shape = body->mCollisionData;
    if (!shape)
      continue;
    double t = -1.0;
    if (shape->id == IdOBB)
      t = MeetBox(segment, static_cast<OBB*>(shape)->corners);
    else if (shape->id == IdBox)
      t = MeetBox(segment, static_cast<Box*>(shape)->corners);
    // The nearest along the ray; of two met at the same point, the first.
    if (t >= 0.0 && (!hit || t < nearest) && IsLiveBody(body))
    {
      hit = body->gameObject;
      nearest = t;
    }
  }
  return hit;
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
