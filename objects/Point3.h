#pragma once

// A point: x, y, z and a fourth float (1 for points read from text). 16 bytes.
struct Point3
{
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
  Point3() = default;
  constexpr Point3(float x_, float y_, float z_, float w_ = 1.0f) : x(x_), y(y_), z(z_), w(w_) {}
};
