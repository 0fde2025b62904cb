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
  // Last step's entries, in last step's x order, get this step's bounds; the
  // bodies have barely moved, so an insertion sort puts them right in about
  // one pass. A changed body list starts afresh.
  const size_t n = bodies.size();
  bool sameBodies = mBodies.size() == n;
  for (size_t i = 0; sameBodies && i < n; ++i)
    sameBodies = mBodies[i] == bodies[i];
  if (!sameBodies)
  {
    mBodies = bodies;
    mEntries.clear();
    for (size_t i = 0; i < n; ++i)
      mEntries.push_back({Bounds{}, static_cast<int32_t>(i), false});
  }
  for (Entry& e : mEntries)
  {
    const CPhysics& body = *bodies[static_cast<size_t>(e.index)];
    e.present = body.mIsCollision && BodyBounds(body, e.bounds);
    if (!e.present)
      e.bounds = Bounds{kInf, kInf, kInf, kInf};  // sorts last, meets nothing
  }
  auto before = [](const Entry& a, const Entry& b) {
    if (a.bounds.minX != b.bounds.minX)
      return a.bounds.minX < b.bounds.minX;
    return a.index < b.index;
  };
  for (size_t i = 1; i < mEntries.size(); ++i)
  {
    const Entry e = mEntries[i];
    size_t j = i;
    for (; j > 0 && before(e, mEntries[j - 1]); --j)
      mEntries[j] = mEntries[j - 1];
    mEntries[j] = e;
  }
  // Sweep along x: each entry meets the later entries that start before it
  // ends. Partners are gathered per earlier body, then each body's partners
  // sorted: the every-pair loop's order, earlier body first, then the later.
  mPartners.assign(n + 1, 0);
  mKeys.clear();
  for (size_t i = 0; i < mEntries.size(); ++i)
  {
    const Entry& a = mEntries[i];
    if (!a.present)
      break;
    for (size_t j = i + 1; j < mEntries.size(); ++j)
    {
      const Entry& b = mEntries[j];
      if (!b.present || b.bounds.minX > a.bounds.maxX)
        break;
      if (b.bounds.minY > a.bounds.maxY || a.bounds.minY > b.bounds.maxY)
        continue;
      const int32_t lo = std::min(a.index, b.index), hi = std::max(a.index, b.index);
      mKeys.emplace_back(lo, hi);
      ++mPartners[static_cast<size_t>(lo) + 1];
    }
  }
  for (size_t i = 0; i < n; ++i)
    mPartners[i + 1] += mPartners[i];
  mPairs.resize(mKeys.size());
  mFill.assign(mPartners.begin(), mPartners.end() - 1);
  for (const auto& key : mKeys)
    mPairs[mFill[static_cast<size_t>(key.first)]++] = key;
  for (size_t i = 0; i < n; ++i)
    std::sort(mPairs.begin() + mPartners[i], mPairs.begin() + mPartners[i + 1]);
  return mPairs;
}
