#pragma once

// Axis-aligned rectangle: corner and size. 16 bytes.
struct Rect
{
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
};
