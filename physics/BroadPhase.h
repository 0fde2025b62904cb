#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CPhysics;

// Finds the pairs of bodies whose shapes may touch, so the step need not
// test every pair. Bounds are taken generously from each shape's geometry;
// a shape it cannot bound is paired with everything. The pairs come out as
// (earlier, later) list indices in the order of the every-pair loop, so the
// step's results do not depend on whether it is used.
class BroadPhase
{
public:
  // Candidate pairs of `bodies` (index i < j), sorted by i, then j.
  const std::vector<std::pair<int32_t, int32_t>>& FindPairs(const std::vector<CPhysics*>& bodies);

  struct Bounds
  {
    float minX, minY, maxX, maxY;
  };
  // The bounds of a body's shape with a margin; infinite when it has none
  // that can be trusted. False when the body has no shape.
  static bool BodyBounds(const CPhysics& body, Bounds& out);

private:
  struct Entry
  {
    Bounds bounds;
    int32_t index;
    bool present;  // the body has a shape to bound
  };
  std::vector<CPhysics*> mBodies;  // the list the entries were made for
  std::vector<Entry> mEntries;     // in x order of last step
  std::vector<std::pair<int32_t, int32_t>> mKeys;
  std::vector<int32_t> mPartners;  // where each earlier body's pairs start
  std::vector<int32_t> mFill;
  std::vector<std::pair<int32_t, int32_t>> mPairs;
};
