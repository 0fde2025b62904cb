#include "physics/BroadPhase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/Box.h"
#include "physics/CPhysics.h"
#include "physics/Circle.h"
#include "physics/OBB.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
// Pair tests accept corners up to 0.01 outside a face; the margin covers that
// with room for rounding.
constexpr float kMargin = 0.05f;

BroadPhase::Bounds Unbounded() { return {-kInf, -kInf, kInf, kInf}; }

BroadPhase::Bounds OfPoints(const Point4* p, int n)
{
  BroadPhase::Bounds b{p[0][0], p[0][1], p[0][0], p[0][1]};
  for (int i = 1; i < n; ++i)
  {
    b.minX = std::min(b.minX, p[i][0]);
    b.maxX = std::max(b.maxX, p[i][0]);
    b.minY = std::min(b.minY, p[i][1]);
    b.maxY = std::max(b.maxY, p[i][1]);
  }
  return b;
}

// A margin that grows with the coordinates, so rounding far from the origin
// is covered too.
BroadPhase::Bounds Widen(BroadPhase::Bounds b)
{
  const float size = std::max({std::fabs(b.minX), std::fabs(b.maxX), std::fabs(b.minY), std::fabs(b.maxY)});
  const float m = kMargin + size * 1e-5f;
  b = {b.minX - m, b.minY - m, b.maxX + m, b.maxY + m};
  // Bounds that are not numbers would hide a pair: such a shape meets everything.
  if (!(b.minX <= b.maxX) || !(b.minY <= b.maxY))
    return Unbounded();
  return b;
}
}  // namespace

bool BroadPhase::BodyBounds(const CPhysics& body, Bounds& out)
{
  const CollisionShape* shape = body.mCollisionData;
  if (!shape)
    return false;
  switch (shape->id)
  {
    case IdOBB:
      out = Widen(OfPoints(static_cast<const OBB*>(shape)->corners, 4));
      return true;
    case IdBox:
    {
      const Box* box = static_cast<const Box*>(shape);
      out = Widen({box->min.x, box->min.y, box->max.x, box->max.y});
      return true;
    }
    case IdCircle:
    {
      // The circle test works around the body's centre.
      const float r = std::fabs(static_cast<const Circle*>(shape)->mRadius);
      const Point4& p = body.mPosition;
      out = Widen({p[0] - r, p[1] - r, p[0] + r, p[1] + r});
      return true;
    }
    default:
      out = Unbounded();
      return true;
  }
}

const std::vector<std::pair<int32_t, int32_t>>& BroadPhase::FindPairs(const std::vector<CPhysics*>& bodies)
{
  mEntries.clear();
  mKeys.clear();
  mPairs.clear();
  for (size_t i = 0; i < bodies.size(); ++i)
  {
    const CPhysics& body = *bodies[i];
    Bounds b;
    if (!body.mIsCollision || !BodyBounds(body, b))
      continue;
    mEntries.push_back({b, static_cast<int32_t>(i)});
  }
  // Sweep along x: each entry meets the later entries that start before it ends.
  std::sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) {
    if (a.bounds.minX != b.bounds.minX)
      return a.bounds.minX < b.bounds.minX;
    return a.index < b.index;
  });
  for (size_t i = 0; i < mEntries.size(); ++i)
  {
    const Entry& a = mEntries[i];
    for (size_t j = i + 1; j < mEntries.size(); ++j)
    {
      const Entry& b = mEntries[j];
      if (b.bounds.minX > a.bounds.maxX)
        break;
      if (b.bounds.minY > a.bounds.maxY || a.bounds.minY > b.bounds.maxY)
        continue;
      const uint64_t lo = static_cast<uint32_t>(std::min(a.index, b.index));
      const uint64_t hi = static_cast<uint32_t>(std::max(a.index, b.index));
      mKeys.push_back(lo << 32 | hi);
    }
  }
  // The every-pair loop's order: earlier body first, then the later one.
  std::sort(mKeys.begin(), mKeys.end());
  mPairs.reserve(mKeys.size());
  for (uint64_t key : mKeys)
    mPairs.emplace_back(static_cast<int32_t>(key >> 32), static_cast<int32_t>(key & 0xffffffffu));
  return mPairs;
}
