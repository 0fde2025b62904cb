#pragma once

#include <cstdint>

#include "objects/Point4.h"

// Up to four points of the GJK search; appended at index count.
struct Simplex
{
  int32_t count = 0;
  Point4 points[4];

  // False (nothing appended) when the simplex is full.
  bool Append(const Point4& p)
  {
    if (count >= 4)
      return false;
    points[count++] = p;
    return true;
  }
  // Removes point i; later points move down one place.
  void RemoveAt(int i)
  {
    if (i < 0 || i >= count)
      return;
    for (int k = i; k + 1 < count; ++k)
      points[k] = points[k + 1];
    --count;
  }
};
