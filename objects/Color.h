#pragma once

// RGBA colour, four floats (16 bytes).
struct Color
{
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
  Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};
