// Small scalar vector/matrix library with the shape of the DirectX math API the
// engine was written against. Conventions: row vectors (p * M), matrices stored
// row by row with the translation in the fourth row, left-handed projections.
#pragma once

#include <cmath>
#include <cstdint>

namespace DirectX
{

// Float roundings of π and its fractions. XMConvertToRadians builds its factor from XM_PI, so 180
// degrees converts to exactly XM_PI.
constexpr float XM_PI = 3.141592654f;
constexpr float XM_2PI = 6.283185307f;
constexpr float XM_1DIVPI = 0.318309886f;
constexpr float XM_1DIV2PI = 0.159154943f;
constexpr float XM_PIDIV2 = 1.570796327f;
constexpr float XM_PIDIV4 = 0.785398163f;

// ---- storage types -------------------------------------------------------

struct XMFLOAT2
{
  // The defaulted constructor leaves x and y indeterminate for a plain declaration. Only
  // value-initialisation (XMFLOAT2{}) or the two-argument constructor sets them.
  float x, y;
  XMFLOAT2() = default;
  constexpr XMFLOAT2(float _x, float _y) : x(_x), y(_y) {}
};

struct XMFLOAT3
{
  float x, y, z;
  XMFLOAT3() = default;
  constexpr XMFLOAT3(float _x, float _y, float _z) : x(_x), y(_y), z(_z) {}
};

struct XMFLOAT4
{
  float x, y, z, w;
  XMFLOAT4() = default;
  constexpr XMFLOAT4(float _x, float _y, float _z, float _w) : x(_x), y(_y), z(_z), w(_w) {}
};

struct XMFLOAT4X4
{
  // The named fields and m share storage: _RC is m[R-1][C-1]. So _41, _42 and _43 are m[3][0..2],
  // the translation row in this library's layout.
  union
  {
    struct
    {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
  XMFLOAT4X4() = default;
  constexpr XMFLOAT4X4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                       float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
      : _11(m00),
        _12(m01),
        _13(m02),
        _14(m03),
        _21(m10),
        _22(m11),
        _23(m12),
        _24(m13),
        _31(m20),
        _32(m21),
        _33(m22),
        _34(m23),
        _41(m30),
        _42(m31),
        _43(m32),
        _44(m33)
  {}
  // Zero-based row then column, with no bounds check: (3, 0) reads _41.
  float operator()(int r, int c) const { return m[r][c]; }
  float& operator()(int r, int c) { return m[r][c]; }
};

// ---- working types -------------------------------------------------------

struct alignas(16) XMVECTOR
{
  // Four lanes, x, y, z, w in f[0..3]. Vector-returning functions fill all four lanes, so callers
  // may read any lane.
  float f[4];
  float operator[](int i) const { return f[i]; }
  float& operator[](int i) { return f[i]; }
};
using FXMVECTOR = const XMVECTOR;
using GXMVECTOR = const XMVECTOR;
using HXMVECTOR = const XMVECTOR;
using CXMVECTOR = const XMVECTOR&;

struct alignas(16) XMMATRIX
{
  // One XMVECTOR per matrix row. r[3] carries the translation, and r[c].f[3] is the column that
  // feeds the output w.
  XMVECTOR r[4];
  float operator()(int row, int c) const { return r[row].f[c]; }
  float& operator()(int row, int c) { return r[row].f[c]; }
};
using FXMMATRIX = const XMMATRIX&;
using CXMMATRIX = const XMMATRIX&;

// ---- scalar helpers ------------------------------------------------------

inline constexpr float XMConvertToRadians(float degrees) { return degrees * (XM_PI / 180.0f); }
inline constexpr float XMConvertToDegrees(float radians) { return radians * (180.0f / XM_PI); }
// Evaluated in double and narrowed to float, so sin and cos are each rounded once, from the double
// result.
inline void XMScalarSinCos(float* s, float* c, float angle)
{
  *s = static_cast<float>(std::sin(static_cast<double>(angle)));
  *c = static_cast<float>(std::cos(static_cast<double>(angle)));
}

// ---- vector construction and access --------------------------------------

inline XMVECTOR XMVectorSet(float x, float y, float z, float w) { return XMVECTOR{{x, y, z, w}}; }
inline XMVECTOR XMVectorZero() { return XMVECTOR{{0.0f, 0.0f, 0.0f, 0.0f}}; }
inline XMVECTOR XMVectorReplicate(float v) { return XMVECTOR{{v, v, v, v}}; }
inline XMVECTOR XMVectorSplatOne() { return XMVectorReplicate(1.0f); }
inline float XMVectorGetX(FXMVECTOR v) { return v.f[0]; }
inline float XMVectorGetY(FXMVECTOR v) { return v.f[1]; }
inline float XMVectorGetZ(FXMVECTOR v) { return v.f[2]; }
inline float XMVectorGetW(FXMVECTOR v) { return v.f[3]; }
// These setters take the vector by value and return a changed copy. The argument itself is never
// modified.
inline XMVECTOR XMVectorSetX(FXMVECTOR v, float x)
{
  XMVECTOR r = v;
  r.f[0] = x;
  return r;
}
inline XMVECTOR XMVectorSetY(FXMVECTOR v, float y)
{
  XMVECTOR r = v;
  r.f[1] = y;
  return r;
}
inline XMVECTOR XMVectorSetZ(FXMVECTOR v, float z)
{
  XMVECTOR r = v;
  r.f[2] = z;
  return r;
}
inline XMVECTOR XMVectorSetW(FXMVECTOR v, float w)
{
  XMVECTOR r = v;
  r.f[3] = w;
  return r;
}

// The unused lanes are zero-filled. A point loaded with XMLoadFloat3 therefore has w = 0;
// XMVector3Transform puts in its own 1.
inline XMVECTOR XMLoadFloat2(const XMFLOAT2* p) { return XMVECTOR{{p->x, p->y, 0.0f, 0.0f}}; }
inline XMVECTOR XMLoadFloat3(const XMFLOAT3* p) { return XMVECTOR{{p->x, p->y, p->z, 0.0f}}; }
inline XMVECTOR XMLoadFloat4(const XMFLOAT4* p) { return XMVECTOR{{p->x, p->y, p->z, p->w}}; }
inline void XMStoreFloat2(XMFLOAT2* p, FXMVECTOR v)
{
  p->x = v.f[0];
  p->y = v.f[1];
}
inline void XMStoreFloat3(XMFLOAT3* p, FXMVECTOR v)
{
  p->x = v.f[0];
  p->y = v.f[1];
  p->z = v.f[2];
}
inline void XMStoreFloat4(XMFLOAT4* p, FXMVECTOR v)
{
  p->x = v.f[0];
  p->y = v.f[1];
  p->z = v.f[2];
  p->w = v.f[3];
}

// Copies m[r][c] to r[r].f[c] with no transpose, so storage and working matrices share the
// row-by-row layout.
inline XMMATRIX XMLoadFloat4x4(const XMFLOAT4X4* p)
{
  XMMATRIX m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m.r[r].f[c] = p->m[r][c];
  return m;
}
inline void XMStoreFloat4x4(XMFLOAT4X4* p, FXMMATRIX m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      p->m[r][c] = m.r[r].f[c];
}

// ---- component-wise arithmetic -------------------------------------------

inline XMVECTOR XMVectorAdd(FXMVECTOR a, FXMVECTOR b)
{
  return XMVECTOR{{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}};
}
inline XMVECTOR XMVectorSubtract(FXMVECTOR a, FXMVECTOR b)
{
  return XMVECTOR{{a.f[0] - b.f[0], a.f[1] - b.f[1], a.f[2] - b.f[2], a.f[3] - b.f[3]}};
}
inline XMVECTOR XMVectorMultiply(FXMVECTOR a, FXMVECTOR b)
{
  return XMVECTOR{{a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3]}};
}
inline XMVECTOR XMVectorDivide(FXMVECTOR a, FXMVECTOR b)
{
  return XMVECTOR{{a.f[0] / b.f[0], a.f[1] / b.f[1], a.f[2] / b.f[2], a.f[3] / b.f[3]}};
}
// Computed as a separate multiply then add (two roundings per lane), not a fused operation.
inline XMVECTOR XMVectorMultiplyAdd(FXMVECTOR a, FXMVECTOR b, FXMVECTOR c)
{
  return XMVectorAdd(XMVectorMultiply(a, b), c);
}
inline XMVECTOR XMVectorScale(FXMVECTOR v, float s)
{
  return XMVECTOR{{v.f[0] * s, v.f[1] * s, v.f[2] * s, v.f[3] * s}};
}
inline XMVECTOR XMVectorNegate(FXMVECTOR v) { return XMVectorScale(v, -1.0f); }
inline XMVECTOR XMVectorAbs(FXMVECTOR v)
{
  return XMVECTOR{{std::fabs(v.f[0]), std::fabs(v.f[1]), std::fabs(v.f[2]), std::fabs(v.f[3])}};
}
// If either lane is NaN, the comparison is false and b's lane is taken. XMVectorMax below behaves
// the same way.
inline XMVECTOR XMVectorMin(FXMVECTOR a, FXMVECTOR b)
{
  XMVECTOR r;
  for (int i = 0; i < 4; ++i)
    r.f[i] = a.f[i] < b.f[i] ? a.f[i] : b.f[i];
  return r;
}
inline XMVECTOR XMVectorMax(FXMVECTOR a, FXMVECTOR b)
{
  XMVECTOR r;
  for (int i = 0; i < 4; ++i)
    r.f[i] = a.f[i] > b.f[i] ? a.f[i] : b.f[i];
  return r;
}
// a + (b − a)·t, with t unclamped: a = 2, b = 6, t = 0.25 gives 3, and t = 1.5 gives 8.
inline XMVECTOR XMVectorLerp(FXMVECTOR a, FXMVECTOR b, float t)
{
  return XMVectorAdd(a, XMVectorScale(XMVectorSubtract(b, a), t));
}

inline XMVECTOR operator+(FXMVECTOR a, FXMVECTOR b) { return XMVectorAdd(a, b); }
inline XMVECTOR operator-(FXMVECTOR a, FXMVECTOR b) { return XMVectorSubtract(a, b); }
inline XMVECTOR operator*(FXMVECTOR a, FXMVECTOR b) { return XMVectorMultiply(a, b); }
inline XMVECTOR operator/(FXMVECTOR a, FXMVECTOR b) { return XMVectorDivide(a, b); }
inline XMVECTOR operator*(FXMVECTOR v, float s) { return XMVectorScale(v, s); }
inline XMVECTOR operator*(float s, FXMVECTOR v) { return XMVectorScale(v, s); }
// Multiplies by the reciprocal. With s = 0 the reciprocal is infinite, so non-zero lanes become
// infinite and zero lanes become NaN.
inline XMVECTOR operator/(FXMVECTOR v, float s) { return XMVectorScale(v, 1.0f / s); }
inline XMVECTOR operator-(FXMVECTOR v) { return XMVectorNegate(v); }
inline XMVECTOR& operator+=(XMVECTOR& a, FXMVECTOR b)
{
  a = XMVectorAdd(a, b);
  return a;
}
inline XMVECTOR& operator-=(XMVECTOR& a, FXMVECTOR b)
{
  a = XMVectorSubtract(a, b);
  return a;
}
inline XMVECTOR& operator*=(XMVECTOR& a, float s)
{
  a = XMVectorScale(a, s);
  return a;
}

// ---- dot, cross, length, normalise ----------------------------------------
// Dot and length results are replicated into all four lanes, as the API does.

inline XMVECTOR XMVector2Dot(FXMVECTOR a, FXMVECTOR b) { return XMVectorReplicate(a.f[0] * b.f[0] + a.f[1] * b.f[1]); }
// Only x, y and z enter the sum; w is ignored whatever it holds. The sum is then replicated into
// every lane.
inline XMVECTOR XMVector3Dot(FXMVECTOR a, FXMVECTOR b)
{
  return XMVectorReplicate(a.f[0] * b.f[0] + a.f[1] * b.f[1] + a.f[2] * b.f[2]);
}
inline XMVECTOR XMVector4Dot(FXMVECTOR a, FXMVECTOR b)
{
  return XMVectorReplicate(a.f[0] * b.f[0] + a.f[1] * b.f[1] + a.f[2] * b.f[2] + a.f[3] * b.f[3]);
}
// (1,0,0) × (0,1,0) gives (0,0,1). The w lane is always 0, so the result is a direction under
// XMVector3TransformNormal-style use.
inline XMVECTOR XMVector3Cross(FXMVECTOR a, FXMVECTOR b)
{
  return XMVECTOR{
      {a.f[1] * b.f[2] - a.f[2] * b.f[1], a.f[2] * b.f[0] - a.f[0] * b.f[2], a.f[0] * b.f[1] - a.f[1] * b.f[0], 0.0f}};
}
inline XMVECTOR XMVector2LengthSq(FXMVECTOR v) { return XMVector2Dot(v, v); }
inline XMVECTOR XMVector3LengthSq(FXMVECTOR v) { return XMVector3Dot(v, v); }
inline XMVECTOR XMVector4LengthSq(FXMVECTOR v) { return XMVector4Dot(v, v); }
// Each length is the square root of lane 0 of the matching dot product, replicated into all four
// lanes.
inline XMVECTOR XMVector2Length(FXMVECTOR v) { return XMVectorReplicate(std::sqrt(XMVector2Dot(v, v).f[0])); }
inline XMVECTOR XMVector3Length(FXMVECTOR v) { return XMVectorReplicate(std::sqrt(XMVector3Dot(v, v).f[0])); }
inline XMVECTOR XMVector4Length(FXMVECTOR v) { return XMVectorReplicate(std::sqrt(XMVector4Dot(v, v).f[0])); }

// A zero-length vector normalises to zero (no division by zero).
inline XMVECTOR XMVector2Normalize(FXMVECTOR v)
{
  // Only x and y are scaled, and z and w are forced to 0: (3, 4, 9, 9) has length 5 and becomes
  // (0.6, 0.8, 0, 0).
  float len = XMVector2Length(v).f[0];
  if (len > 0.0f)
    return XMVECTOR{{v.f[0] / len, v.f[1] / len, 0.0f, 0.0f}};
  return XMVectorZero();
}
inline XMVECTOR XMVector3Normalize(FXMVECTOR v)
{
  // The length comes from x, y and z, but all four lanes are divided by it. A w of 0 stays 0.
  float len = XMVector3Length(v).f[0];
  if (len > 0.0f)
    return XMVECTOR{{v.f[0] / len, v.f[1] / len, v.f[2] / len, v.f[3] / len}};
  return XMVectorZero();
}
inline XMVECTOR XMVector4Normalize(FXMVECTOR v)
{
  float len = XMVector4Length(v).f[0];
  if (len > 0.0f)
    return XMVectorScale(v, 1.0f / len);
  return XMVectorZero();
}
// Exact float comparison: −0 equals +0, NaN never equals anything, and w is not compared.
inline bool XMVector3Equal(FXMVECTOR a, FXMVECTOR b)
{
  return a.f[0] == b.f[0] && a.f[1] == b.f[1] && a.f[2] == b.f[2];
}
inline bool XMVector4Equal(FXMVECTOR a, FXMVECTOR b) { return XMVector3Equal(a, b) && a.f[3] == b.f[3]; }

// ---- planes (a, b, c, d): n . p + d ---------------------------------------

inline XMVECTOR XMPlaneDotCoord(FXMVECTOR plane, FXMVECTOR p)
{
  // The point's w is ignored and d is added as if w were 1. For a plane with a unit normal, this
  // is the signed distance from the plane.
  return XMVectorReplicate(plane.f[0] * p.f[0] + plane.f[1] * p.f[1] + plane.f[2] * p.f[2] + plane.f[3]);
}
inline XMVECTOR XMPlaneDotNormal(FXMVECTOR plane, FXMVECTOR n) { return XMVector3Dot(plane, n); }
// All four lanes are divided by the length of the normal (x, y, z), so distances keep their
// meaning: (0, 0, 2, 4) becomes (0, 0, 1, 2).
inline XMVECTOR XMPlaneNormalize(FXMVECTOR plane)
{
  float len = XMVector3Length(plane).f[0];
  if (len > 0.0f)
    return XMVectorScale(plane, 1.0f / len);
  return XMVectorZero();
}
// The normal is (b − a) × (c − a), and d = −n·a so that a lies on the plane. For a = (0,0,1), b =
// (1,0,1), c = (0,1,1) this gives (0, 0, 1, −1). Collinear points give the zero plane.
inline XMVECTOR XMPlaneFromPoints(FXMVECTOR a, FXMVECTOR b, FXMVECTOR c)
{
  XMVECTOR n = XMVector3Normalize(XMVector3Cross(XMVectorSubtract(b, a), XMVectorSubtract(c, a)));
  n.f[3] = -XMVector3Dot(n, a).f[0];
  return n;
}

// ---- matrices -------------------------------------------------------------

inline XMMATRIX XMMatrixSet(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                            float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
  // Arguments are taken row by row: m30, m31 and m32 land in r[3], the translation row.
  return XMMATRIX{{{{m00, m01, m02, m03}}, {{m10, m11, m12, m13}}, {{m20, m21, m22, m23}}, {{m30, m31, m32, m33}}}};
}
inline XMMATRIX XMMatrixIdentity() { return XMMatrixSet(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }
// Exact comparison, so a matrix off by one rounding step anywhere is not the identity.
inline bool XMMatrixIsIdentity(FXMMATRIX m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m.r[r].f[c] != (r == c ? 1.0f : 0.0f))
        return false;
  return true;
}
// Each output row is row r of a times b. With row vectors, p * (a * b) applies a first and then b.
inline XMMATRIX XMMatrixMultiply(FXMMATRIX a, CXMMATRIX b)
{
  XMMATRIX out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out.r[r].f[c] =
          a.r[r].f[0] * b.r[0].f[c] + a.r[r].f[1] * b.r[1].f[c] + a.r[r].f[2] * b.r[2].f[c] + a.r[r].f[3] * b.r[3].f[c];
  return out;
}
inline XMMATRIX operator*(FXMMATRIX a, CXMMATRIX b) { return XMMatrixMultiply(a, b); }
inline XMMATRIX& operator*=(XMMATRIX& a, CXMMATRIX b)
{
  a = XMMatrixMultiply(a, b);
  return a;
}
inline XMMATRIX XMMatrixTranspose(FXMMATRIX m)
{
  XMMATRIX out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out.r[r].f[c] = m.r[c].f[r];
  return out;
}

namespace detail
{
// Determinant of the 3x3 minor that leaves out row `skipR` and column `skipC`.
inline double Minor3(const double a[4][4], int skipR, int skipC)
{
  // rr and cc count only the rows and columns kept. cc is declared in the inner loop, so it
  // restarts at 0 for each kept row.
  double s[3][3];
  for (int r = 0, rr = 0; r < 4; ++r)
  {
    if (r == skipR)
      continue;
    for (int c = 0, cc = 0; c < 4; ++c)
    {
      if (c == skipC)
        continue;
      s[rr][cc++] = a[r][c];
    }
    ++rr;
  }
  return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
         s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}
}  // namespace detail

// Laplace expansion along row 0 in double, with signs alternating +, −, +, − by column. The four
// 3×3 minors are evaluated independently.
inline XMVECTOR XMMatrixDeterminant(FXMMATRIX m)
{
  double a[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      a[r][c] = m.r[r].f[c];
  double det = 0.0;
  for (int c = 0; c < 4; ++c)
    det += ((c & 1) ? -1.0 : 1.0) * a[0][c] * detail::Minor3(a, 0, c);
  return XMVectorReplicate(static_cast<float>(det));
}

// General inverse by the adjugate; the determinant is handed back through
// `determinant` when given. A singular matrix gives non-finite elements.
inline XMMATRIX XMMatrixInverse(XMVECTOR* determinant, FXMMATRIX m)
{
  double a[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      a[r][c] = m.r[r].f[c];
  // Signed cofactors of every element. The determinant is then the expansion of row 0 against its
  // own cofactors.
  double cof[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      cof[r][c] = (((r + c) & 1) ? -1.0 : 1.0) * detail::Minor3(a, r, c);
  double det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2] + a[0][3] * cof[0][3];
  // The determinant is optional output: a null pointer skips it, and the inverse is built either
  // way.
  if (determinant)
    *determinant = XMVectorReplicate(static_cast<float>(det));
  // The adjugate is the transposed cofactor matrix, hence cof[c][r]. Dividing by a determinant of
  // 0 yields the non-finite elements mentioned above.
  XMMATRIX out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out.r[r].f[c] = static_cast<float>(cof[c][r] / det);
  return out;
}

inline XMMATRIX XMMatrixScaling(float sx, float sy, float sz)
{
  return XMMatrixSet(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
}
inline XMMATRIX XMMatrixScalingFromVector(FXMVECTOR s) { return XMMatrixScaling(s.f[0], s.f[1], s.f[2]); }
// The offset sits in the fourth row, so (x, y, z, 1) * M gains it, while a direction with w = 0
// passes through unchanged.
inline XMMATRIX XMMatrixTranslation(float x, float y, float z)
{
  return XMMatrixSet(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}
inline XMMATRIX XMMatrixTranslationFromVector(FXMVECTOR t) { return XMMatrixTranslation(t.f[0], t.f[1], t.f[2]); }

// For this layout, (0, 1, 0) rotated by π/2 becomes row 1, (0, c, s) = (0, 0, 1): y turns toward
// z.
inline XMMATRIX XMMatrixRotationX(float angle)
{
  float s, c;
  XMScalarSinCos(&s, &c, angle);
  return XMMatrixSet(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}
inline XMMATRIX XMMatrixRotationY(float angle)
{
  float s, c;
  XMScalarSinCos(&s, &c, angle);
  return XMMatrixSet(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}
inline XMMATRIX XMMatrixRotationZ(float angle)
{
  float s, c;
  XMScalarSinCos(&s, &c, angle);
  return XMMatrixSet(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}
// Roll about Z first, then pitch about X, then yaw about Y.
inline XMMATRIX XMMatrixRotationRollPitchYaw(float pitch, float yaw, float roll)
{
  // With row vectors the left factor acts first, so the Z rotation is the innermost left factor
  // and Y is applied last.
  return XMMatrixMultiply(XMMatrixMultiply(XMMatrixRotationZ(roll), XMMatrixRotationX(pitch)), XMMatrixRotationY(yaw));
}
// Rotation about an arbitrary axis (normalised here), left-handed like the rest.
inline XMMATRIX XMMatrixRotationAxis(FXMVECTOR axis, float angle)
{
  // A zero axis normalises to zero, leaving only c on the first three diagonal entries: a uniform
  // scale by cos(angle), not a rotation.
  XMVECTOR n = XMVector3Normalize(axis);
  float s, c;
  XMScalarSinCos(&s, &c, angle);
  float x = n.f[0], y = n.f[1], z = n.f[2], t = 1.0f - c;
  return XMMatrixSet(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0, t * x * y - s * z, t * y * y + c,
                     t * y * z + s * x, 0, t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0, 0, 0, 0, 1);
}
inline XMMATRIX XMMatrixRotationNormal(FXMVECTOR normal, float angle) { return XMMatrixRotationAxis(normal, angle); }

// z = nearZ maps to 0 and z = farZ maps to 1, and x over ±width/2 maps to ±1. Equal nearZ and farZ
// divide by zero.
inline XMMATRIX XMMatrixOrthographicLH(float width, float height, float nearZ, float farZ)
{
  float range = 1.0f / (farZ - nearZ);
  return XMMatrixSet(2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, range, 0, 0, 0, -range * nearZ, 1);
}
inline XMMATRIX XMMatrixOrthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ,
                                                float farZ)
{
  // x = left gives 2·left/(right − left) − (left + right)/(right − left) = −1, and x = right gives
  // +1. The same holds for y.
  float rw = 1.0f / (right - left), rh = 1.0f / (top - bottom), range = 1.0f / (farZ - nearZ);
  return XMMatrixSet(2 * rw, 0, 0, 0, 0, 2 * rh, 0, 0, 0, 0, range, 0, -(left + right) * rw, -(top + bottom) * rh,
                     -range * nearZ, 1);
}
inline XMMATRIX XMMatrixPerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ)
{
  float s, c;
  XMScalarSinCos(&s, &c, 0.5f * fovY);
  // h is cot(fovY/2) and w scales it by the aspect: fovY = π/2 and aspect 2 give h = 1 and w =
  // 0.5.
  float h = c / s, w = h / aspect, range = farZ / (farZ - nearZ);
  // The 1 in row 2, column 3 copies view z into output w. After the divide, z = nearZ maps to 0
  // and z = farZ maps to farZ·range·(farZ − nearZ)/farZ = 1.
  return XMMatrixSet(w, 0, 0, 0, 0, h, 0, 0, 0, 0, range, 1, 0, 0, -range * nearZ, 0);
}
// View matrix looking along `dir` from `eye`.
inline XMMATRIX XMMatrixLookToLH(FXMVECTOR eye, FXMVECTOR dir, FXMVECTOR up)
{
  // The camera axes are written into columns, so the upper 3×3 is the transpose of the camera's
  // rotation. An up parallel to dir gives a zero x axis.
  XMVECTOR z = XMVector3Normalize(dir);
  XMVECTOR x = XMVector3Normalize(XMVector3Cross(up, z));
  XMVECTOR y = XMVector3Cross(z, x);
  // The fourth row is minus each axis dotted with the eye, so the eye itself maps to the origin.
  float ex = -XMVector3Dot(x, eye).f[0], ey = -XMVector3Dot(y, eye).f[0], ez = -XMVector3Dot(z, eye).f[0];
  return XMMatrixSet(x.f[0], y.f[0], z.f[0], 0, x.f[1], y.f[1], z.f[1], 0, x.f[2], y.f[2], z.f[2], 0, ex, ey, ez, 1);
}
inline XMMATRIX XMMatrixLookAtLH(FXMVECTOR eye, FXMVECTOR focus, FXMVECTOR up)
{
  // A focus equal to eye gives a zero direction, which normalises to zero and collapses the basis.
  return XMMatrixLookToLH(eye, XMVectorSubtract(focus, eye), up);
}

// ---- vectors through matrices (row vector times matrix) --------------------

inline XMVECTOR XMVector4Transform(FXMVECTOR v, FXMMATRIX m)
{
  // Row vector times matrix: lane c is Σ v[i]·m[i][c], so v's w weights the translation row.
  XMVECTOR out;
  for (int c = 0; c < 4; ++c)
    out.f[c] = v.f[0] * m.r[0].f[c] + v.f[1] * m.r[1].f[c] + v.f[2] * m.r[2].f[c] + v.f[3] * m.r[3].f[c];
  return out;
}
// (x, y, z, 1) * M, w kept.
inline XMVECTOR XMVector3Transform(FXMVECTOR v, FXMMATRIX m)
{
  return XMVector4Transform(XMVECTOR{{v.f[0], v.f[1], v.f[2], 1.0f}}, m);
}
// (x, y, z, 1) * M, divided by the resulting w.
inline XMVECTOR XMVector3TransformCoord(FXMVECTOR v, FXMMATRIX m)
{
  // All four lanes are scaled by 1/w, so the result's w is 1. A transformed w of 0 gives
  // non-finite lanes.
  XMVECTOR r = XMVector3Transform(v, m);
  return XMVectorScale(r, 1.0f / r.f[3]);
}
// (x, y, z, 0) * M: directions ignore the translation.
inline XMVECTOR XMVector3TransformNormal(FXMVECTOR v, FXMMATRIX m)
{
  return XMVector4Transform(XMVECTOR{{v.f[0], v.f[1], v.f[2], 0.0f}}, m);
}
inline XMVECTOR XMVector2Transform(FXMVECTOR v, FXMMATRIX m)
{
  // The 2D point is treated as (x, y, 0, 1): row 2 of the matrix is skipped, and the translation
  // row is added.
  return XMVector4Transform(XMVECTOR{{v.f[0], v.f[1], 0.0f, 1.0f}}, m);
}
inline XMVECTOR XMVector2TransformCoord(FXMVECTOR v, FXMMATRIX m)
{
  XMVECTOR r = XMVector2Transform(v, m);
  return XMVectorScale(r, 1.0f / r.f[3]);
}
// As (x, y, 0, 0), so only the upper-left 2×2 part of the first two rows and their z and w columns
// contribute.
inline XMVECTOR XMVector2TransformNormal(FXMVECTOR v, FXMMATRIX m)
{
  return XMVector4Transform(XMVECTOR{{v.f[0], v.f[1], 0.0f, 0.0f}}, m);
}

}  // namespace DirectX

// Engine code names these types unqualified, as it always has.
using namespace DirectX;
