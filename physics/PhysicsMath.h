#pragma once
// Four-float vector and column-form matrix helpers shared by the physics.
// Each spells its arithmetic out in a fixed order: two runs of the same scene
// must give the same bits.

#include <cmath>

#include "objects/Point4.h"
#include "objects/Vector4.h"
#include "platform/dxmath/DirectXMath.h"

namespace physmath
{

template <class A, class B>
inline Vector4 Sub(const A& a, const B& b)
{
  return Vector4(a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]);
}
template <class A, class B>
inline Point4 Add(const A& a, const B& b)
{
  return Point4(a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]);
}
// a + d x s, all four components.
template <class A, class B>
inline Point4 AddScaled(const A& a, const B& d, float s)
{
  return Point4(a[0] + d[0] * s, a[1] + d[1] * s, a[2] + d[2] * s, a[3] + d[3] * s);
}
template <class A>
inline Vector4 Scale(const A& a, float s)
{
  return Vector4(a[0] * s, a[1] * s, a[2] * s, a[3] * s);
}
template <class A, class B>
inline float Dot3(const A& a, const B& b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
template <class A, class B>
inline float Dot4(const A& a, const B& b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}
template <class A>
inline float Length4(const A& a)
{
  return std::sqrt(Dot4(a, a));
}
// 2D cross product r x v.
template <class A, class B>
inline float Cross2(const A& r, const B& v)
{
  return r[0] * v[1] - r[1] * v[0];
}
// Three-component cross product (w = 0).
template <class A, class B>
inline Vector4 Cross3(const A& a, const B& b)
{
  return Vector4(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f);
}

// An impulse at arm r on a body: velocity += impulse x inverse mass (all four
// components); the angular velocity gains inverse inertia x (r x impulse).
inline void AddImpulse(Vector4& velocity, float& angular, float inverseMass, float inverseInertia,
                       const Vector4& impulse, const Vector4& r)
{
  for (int i = 0; i < 4; ++i)
    velocity[i] += impulse[i] * inverseMass;
  angular += inverseInertia * (r[0] * impulse[1] - r[1] * impulse[0]);
}

// m x p with p a column (x, y, z, w).
template <class P>
inline Point4 MulColumn(const XMFLOAT4X4& m, const P& p)
{
  Point4 r;
  for (int i = 0; i < 4; ++i)
    r[i] = m.m[i][0] * p[0] + m.m[i][1] * p[1] + m.m[i][2] * p[2] + m.m[i][3] * p[3];
  return r;
}
template <class P>
inline Vector4 MulColumnVector(const XMFLOAT4X4& m, const P& p)
{
  Point4 r = MulColumn(m, p);
  return Vector4(r[0], r[1], r[2], r[3]);
}
// Whether m only turns about z and moves: m x p then needs only the x and y
// rows' first two columns and the translation.
inline bool IsPlanar(const XMFLOAT4X4& m)
{
  return m.m[0][2] == 0.0f && m.m[1][2] == 0.0f && m.m[2][0] == 0.0f && m.m[2][1] == 0.0f && m.m[2][2] == 1.0f &&
         m.m[3][0] == 0.0f && m.m[3][1] == 0.0f && m.m[3][2] == 0.0f && m.m[3][3] == 1.0f;
}

// m x p for a planar m and a point p with w = 1 (local points keep it): the
// same sums as the full product without its terms that are zero.
inline Point4 MulPlanar(const XMFLOAT4X4& m, const Point4& p)
{
  return Point4(m.m[0][0] * p[0] + m.m[0][1] * p[1] + m.m[0][3], m.m[1][0] * p[0] + m.m[1][1] * p[1] + m.m[1][3],
                p[2] + m.m[2][3], 1.0f);
}

// m x p, the shorter way when m is planar and p a point (w = 1).
inline Point4 MulPoint(const XMFLOAT4X4& m, bool planar, const Point4& p)
{
  return planar && p[3] == 1.0f ? MulPlanar(m, p) : MulColumn(m, p);
}

// a x b (element [r][c] = sum over k of a[r][k] b[k][c]).
inline XMFLOAT4X4 MatMul(const XMFLOAT4X4& a, const XMFLOAT4X4& b)
{
  XMFLOAT4X4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}
// The column form of a stored (row-vector) matrix: its transpose.
inline XMFLOAT4X4 ColumnForm(const XMFLOAT4X4& stored)
{
  XMFLOAT4X4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = stored.m[j][i];
  return r;
}
inline XMFLOAT4X4 Identity() { return XMFLOAT4X4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }
inline XMFLOAT4X4 Zero() { return XMFLOAT4X4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
// Column-form translation.
inline XMFLOAT4X4 Translation(float x, float y, float z)
{
  return XMFLOAT4X4(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}
// Column-form rotation about z: rows (cos, -sin) and (sin, cos).
inline XMFLOAT4X4 RotationZ(float angle)
{
  const float c = std::cos(angle), s = std::sin(angle);
  return XMFLOAT4X4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}
// v divided by its four-component length; a zero length gives a zero vector.
template <class A>
inline Vector4 Normalize4(const A& v)
{
  const float len = Length4(v);
  if (len == 0.0f)
    return Vector4();
  return Vector4(v[0] / len, v[1] / len, v[2] / len, v[3] / len);
}

}  // namespace physmath
