/*
 * Checks the DirectXMath functions against results worked out by hand: loads and stores,
 * row-vector transforms, inverse and determinant, vector operations, left-handed projections and
 * views, axis rotations, and a singular inverse. Each test builds vectors or matrices through the
 * library and compares components exactly or within a tolerance. Two local helpers walk the four
 * lanes of a vector or the sixteen elements of a matrix. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/dxmath/DirectXMath.h"

namespace
{

// Reads the f array directly and checks w too, so a test also pins down what a call leaves in the
// fourth lane.
void ExpectVec(const XMVECTOR& v, float x, float y, float z, float w, float eps = 1e-5f)
{
  EXPECT_NEAR(v.f[0], x, eps);
  EXPECT_NEAR(v.f[1], y, eps);
  EXPECT_NEAR(v.f[2], z, eps);
  EXPECT_NEAR(v.f[3], w, eps);
}

TEST(DirectXMath, LoadStoreRoundTrip)
{
  XMFLOAT3 f3(1, 2, 3);
  XMVECTOR v = XMLoadFloat3(&f3);
  ExpectVec(v, 1, 2, 3, 0);
  XMFLOAT4 f4;
  XMStoreFloat4(&f4, XMVectorSetW(v, 9));
  EXPECT_EQ(f4.w, 9.0f);
  XMFLOAT4X4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), back;
  XMStoreFloat4x4(&back, XMLoadFloat4x4(&m));
  // The memcmp demands a bit-exact round trip; _23 and m[1][2] both name row 1, column 2 counting
  // from zero, which holds 7.
  EXPECT_EQ(std::memcmp(&m, &back, sizeof m), 0);
  EXPECT_EQ(m._23, 7.0f);
  EXPECT_EQ(m.m[1][2], 7.0f);
}

TEST(DirectXMath, RowVectorsTranslateThroughTheFourthRow)
{
  XMMATRIX t = XMMatrixTranslation(5, 6, 7);
  // Transform treats the input as a point with w = 1, so (1,1,1) + (5,6,7) = (6,7,8);
  // TransformNormal skips the fourth row, so the translation drops out.
  ExpectVec(XMVector3Transform(XMVectorSet(1, 1, 1, 0), t), 6, 7, 8, 1);
  ExpectVec(XMVector3TransformNormal(XMVectorSet(1, 1, 1, 0), t), 1, 1, 1, 0);
  // Scale, then rotate 90 degrees about Z (x goes to y), then translate.
  XMMATRIX m = XMMatrixScaling(2, 2, 2) * XMMatrixRotationZ(XM_PIDIV2) * t;
  // Row vectors multiply on the left, so the leftmost matrix acts first: (1,0,0) scales to
  // (2,0,0), rotates to (0,2,0), then moves to (5,8,7).
  ExpectVec(XMVector3TransformCoord(XMVectorSet(1, 0, 0, 0), m), 5, 8, 7, 1);
  ExpectVec(XMVector3Transform(XMVectorSet(0, 0, 1, 0), XMMatrixRotationX(XM_PIDIV2)), 0, -1, 0, 1);
  ExpectVec(XMVector3Transform(XMVectorSet(1, 0, 0, 0), XMMatrixRotationY(XM_PIDIV2)), 0, 0, -1, 1);
  XMMATRIX tr = XMMatrixTranspose(t);
  // Transposing moves the translation from row 3 into column 3.
  EXPECT_EQ(tr(0, 3), 5.0f);
}

TEST(DirectXMath, InverseAndDeterminant)
{
  XMMATRIX m = XMMatrixScaling(2, 3, 4) * XMMatrixRotationZ(0.5f) * XMMatrixTranslation(100, -20, 3);
  XMVECTOR det;
  XMMATRIX inv = XMMatrixInverse(&det, m);
  // The determinant is 2 * 3 * 4 = 24; the rotation and translation each contribute a factor of 1.
  EXPECT_NEAR(det.f[0], 24.0f, 1e-3f);
  EXPECT_NEAR(XMMatrixDeterminant(m).f[0], 24.0f, 1e-3f);
  XMMATRIX id = m * inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(id(r, c), r == c ? 1.0f : 0.0f, 1e-4f);
}

TEST(DirectXMath, VectorOperations)
{
  XMVECTOR x = XMVectorSet(1, 0, 0, 0), y = XMVectorSet(0, 1, 0, 0);
  ExpectVec(XMVector3Cross(x, y), 0, 0, 1, 0);
  // Only x, y and z count, since w = 9 would add 81: 4 + 10 + 18 = 32.
  EXPECT_EQ(XMVectorGetX(XMVector3Dot(XMVectorSet(1, 2, 3, 9), XMVectorSet(4, 5, 6, 9))), 32.0f);
  EXPECT_EQ(XMVectorGetX(XMVector4Dot(XMVectorSet(1, 2, 3, 4), XMVectorSet(1, 1, 1, 1))), 10.0f);
  ExpectVec(XMVector3Normalize(XMVectorSet(3, 0, 4, 0)), 0.6f, 0, 0.8f, 0);
  // A zero vector normalizes to zero, not to NaN.
  ExpectVec(XMVector3Normalize(XMVectorZero()), 0, 0, 0, 0);
  // 4 + 9 + 36 = 49, whose root is 7; w = 100 is ignored.
  EXPECT_FLOAT_EQ(XMVectorGetX(XMVector3Length(XMVectorSet(2, 3, 6, 100))), 7.0f);
  ExpectVec(XMVectorSet(1, 2, 3, 4) * 2.0f - XMVectorSet(1, 1, 1, 1), 1, 3, 5, 7);
  XMVECTOR plane = XMPlaneFromPoints(XMVectorSet(0, 0, 0, 0), XMVectorSet(1, 0, 0, 0), XMVectorSet(0, 1, 0, 0));
  // The cross product of the x and y edges gives a +z normal, so the point at z = 5 lies 5 above
  // the plane.
  EXPECT_NEAR(XMVectorGetX(XMPlaneDotCoord(plane, XMVectorSet(0, 0, 5, 1))), 5.0f, 1e-5f);
}

TEST(DirectXMath, LeftHandedProjections)
{
  XMMATRIX ortho = XMMatrixOrthographicLH(16, 9, 1, 1000);
  EXPECT_FLOAT_EQ(ortho(0, 0), 2.0f / 16);
  EXPECT_FLOAT_EQ(ortho(1, 1), 2.0f / 9);
  // Depth 1..1000 maps onto 0..1: the scale is 1/999 and the offset is -near/999.
  EXPECT_FLOAT_EQ(ortho(2, 2), 1.0f / 999);
  EXPECT_FLOAT_EQ(ortho(3, 2), -1.0f / 999);
  EXPECT_EQ(ortho(3, 3), 1.0f);

  const float fov = XM_PIDIV4, aspect = 16.0f / 9.0f;
  XMMATRIX persp = XMMatrixPerspectiveFovLH(fov, aspect, 1, 1000);
  const float c = std::cos(fov / 2) / std::sin(fov / 2);
  EXPECT_NEAR(persp(0, 0), c / aspect, 1e-5f);
  EXPECT_NEAR(persp(1, 1), c, 1e-5f);
  // Element (2,3) = 1 copies z into w, so TransformCoord divides by z; for z = 1000,
  // (1000*1000/999 - 1000/999) / 1000 = 1.
  EXPECT_NEAR(persp(2, 2), 1000.0f / 999, 1e-5f);
  EXPECT_EQ(persp(2, 3), 1.0f);
  EXPECT_NEAR(persp(3, 2), -1000.0f / 999, 1e-5f);
  EXPECT_EQ(persp(3, 3), 0.0f);
  // Points on the near and far planes land on depth 0 and 1.
  ExpectVec(XMVector3TransformCoord(XMVectorSet(0, 0, 1, 0), persp), 0, 0, 0, 1);
  ExpectVec(XMVector3TransformCoord(XMVectorSet(0, 0, 1000, 0), persp), 0, 0, 1, 1);

  XMMATRIX view = XMMatrixLookToLH(XMVectorSet(0, 0, -10, 0), XMVectorSet(0, 0, 1, 0), XMVectorSet(0, 1, 0, 0));
  // The eye sits at z = -10 looking along +z, so the origin lies 10 units ahead.
  ExpectVec(XMVector3Transform(XMVectorSet(0, 0, 0, 0), view), 0, 0, 10, 1);
}

void ExpectMatrixNear(const XMMATRIX& a, const XMMATRIX& b, float eps = 1e-5f)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a(r, c), b(r, c), eps) << r << "," << c;
}

TEST(DirectXMath, AxisRotationsAgreeWithTheElementaryOnes)
{
  struct
  {
    const char* name;
    XMVECTOR axis;
    float angle;
    XMMATRIX expected;
  } table[] = {
      {"x", XMVectorSet(1, 0, 0, 0), 0.6f, XMMatrixRotationX(0.6f)},
      {"y", XMVectorSet(0, 1, 0, 0), -1.2f, XMMatrixRotationY(-1.2f)},
      {"z, not unit length", XMVectorSet(0, 0, 5, 0), 2.0f, XMMatrixRotationZ(2.0f)},
      {"-z", XMVectorSet(0, 0, -1, 0), 0.4f, XMMatrixRotationZ(-0.4f)},
  };
  for (auto& row : table)
  {
    SCOPED_TRACE(row.name);
    // The axis is normalized first, so a length-5 z axis matches RotationZ, and -z with angle 0.4
    // matches RotationZ(-0.4).
    ExpectMatrixNear(XMMatrixRotationAxis(row.axis, row.angle), row.expected);
  }
  // A turn about the diagonal cycles the axes: x -> y -> z -> x.
  XMMATRIX cycle = XMMatrixRotationAxis(XMVectorSet(1, 1, 1, 0), 2.0f * XM_PI / 3.0f);
  ExpectVec(XMVector3TransformNormal(XMVectorSet(1, 0, 0, 0), cycle), 0, 1, 0, 0);
  ExpectVec(XMVector3TransformNormal(XMVectorSet(0, 1, 0, 0), cycle), 0, 0, 1, 0);
  // Roll about Z first, then pitch about X, then yaw about Y.
  ExpectMatrixNear(XMMatrixRotationRollPitchYaw(0.3f, -0.8f, 1.3f),
                   XMMatrixRotationZ(1.3f) * XMMatrixRotationX(0.3f) * XMMatrixRotationY(-0.8f));
}

TEST(DirectXMath, OffCenterProjectionAndViewAreLeftHanded)
{
  XMMATRIX ortho = XMMatrixOrthographicOffCenterLH(-100, 300, -50, 150, 2, 10);
  // x from -100 to 300 and y from -50 to 150 map to -1..1, and z from 2 to 10 maps to 0..1; the
  // midpoint (100,50,6) gives (0,0,0.5).
  ExpectVec(XMVector3TransformCoord(XMVectorSet(-100, -50, 2, 0), ortho), -1, -1, 0, 1);
  ExpectVec(XMVector3TransformCoord(XMVectorSet(300, 150, 10, 0), ortho), 1, 1, 1, 1);
  ExpectVec(XMVector3TransformCoord(XMVectorSet(100, 50, 6, 0), ortho), 0, 0, 0.5f, 1);

  // Looking along +X with +Y up, the right-hand side of the view is -Z.
  XMMATRIX view = XMMatrixLookAtLH(XMVectorSet(0, 0, 0, 0), XMVectorSet(1, 0, 0, 0), XMVectorSet(0, 1, 0, 0));
  ExpectVec(XMVector3Transform(XMVectorSet(0, 0, -1, 0), view), 1, 0, 0, 1);
  ExpectVec(XMVector3Transform(XMVectorSet(5, 0, 0, 0), view), 0, 0, 5, 1);
  ExpectVec(XMVector3Transform(XMVectorSet(0, 2, 0, 0), view), 0, 2, 0, 1);
  // Looking along +z with +y up leaves no rotation, only a translation by minus the eye; the
  // direction of length 2 is normalized.
  ExpectMatrixNear(XMMatrixLookToLH(XMVectorSet(3, 4, 5, 0), XMVectorSet(0, 0, 2, 0), XMVectorSet(0, 1, 0, 0)),
                   XMMatrixTranslation(-3, -4, -5));
}

TEST(DirectXMath, SingularInverseHasZeroDeterminantAndNonFiniteElements)
{
  XMVECTOR det;
  XMMATRIX inv = XMMatrixInverse(&det, XMMatrixScaling(1, 0, 1));
  // Scaling y by 0 gives a zero determinant, and the test only requires that some element of the
  // result is not finite.
  EXPECT_EQ(det.f[0], 0.0f);
  bool nonFinite = false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      nonFinite |= !std::isfinite(inv(r, c));
  EXPECT_TRUE(nonFinite);
}

}  // namespace
