#pragma once

// Four floats used by the physics as a homogeneous point (w = 1).
struct Point4
{
  float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  Point4() = default;
  constexpr Point4(float x, float y, float z, float w) : v{x, y, z, w} {}
  float& operator[](int i) { return v[i]; }
  float operator[](int i) const { return v[i]; }
};
