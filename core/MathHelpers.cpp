/*
 * Matrix, quaternion and string helpers over the DirectXMath stored types. Matrix4Inverse inverts
 * in double precision with its own elimination and gives zeros for a singular input, while
 * MatrixInverseTranspose leans on XMMatrixInverse after stripping translation. The trims erase in
 * place and return the same string, so calls can be chained.
 */
#include "core/MathHelpers.h"

#include <cctype>
#include <cmath>
#include <utility>

XMFLOAT4X4 MatrixInverseTranspose(const XMFLOAT4X4& source)
{
  XMFLOAT4X4 copy = source;
  // The fourth row holds the translation here; clearing it to (0, 0, 0, 1) keeps it out of the
  // normal matrix.
  copy._41 = 0.0f;
  copy._42 = 0.0f;
  copy._43 = 0.0f;
  copy._44 = 1.0f;
  XMVECTOR det;
  XMMATRIX inv = XMMatrixInverse(&det, XMLoadFloat4x4(&copy));
  XMFLOAT4X4 out;
  XMStoreFloat4x4(&out, XMMatrixTranspose(inv));
  return out;
}

XMFLOAT4X4 Matrix4Identity()
{
  XMFLOAT4X4 m;
  XMStoreFloat4x4(&m, XMMatrixIdentity());
  return m;
}

XMFLOAT4X4& Matrix4Copy(XMFLOAT4X4& dst, const XMFLOAT4X4& src)
{
  dst = src;
  return dst;
}

// Each element is row r of a dotted with column c of b; writing into result while a or b is still
// being read would corrupt later sums.
XMFLOAT4X4& Matrix4Multiply(const XMFLOAT4X4& a, XMFLOAT4X4& result, const XMFLOAT4X4& b)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      result.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
  return result;
}

// Gauss-Jordan elimination with partial pivoting in double precision. A pivot
// that is zero relative to the matrix's largest element means singular.
XMFLOAT4X4& Matrix4Inverse(const XMFLOAT4X4& m, XMFLOAT4X4& result)
{
  double w[4][4], inv[4][4];
  double largest = 0.0;
  bool finite = true;  // a NaN or infinite element has no inverse to give
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
    {
      w[r][c] = m.m[r][c];
      inv[r][c] = (r == c) ? 1.0 : 0.0;
      finite = finite && std::isfinite(w[r][c]);
      largest = std::fmax(largest, std::fabs(w[r][c]));
    }
  // The threshold scales with the matrix: with a largest element of 1000, a pivot at or below 1e-9
  // counts as zero.
  const double tiny = largest * 1e-12;
  // An all-zero matrix has largest 0 and is singular before any pivot is tried.
  bool singular = !finite || !(largest > 0.0);
  for (int c = 0; c < 4 && !singular; ++c)
  {
    int p = c;
    for (int j = c + 1; j < 4; ++j)
      if (std::fabs(w[j][c]) > std::fabs(w[p][c]))
        p = j;
    // Even the largest remaining entry of column c is negligible, so no row can supply a pivot.
    if (!(std::fabs(w[p][c]) > tiny))
    {
      singular = true;
      break;
    }
    // Swapping the same rows in inv keeps it a record of every row operation applied to w.
    if (p != c)
      for (int k = 0; k < 4; ++k)
      {
        std::swap(w[p][k], w[c][k]);
        std::swap(inv[p][k], inv[c][k]);
      }
    double scale = 1.0 / w[c][c];
    for (int k = 0; k < 4; ++k)
    {
      w[c][k] *= scale;
      inv[c][k] *= scale;
    }
    for (int r = 0; r < 4; ++r)
    {
      if (r == c)
        continue;
      // With w[c][c] now 1, adding g times row c zeroes column c in row r; once every column is
      // done, w is the identity and inv the inverse.
      double g = -w[r][c];
      for (int k = 0; k < 4; ++k)
      {
        w[r][k] += g * w[c][k];
        inv[r][k] += g * inv[c][k];
      }
    }
  }
  // m was copied into w up front, so result may be the same object as m.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      result.m[r][c] = singular ? 0.0f : static_cast<float>(inv[r][c]);
  return result;
}

void QuaternionNormalize(XMFLOAT4& q)
{
  double len = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                         static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w);
  // Only an exactly zero length takes this branch; a tiny non-zero length still divides.
  if (len == 0.0)
  {
    q = XMFLOAT4(0, 0, 0, 0);
    return;
  }
  q.x = static_cast<float>(q.x / len);
  q.y = static_cast<float>(q.y / len);
  q.z = static_cast<float>(q.z / len);
  q.w = static_cast<float>(q.w / len);
}

std::string& TrimLeft(std::string& s)
{
  size_t i = 0;
  // The unsigned char cast keeps isspace defined for bytes above 127.
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
    ++i;
  s.erase(0, i);
  return s;
}

std::string& TrimRight(std::string& s)
{
  size_t n = s.size();
  while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1])))
    --n;
  s.erase(n);
  return s;
}
