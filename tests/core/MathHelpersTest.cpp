/*
 * Tests the matrix, quaternion and string helpers against values worked out by hand. Matrices are
 * written row by row with Rows and multiplied through Matrix4Multiply. Each result is checked
 * entry by entry. The inverse tests require both products with the original to give the identity
 * within 1e-4 and the input to stay byte-for-byte unchanged. They also require singular, NaN or
 * infinite inputs to give an all-zero result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/MathHelpers.h"

namespace
{

// Fills the matrix in row-major order, one list value per entry. The loop never checks the list's
// size, so every call passes exactly 16 values.
XMFLOAT4X4 Rows(std::initializer_list<float> v)
{
  XMFLOAT4X4 m;
  auto it = v.begin();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m.m[r][c] = *it++;
  return m;
}

// Matrix4Multiply takes the output between its two inputs; the result is a·b, as the numbers in
// MultiplyAndCopyWorkOnStoredElements confirm.
XMFLOAT4X4 Product(const XMFLOAT4X4& a, const XMFLOAT4X4& b)
{
  XMFLOAT4X4 out;
  Matrix4Multiply(a, out, b);
  return out;
}

// The comparison is exact, and -0.0f compares equal to 0.0f, so a negated zero still counts as
// zero.
bool IsZero(const XMFLOAT4X4& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m.m[r][c] != 0.0f)
        return false;
  return true;
}

// Diagonal entries must be within eps of 1 and the others within eps of 0. The streamed
// "row,column" names the entry that failed.
void ExpectIdentity(const XMFLOAT4X4& m, float eps)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m.m[r][c], r == c ? 1.0f : 0.0f, eps) << r << "," << c;
}

// In DirectXMath's row-vector order the scale of 3.5 in X and Y acts first, then a 0.7 radian turn
// about Z, then the move to (640, -480, 12).
XMFLOAT4X4 ScaledRotationWithTranslation()
{
  XMFLOAT4X4 m;
  XMStoreFloat4x4(
      &m, XMMatrixScaling(3.5f, 3.5f, 1.0f) * XMMatrixRotationZ(0.7f) * XMMatrixTranslation(640.0f, -480.0f, 12.0f));
  return m;
}

TEST(Matrix4Inverse, InvertibleMatricesGiveTheirTrueInverse)
{
  struct
  {
    const char* name;
    XMFLOAT4X4 m;
  } cases[] = {
      {"identity", Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"translation", Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
      {"rotation 90 about Z", Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"swap X and Z", Rows({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1})},
      {"cyclic permutation", Rows({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1})},
      {"swap Y and Z", Rows({1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1})},
      {"scaled rotation, translated", ScaledRotationWithTranslation()},
      {"column form with translation", Rows({2, 0, 0, 300, 0, 2, 0, -250, 0, 0, 1, 4, 0, 0, 0, 1})},
  };
  for (auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The argument is a copy so that the memcmp below would catch any write into Matrix4Inverse's
    // input.
    XMFLOAT4X4 input = c.m, inv;
    Matrix4Inverse(input, inv);
    // An all-zero result is how a singular matrix is reported, so an invertible one must not give
    // it.
    EXPECT_FALSE(IsZero(inv));
    ExpectIdentity(Product(c.m, inv), 1e-4f);
    ExpectIdentity(Product(inv, c.m), 1e-4f);
    EXPECT_EQ(std::memcmp(&input, &c.m, sizeof input), 0);  // input untouched
  }
  // A translation by (5, 6, 7) sits in the fourth row, and its inverse must hold exactly -5, -6
  // and -7 there.
  XMFLOAT4X4 inv;
  Matrix4Inverse(Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}), inv);
  EXPECT_FLOAT_EQ(inv._41, -5.0f);
  EXPECT_FLOAT_EQ(inv._42, -6.0f);
  EXPECT_FLOAT_EQ(inv._43, -7.0f);
}

TEST(Matrix4Inverse, SingularMatricesGiveZeros)
{
  // The cases are: all zeros; a third row that is twice the second minus the first; a second row
  // that is twice the first; a zero Z scale; a NaN translation; and an infinite Y scale.
  XMFLOAT4X4 cases[] = {
      Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
      Rows({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}),
      Rows({1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
      Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
      Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, NAN, 0, 0, 1}),
      Rows({1, 0, 0, 0, 0, INFINITY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
  };
  for (auto& m : cases)
  {
    // The output is pre-filled with 9s, so a zero result proves Matrix4Inverse wrote zeros rather
    // than leaving the output as it was.
    XMFLOAT4X4 input = m, inv = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    Matrix4Inverse(input, inv);
    EXPECT_TRUE(IsZero(inv));
    EXPECT_EQ(std::memcmp(&input, &m, sizeof input), 0);
  }
}

TEST(MathHelpers, MultiplyAndCopyWorkOnStoredElements)
{
  XMFLOAT4X4 a = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  XMFLOAT4X4 b = Rows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 1, 1, 1, 1});
  XMFLOAT4X4 r = Product(a, b);
  // Worked through: row 1 of a is (1,2,3,4). Column 1 of b is (1,0,0,1), giving 1+4. Column 2 of b
  // is (0,2,0,1), giving 4+4.
  EXPECT_EQ(r._11, 1 + 4.0f);
  EXPECT_EQ(r._12, 4 + 4.0f);
  EXPECT_EQ(r._44, 16.0f);
  XMFLOAT4X4 copy;
  // Matrix4Copy returns its destination, so calls can be chained.
  EXPECT_EQ(&Matrix4Copy(copy, a), &copy);
  EXPECT_EQ(std::memcmp(&copy, &a, sizeof a), 0);
}

TEST(MathHelpers, InverseTransposeIgnoresTranslation)
{
  XMFLOAT4X4 m;
  XMStoreFloat4x4(&m, XMMatrixScaling(2, 4, 8) * XMMatrixRotationZ(0.4f));
  XMFLOAT4X4 moved = m;
  moved._41 = 100;
  moved._42 = -50;
  moved._43 = 3;
  // Only the translation row differs between m and moved, so equal results show the normal matrix
  // takes nothing from it.
  XMFLOAT4X4 a = MatrixInverseTranspose(m), b = MatrixInverseTranspose(moved);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-6f);
  // Normal matrix of a pure scale is the reciprocal scale.
  XMFLOAT4X4 s;
  XMStoreFloat4x4(&s, XMMatrixScaling(2, 4, 8));
  XMFLOAT4X4 n = MatrixInverseTranspose(s);
  // The inverse of a scale of 2 is 0.5, and the inverse of a scale of 8 is 0.125.
  EXPECT_FLOAT_EQ(n._11, 0.5f);
  EXPECT_FLOAT_EQ(n._33, 0.125f);
}

TEST(MathHelpers, QuaternionNormalize)
{
  XMFLOAT4 q(1, 2, 3, 4);
  QuaternionNormalize(q);
  // The length of (1, 2, 3, 4) is sqrt(1 + 4 + 9 + 16) = sqrt(30).
  const float len = std::sqrt(30.0f);
  EXPECT_FLOAT_EQ(q.x, 1 / len);
  EXPECT_FLOAT_EQ(q.w, 4 / len);
  // A zero quaternion has no length to divide by and must come back as zeros, not NaN.
  XMFLOAT4 zero(0, 0, 0, 0);
  QuaternionNormalize(zero);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.w, 0.0f);
}

TEST(MathHelpers, Trim)
{
  struct
  {
    const char* in;
    const char* left;
    const char* right;
  } table[] = {{" \t\n ", "", ""}, {"  a b  ", "a b  ", "  a b"}, {"x", "x", "x"}, {"", "", ""}};
  for (auto& row : table)
  {
    std::string l = row.in, r = row.in;
    // TrimLeft returns the string it was given, edited in place.
    EXPECT_EQ(&TrimLeft(l), &l);
    TrimRight(r);
    EXPECT_EQ(l, row.left);
    EXPECT_EQ(r, row.right);
  }
}

}  // namespace
