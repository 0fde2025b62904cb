/*
 * Checks how CTransform builds its matrices in DirectXMath's row-vector order, where the left
 * factor applies first. It covers the default axes and direction, how a parent's matrix composes
 * with a child's, and how GetGlobalPosition differs from GetWorldMatrix for a child. It also shows
 * that the world matrix stays stale until Update, what Clone leaves out, and that an Update which
 * reuses its last build writes exactly the bits a fresh build would.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "ObjectsTestSupport.h"
#include "objects/CTransform.h"

namespace
{

// This tolerance applies to single vector components; ExpectMatrixNear uses 1e-4 because chained
// matrix products gather more rounding.
constexpr float kEps = 1e-5f;

void ExpectNear3(const XMFLOAT3& v, float x, float y, float z)
{
  EXPECT_NEAR(v.x, x, kEps);
  EXPECT_NEAR(v.y, y, kEps);
  EXPECT_NEAR(v.z, z, kEps);
}

void ExpectMatrixNear(const XMFLOAT4X4& a, const XMFLOAT4X4& b)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << r << "," << c;
}

XMFLOAT4X4 Store(const XMMATRIX& m)
{
  // XMMATRIX is a SIMD register type, so it is stored to plain floats before entries are compared.
  XMFLOAT4X4 out;
  XMStoreFloat4x4(&out, m);
  return out;
}

using CTransformTest = StateFixture;

TEST_F(CTransformTest, DefaultsGiveIdentityAndTheUnitAxes)
{
  GameObject* obj = Make("obj");
  CTransform* t = obj->transform;
  t->Update();
  ExpectMatrixNear(t->mWorld, Store(XMMatrixIdentity()));
  // By default the direction points along -Z, opposite to the forward vector's +Z.
  ExpectNear3(t->mDirection, 0, 0, -1);
  ExpectNear3(t->GetRightVector(), 1, 0, 0);
  ExpectNear3(t->GetUpVector(), 0, 1, 0);
  ExpectNear3(t->GetForwardVector(), 0, 0, 1);
}

TEST_F(CTransformTest, RotationAboutXTurnsDirectionAndForward)
{
  CTransform* t = Make("obj")->transform;
  // A quarter turn about X takes the direction from (0,0,-1) to (0,1,0) and the forward vector
  // from (0,0,1) to (0,-1,0).
  t->rotation = XMFLOAT3(XM_PIDIV2, 0, 0);
  t->Update();
  ExpectNear3(t->mDirection, 0, 1, 0);
  ExpectNear3(t->GetForwardVector(), 0, -1, 0);
}

TEST_F(CTransformTest, WorldMatrixIsScaleThenRotationThenTranslation)
{
  CTransform* t = Make("obj")->transform;
  t->scale = XMFLOAT3(2, 3, 4);
  t->rotation = XMFLOAT3(0.3f, -0.7f, 1.1f);
  t->position = XMFLOAT3(5, -6, 7);
  t->Update();
  // Under the row-vector order, scale applies first, then the X, Y and Z rotations, and the
  // translation last.
  XMMATRIX expected = XMMatrixScaling(2, 3, 4) * XMMatrixRotationX(0.3f) * XMMatrixRotationY(-0.7f) *
                      XMMatrixRotationZ(1.1f) * XMMatrixTranslation(5, -6, 7);
  ExpectMatrixNear(t->mWorld, Store(expected));
  // The kept rotation is built Z, X, Y.
  ExpectMatrixNear(t->mRotation, Store(XMMatrixRotationZ(1.1f) * XMMatrixRotationX(0.3f) * XMMatrixRotationY(-0.7f)));
}

TEST_F(CTransformTest, ChildWorldMatrixGoesThroughItsParent)
{
  GameObject* parent = Make("parent");
  GameObject* child = Make("child");
  child->mParent = parent;
  parent->transform->rotation = XMFLOAT3(0, 0, XM_PIDIV2);
  parent->transform->position = XMFLOAT3(10, 20, 30);
  child->transform->position = XMFLOAT3(1, 2, 3);
  // The parent is updated first because GetWorldMatrix composes each object's mWorld from its own
  // last Update.
  parent->transform->Update();
  child->transform->Update();

  XMFLOAT4X4 world = child->transform->GetWorldMatrix();
  XMMATRIX childM = XMLoadFloat4x4(&child->transform->mWorld);
  XMMATRIX parentM = XMLoadFloat4x4(&parent->transform->mWorld);
  ExpectMatrixNear(world, Store(childM * parentM));
  // Multiplying the other way round yields a different matrix, which shows the child's matrix must
  // go on the left.
  XMFLOAT4X4 swapped = Store(parentM * childM);
  bool differs = false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      differs |= std::fabs(swapped.m[r][c] - world.m[r][c]) > 1e-3f;
  EXPECT_TRUE(differs);
  // The child's origin lands at the parent's position plus the rotated offset.
  EXPECT_NEAR(world._41, 10 - 2, kEps);
  // The offset (1,2) turned a quarter turn about Z becomes (-2,1), so the origin lands at x 10-2=8
  // and y 20+1=21.
  EXPECT_NEAR(world._42, 20 + 1, kEps);

  ExpectNear3(child->transform->GetGlobalPosition(), 11, 22, 33);  // rotation not applied
  // The child's own right vector (1,0,0), turned a quarter turn about Z by the parent, becomes
  // (0,1,0).
  ExpectNear3(child->transform->GetRightVector(), 0, 1, 0);        // through the parent's rotation
}

// A child at (1, 0) reads the sum of the positions along its chain, and is
// drawn through its world matrix, which applies its parent's scale and
// rotation as well.
TEST_F(CTransformTest, AChildReadsTheSumOfThePositionsAndIsDrawnThroughItsParentsScaleAndRotation)
{
  struct Case
  {
    const char* name;
    XMFLOAT3 parentPosition, parentScale, parentRotation;
    float readX, readY;    // GetGlobalPosition
    float drawnX, drawnY;  // the translation row of GetWorldMatrix
  };
  // First case: the read is (2+1, 1+0) = (3,1), while the drawn point is (1,0) scaled to (2,0)
  // plus (2,1), giving (4,1). Second case: the read is (-3+1, 0) = (-2,0), while the drawn point
  // is (1,0) turned to (0,1) plus (-3,0), giving (-3,1).
  const Case cases[] = {
      {"a parent scaled 2 x 3", {2, 1, 0}, {2, 3, 1}, {0, 0, 0}, 3, 1, 4, 1},
      {"a parent turned a quarter turn", {-3, 0, 0}, {1, 1, 1}, {0, 0, XM_PIDIV2}, -2, 0, -3, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    GameObject* parent = Make("parent");
    GameObject* child = Make("child");
    child->mParent = parent;
    parent->transform->position = c.parentPosition;
    parent->transform->scale = c.parentScale;
    parent->transform->rotation = c.parentRotation;
    child->transform->position = XMFLOAT3(1, 0, 0);
    parent->transform->Update();
    child->transform->Update();
    ExpectNear3(child->transform->GetGlobalPosition(), c.readX, c.readY, 0);
    const XMFLOAT4X4 world = child->transform->GetWorldMatrix();
    EXPECT_NEAR(world._41, c.drawnX, kEps);
    EXPECT_NEAR(world._42, c.drawnY, kEps);
  }
}

TEST_F(CTransformTest, WorldMatrixIsStaleUntilTheNextUpdate)
{
  CTransform* t = Make("obj")->transform;
  t->Update();
  t->position = XMFLOAT3(9, 9, 9);
  // Without a second Update, GetWorldMatrix keeps returning the matrix from the previous build,
  // where x is still 0.
  EXPECT_EQ(t->GetWorldMatrix()._41, 0.0f);
  t->Update();
  EXPECT_EQ(t->GetWorldMatrix()._41, 9.0f);
}

TEST_F(CTransformTest, CloneCopiesValuesButNotTheTranslationOrOwner)
{
  CTransform* t = Make("obj")->transform;
  t->position = XMFLOAT3(1, 2, 3);
  t->scale = XMFLOAT3(4, 5, 6);
  t->enabled = false;
  t->Update();
  auto* copy = static_cast<CTransform*>(t->Clone());
  ExpectNear3(copy->position, 1, 2, 3);
  ExpectNear3(copy->scale, 4, 5, 6);
  ExpectMatrixNear(copy->mWorld, t->mWorld);
  EXPECT_FALSE(copy->enabled);
  EXPECT_EQ(copy->myType, "CTransform");
  // The copy keeps the built world matrix but leaves mTranslation at zero and has no owner, so the
  // test itself deletes it.
  EXPECT_EQ(copy->mTranslation._41, 0.0f);
  EXPECT_EQ(copy->gameObject, nullptr);
  delete copy;
}

// An update whose inputs did not change keeps what it built last time; every
// field it writes must still be bit for bit what a fresh build from the same
// inputs gives, whatever changed in between and however.
TEST_F(CTransformTest, EveryUpdateLeavesExactlyWhatAFreshBuildGives)
{
  CTransform* t = Make("obj")->transform;
  t->position = XMFLOAT3(1, 2, 3);
  t->scale = XMFLOAT3(2, 3, 1);
  t->rotation = XMFLOAT3(0, 0, 0.5f);
  struct Step
  {
    const char* what;
    std::function<void(CTransform&)> change;
  };
  const Step steps[] = {
      {"first build", [](CTransform&) {}},
      {"nothing changed", [](CTransform&) {}},
      {"moved", [](CTransform& x) { x.position.x += 0.25f; }},
      {"turned", [](CTransform& x) { x.rotation.z = 0.7f; }},
      {"turned about every axis", [](CTransform& x) { x.rotation = XMFLOAT3(0.1f, -0.2f, 0.3f); }},
      {"scale to a negative zero", [](CTransform& x) { x.scale.y = -0.0f; }},
      {"scale back to zero", [](CTransform& x) { x.scale.y = 0.0f; }},
      {"an off-diagonal scale entry, as an archive restores it", [](CTransform& x) { x.mScale._12 = 0.25f; }},
      {"a translation entry the update does not write", [](CTransform& x) { x.mTranslation._14 = 0.5f; }},
      {"the world matrix overwritten", [](CTransform& x) { x.mWorld = XMFLOAT4X4(); }},
      {"the kept rotation overwritten",
       [](CTransform& x) {
         // The inputs stay the same while built outputs are overwritten, and the next Update must
         // still restore them.
         x.mRotation._11 = 9.0f;
         x.mDirection.x = 9.0f;
       }},
      {"copied from another transform",
       [](CTransform& x) {
         CTransform other;
         other.SetDefaults();
         other.scale = XMFLOAT3(5, 5, 5);
         other.Update();
         // The copy takes on the other transform's inputs, and the following step checks a second
         // Update after it.
         x.CopyFrom(other);
       }},
      {"nothing changed after the copy", [](CTransform&) {}},
  };
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.what);
    step.change(*t);
    // A transform that never built anything, given the same inputs.
    CTransform fresh;
    fresh.SetDefaults();
    fresh.position = t->position;
    fresh.scale = t->scale;
    fresh.rotation = t->rotation;
    // The scale and translation matrices are copied as inputs because Update leaves some of their
    // entries unwritten, such as _12 and _14 in the steps above.
    fresh.mScale = t->mScale;
    fresh.mTranslation = t->mTranslation;
    fresh.Update();
    t->Update();
    // Results are compared bit for bit rather than within a tolerance, since a reused build must
    // match a fresh one exactly.
    EXPECT_EQ(std::memcmp(&t->mWorld, &fresh.mWorld, sizeof(XMFLOAT4X4)), 0);
    EXPECT_EQ(std::memcmp(&t->mRotation, &fresh.mRotation, sizeof(XMFLOAT4X4)), 0);
    EXPECT_EQ(std::memcmp(&t->mDirection, &fresh.mDirection, sizeof(XMFLOAT3)), 0);
    EXPECT_EQ(std::memcmp(&t->mScale, &fresh.mScale, sizeof(XMFLOAT4X4)), 0);
    EXPECT_EQ(std::memcmp(&t->mTranslation, &fresh.mTranslation, sizeof(XMFLOAT4X4)), 0);
  }
}

}  // namespace
