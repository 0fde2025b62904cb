#pragma once

// A direction: x, y, z and a fourth float. 16 bytes.
struct Vector
{
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  Vector() = default;
  constexpr Vector(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}
};
