#pragma once

// Four floats used by the physics as a direction (w = 0).
struct Vector4
{
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  Vector4() = default;
  constexpr Vector4(float x, float y, float z, float w) : v{x, y, z, w} {}
  float& operator[](int i) { return v[i]; }
  float operator[](int i) const { return v[i]; }
};
