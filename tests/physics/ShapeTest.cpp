#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhysicsWorld.h"
#include "physics/Box.h"
#include "physics/Circle.h"
#include "physics/GenericShape.h"
#include "physics/OBB.h"
#include "physics/PhysicsMath.h"
#include "render/CMeshRenderer.h"
#include "render/Mesh.h"
#include "render/Renderer.h"

namespace
{

template <class P>
void ExpectXY(const P& p, float x, float y)
{
  EXPECT_NEAR(p[0], x, 1e-5f);
  EXPECT_NEAR(p[1], y, 1e-5f);
}

// Corners run counter-clockwise from the top left; scale signs do not matter.
TEST(CollisionShapes, ObbCornersAndTheirOrder)
{
  for (float sign : {1.0f, -1.0f})
  {
    PhysicsWorld world;
    CPhysics* body = world.AddBody("b", 10, 0, 2 * sign, 4 * sign);
    body->mWidthScale = 1.5f;
    body->mHeightScale = 0.5f;
    body->mCollisionData->Update();
    const OBB& obb = *static_cast<OBB*>(body->mCollisionData);
    EXPECT_FLOAT_EQ(obb.halfWidth, 1.5f);
    EXPECT_FLOAT_EQ(obb.halfHeight, 1.0f);
    ExpectXY(obb.corners[0], 8.5f, 1.0f);
    ExpectXY(obb.corners[1], 8.5f, -1.0f);
    ExpectXY(obb.corners[2], 11.5f, -1.0f);
    ExpectXY(obb.corners[3], 11.5f, 1.0f);
    EXPECT_EQ(obb.corners[0][3], 1.0f);
  }
}

// A quarter turn: the x axis points up, so corner 0 (-x, +y) is bottom right.
TEST(CollisionShapes, RotatedObbKeepsTheCornerOrderInItsOwnFrame)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 0, 0, 2, 1);
  body->gameObject->transform->rotation.z = 1.5707963f;
  body->Initialize();
  const OBB& obb = *static_cast<OBB*>(body->mCollisionData);
  ExpectXY(obb.axisX, 0.0f, 1.0f);
  ExpectXY(obb.axisY, -1.0f, 0.0f);
  ExpectXY(obb.corners[0], -0.5f, -1.0f);
  ExpectXY(obb.corners[1], 0.5f, -1.0f);
  ExpectXY(obb.corners[2], 0.5f, 1.0f);
  ExpectXY(obb.corners[3], -0.5f, 1.0f);
  // The matrices carry a world corner to its local place and back.
  const Point4 local = physmath::MulColumn(obb.mInverseMatrix, obb.corners[0]);
  ExpectXY(local, -1.0f, 0.5f);
  ExpectXY(physmath::MulColumn(obb.mWorldMatrix, local), -0.5f, -1.0f);
}

// The centre offset moves an OBB (corners and matrix) but not a circle, whose
// radius follows scale x alone.
TEST(CollisionShapes, CentreOffsetMovesTheBoxNotTheCircle)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 1, 1, 2, 6);
  body->mOffsetCenterX = 3.0f;
  world.Step();
  const OBB& obb = *static_cast<OBB*>(body->mCollisionData);
  ExpectXY(obb.corners[0], 3.0f, 4.0f);
  EXPECT_FLOAT_EQ(obb.mWorldMatrix.m[0][3], 4.0f);

  body->mCollisionShapeInt = 2;
  world.Step();
  const Circle& circle = *static_cast<Circle*>(body->mCollisionData);
  EXPECT_FLOAT_EQ(circle.mRadius, 1.0f);
  EXPECT_FLOAT_EQ(circle.mWorldMatrix.m[0][3], 1.0f);
  EXPECT_FLOAT_EQ(circle.mInverseMatrix.m[0][3], -1.0f);
}

TEST(CollisionShapes, BoxBoundsIgnoreRotationAndScaleSigns)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 2, 3, -2, 4);
  body->gameObject->transform->rotation.z = 0.7f;
  body->mWidthScale = 5.0f;
  body->CreateCollisionShape(2);
  const Box& box = *static_cast<Box*>(body->mCollisionData);
  EXPECT_EQ(box.id, IdBox);
  EXPECT_FLOAT_EQ(box.max.x, 3.0f);
  EXPECT_FLOAT_EQ(box.max.y, 5.0f);
  EXPECT_FLOAT_EQ(box.min.x, 1.0f);
  EXPECT_FLOAT_EQ(box.min.y, 1.0f);
  // Corners use the signed half width: a mirrored box lists them mirrored.
  ExpectXY(box.corners[0], 3.0f, 5.0f);
  ExpectXY(box.corners[2], 1.0f, 1.0f);
}

// A mesh's vertices become the polygon with the third and fourth swapped (a
// quad's strip order into a loop); fewer than four give no polygon at all.
TEST(CollisionShapes, GenericShapeFromTheObjectsMesh)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 0, 0);
  auto* renderer = new CMeshRenderer();
  body->gameObject->AddComponent(renderer, false, CMeshRenderer::ClassName());
  Mesh mesh("GenericShapeTestMesh", true);
  renderer->mMesh.mTypedAsset = &mesh;
  auto vertex = [](float x, float y) { return Vertex{XMFLOAT3(x, y, 0), Color(), XMFLOAT2(0, 0), XMFLOAT3(0, 0, 1)}; };
  mesh.mVertices = {vertex(-1, 1), vertex(-1, -1), vertex(1, 1), vertex(1, -1)};
  GenericShape square(body);
  ASSERT_EQ(square.vertices.size(), 4u);
  ExpectXY(square.vertices[2], 1, -1);
  ExpectXY(square.vertices[3], 1, 1);
  // The first of two equal candidates wins.
  const Point4 s = square.Support(Point4(1, 0, 0, 0));
  ExpectXY(s, 1, -1);
  EXPECT_EQ(s[3], 1.0f);

  mesh.mVertices.pop_back();
  GenericShape triangle(body);
  EXPECT_FALSE(triangle.HasSupport());
  ExpectXY(triangle.Support(Point4(1, 0, 0, 0)), 0, 0);
  renderer->mMesh.mTypedAsset = nullptr;

  GenericShape noMesh(body);
  EXPECT_FALSE(noMesh.HasSupport());
}

// The outline drawn while debug drawing is on: an OBB's four edges in white,
// refreshed from the transform when no step synchronised the shape this frame.
TEST(CollisionShapes, DebugOutline)
{
  PhysicsWorld world;
  CPhysics* body = world.AddBody("b", 0, 0, 2, 2);
  Renderer* renderer = Renderer::getInstance();
  const bool saved = renderer->mDebugDraw;
  renderer->mDebugLines.clear();
  renderer->mDebugDraw = false;
  body->Draw();
  EXPECT_TRUE(renderer->mDebugLines.empty());

  // A frame that does not step clears the marks; the draw then refreshes.
  renderer->mDebugDraw = true;
  world.engine.mIsStepping = false;
  world.engine.Update(PhysicEngine::kStep);
  body->gameObject->transform->position = XMFLOAT3(5, 0, 0);
  body->Draw();
  ASSERT_EQ(renderer->mDebugLines.size(), 4u);
  const float expected[4][2] = {{4, 1}, {4, -1}, {6, -1}, {6, 1}};
  for (int i = 0; i < 4; ++i)
  {
    const DebugLine& line = renderer->mDebugLines[i];
    EXPECT_FLOAT_EQ(line.start.x, expected[i][0]);
    EXPECT_FLOAT_EQ(line.start.y, expected[i][1]);
    EXPECT_FLOAT_EQ(line.end.x, expected[(i + 1) % 4][0]);
    EXPECT_FLOAT_EQ(line.end.y, expected[(i + 1) % 4][1]);
    EXPECT_EQ(line.color.r + line.color.g + line.color.b + line.color.a, 4.0f);
  }
  renderer->mDebugLines.clear();
  world.engine.Update(PhysicEngine::kStep);
  body->mCollisionShapeInt = 2;
  body->Draw();  // the refresh makes it a circle, which draws nothing
  EXPECT_EQ(body->mCollisionData->id, IdCircle);
  EXPECT_TRUE(renderer->mDebugLines.empty());
  renderer->mDebugDraw = saved;
}

}  // namespace
