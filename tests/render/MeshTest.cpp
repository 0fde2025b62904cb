/*
 * Checks the meshes that Mesh builds and uploads: their names, kinds and capacities, the vertex
 * layout, the quad and box geometry, normal computation, how appends count triangles, and how GPU
 * buffers are created, sized and refilled. Tests that use the Create* factories or CreateBuffers
 * with a real device first make a MeshTestDevice and assert that it is ok, because those paths
 * expect a device on the renderer. Dynamic meshes come pre-filled to capacity with placeholder
 * vertices and zero indices, while static ones hold their real geometry. Each built mesh is owned
 * by a unique_ptr, so it is freed even when an ASSERT leaves a test early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>

#include "render/Mesh.h"
#include "render/MeshTestDevice.h"

namespace
{
using MeshPtr = std::unique_ptr<Mesh>;

// The tolerance of 1e-5 absorbs rounding from float arithmetic such as normalisation, where exact
// equality would fail on the last bit.
void ExpectFloat3(const XMFLOAT3& v, float x, float y, float z)
{
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

// Each row names a factory and gives the name, buffer kind and vertex and index counts that the
// built mesh must report.
struct BuiltinCase
{
  Mesh* (*build)();
  const char* name;
  bool dynamic;
  unsigned vertices;
  unsigned indices;
};

// The dynamic built-ins take a name and two capacities, so these wrappers fix those arguments to
// fit the parameterless BuiltinCase::build pointer.
Mesh* BuildDebug() { return Mesh::BuildDynamicMesh("DebugMesh", Mesh::kDebugMeshVertices, Mesh::kDebugMeshIndices); }
Mesh* BuildParticle()
{
  return Mesh::BuildDynamicMesh("ParticleMesh", Mesh::kParticleMeshVertices, Mesh::kParticleMeshIndices);
}
Mesh* BuildText() { return Mesh::BuildDynamicMesh("TextMesh", Mesh::kTextMeshVertices, Mesh::kTextMeshIndices); }
Mesh* BuildPPS() { return Mesh::BuildDynamicMesh("PPSQuad.mesh", Mesh::kPPSQuadVertices, Mesh::kPPSQuadIndices); }

// Every index count here is a multiple of 3, so the test's indices / 3 is exact: 36 gives 12 box
// triangles and 90000 gives 30000.
const BuiltinCase kBuiltins[] = {
    {&Mesh::BuildQuadMesh, "Quad.mesh", false, 4, 6}, {&Mesh::BuildBoxMesh, "Box.mesh", false, 8, 36},
    {&BuildDebug, "DebugMesh", true, 500, 1500},      {&BuildParticle, "ParticleMesh", true, 30000, 90000},
    {&BuildText, "TextMesh", true, 30000, 90000},     {&BuildPPS, "PPSQuad.mesh", true, 4, 6},
};
}  // namespace

TEST(MeshTest, BuiltinsHaveTheirNamesKindsAndCapacities)
{
  for (const BuiltinCase& c : kBuiltins)
  {
    SCOPED_TRACE(c.name);
    MeshPtr mesh(c.build());
    EXPECT_EQ(mesh->mName, c.name);
    EXPECT_EQ(mesh->type, TypeMesh);
    EXPECT_EQ(mesh->mBufferDynamic, c.dynamic);
    EXPECT_EQ(mesh->mPrimitiveType, 4);
    EXPECT_EQ(mesh->mVertexCount, c.vertices);
    EXPECT_EQ(mesh->mIndexCount, c.indices);
    EXPECT_EQ(mesh->mVertices.size(), c.vertices);
    EXPECT_EQ(mesh->mIndices.size(), c.indices);
    EXPECT_EQ(mesh->mTriangleCount, c.indices / 3);
    for (const Vertex& v : mesh->mVertices)
    {
      // The four channels must add up to exactly 4, which all-ones channels give; ASSERT stops at
      // the first bad vertex instead of reporting every one.
      ASSERT_EQ(v.mColor.r + v.mColor.g + v.mColor.b + v.mColor.a, 4.0f);
      if (c.dynamic)
      {
        // Each dynamic placeholder sits at (-0.5, 0.5, -0.5) with a zero normal, and each index is
        // 0, so the reserved triangles are degenerate until refilled.
        ExpectFloat3(v.mPosition, -0.5f, 0.5f, -0.5f);
        ExpectFloat3(v.mNormal, 0.0f, 0.0f, 0.0f);
      }
    }
    if (c.dynamic)
    {
      for (int index : mesh->mIndices)
        ASSERT_EQ(index, 0);
    }
  }
}

TEST(MeshTest, VertexLayoutMatchesTheInputLayout)
{
  // 12 + 16 + 8 + 12 bytes with no padding gives 48, and buffer byte widths below are counts times
  // this size.
  EXPECT_EQ(sizeof(Vertex), 48u);
  EXPECT_EQ(offsetof(Vertex, mPosition), 0u);
  EXPECT_EQ(offsetof(Vertex, mColor), 12u);
  EXPECT_EQ(offsetof(Vertex, mTextureCoords), 28u);
  EXPECT_EQ(offsetof(Vertex, mNormal), 36u);
}

TEST(MeshTest, QuadFacesTheCameraOnTheNegativeZSide)
{
  MeshPtr quad(Mesh::BuildQuadMesh());
  // Each row gives x, y, u and v for one corner. Triangles (2,0,1) and (2,1,3) run bottom-left,
  // top-left, top-right and bottom-left, top-right, bottom-right, which is clockwise when seen
  // from the -z side with x to the right and y up.
  const float expected[4][4] = {{-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}, {-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 1, 1}};
  for (int i = 0; i < 4; ++i)
  {
    const Vertex& v = quad->mVertices[i];
    ExpectFloat3(v.mPosition, expected[i][0], expected[i][1], -0.5f);
    EXPECT_EQ(v.mTextureCoords.x, expected[i][2]);
    EXPECT_EQ(v.mTextureCoords.y, expected[i][3]);
    ExpectFloat3(v.mNormal, 0.0f, 0.0f, -1.0f);
  }
  EXPECT_EQ(quad->mIndices, (std::vector<int>{2, 0, 1, 2, 1, 3}));
}

TEST(MeshTest, BoxHasSmoothOutwardNormals)
{
  MeshPtr box(Mesh::BuildBoxMesh());
  EXPECT_EQ(box->mIndices, (std::vector<int>{2, 0, 1, 2, 1, 3, 1, 0, 4, 1, 4, 5, 7, 5, 4, 7, 4, 6,
                                             2, 3, 7, 2, 7, 6, 1, 5, 7, 1, 7, 3, 2, 4, 0, 2, 6, 4}));
  // Each corner touches its three faces equally, so its normal points along the corner.
  const float k = 2.0f / std::sqrt(3.0f);
  // Corners are at ±0.5, so a position has length √3/2 and times k it has length 1: (0.5, 0.5,
  // 0.5) becomes (1/√3, 1/√3, 1/√3).
  for (const Vertex& v : box->mVertices)
    ExpectFloat3(v.mNormal, v.mPosition.x * k, v.mPosition.y * k, v.mPosition.z * k);
}

TEST(MeshTest, ComputeNormalsCoversOnlyCountedTrianglesAndKeepsZeroNormals)
{
  Mesh mesh("test", false);
  const Vertex base{XMFLOAT3(0, 0, 0), Color(1, 1, 1, 1), XMFLOAT2(0, 0), XMFLOAT3(0, 0, 0)};
  const XMFLOAT3 positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}};
  for (const XMFLOAT3& p : positions)
  {
    Vertex v = base;
    v.mPosition = p;
    mesh.AddVertex(v);
  }
  // Five indices hold one complete triangle, and the triangle count is the index count divided by
  // 3, rounded down.
  for (int i : {0, 1, 2, 3, 4})
    mesh.AddIndex(i);  // the second triangle is incomplete
  EXPECT_EQ(mesh.mTriangleCount, 1u);
  mesh.AddIndex(5);
  // A sixth index would make the count 2, so it is set back to 1 to show that ComputeNormals only
  // walks the counted triangles.
  mesh.mTriangleCount = 1;  // only the first is counted
  // (0, 3, 4) has length 5 and must come out as (0, 0.6, 0.8). Vertex 3 belongs to no counted
  // triangle, so only normalisation reaches it, and vertex 4's zero normal must stay zero.
  mesh.mVertices[3].mNormal = XMFLOAT3(0, 3, 4);
  mesh.ComputeNormals();
  // The counted triangle lies in the z = 0 plane, so each of its three vertices must end with the
  // normal (0, 0, 1).
  for (int i = 0; i < 3; ++i)
    ExpectFloat3(mesh.mVertices[i].mNormal, 0, 0, 1);
  ExpectFloat3(mesh.mVertices[3].mNormal, 0, 0.6f, 0.8f);  // only normalised
  ExpectFloat3(mesh.mVertices[4].mNormal, 0, 0, 0);
}

TEST(MeshTest, AppendsKeepCountsAndClearKeepsCapacity)
{
  MeshPtr mesh(BuildDebug());
  // Clear must empty both lists and reset the counts while keeping the vectors' storage, so the
  // same capacity is measured afterwards.
  const size_t vertexCapacity = mesh->mVertices.capacity();
  mesh->Clear();
  EXPECT_EQ(mesh->mVertexCount, 0u);
  EXPECT_EQ(mesh->mIndexCount, 0u);
  EXPECT_TRUE(mesh->mVertices.empty());
  EXPECT_TRUE(mesh->mIndices.empty());
  EXPECT_EQ(mesh->mVertices.capacity(), vertexCapacity);

  const Vertex v{XMFLOAT3(0, 0, 0), Color(1, 1, 1, 1), XMFLOAT2(0, 0), XMFLOAT3(0, 0, 0)};
  // The expected triangle count after 1 to 7 indices is the index count divided by 3, rounded
  // down: 0, 0, 1, 1, 1, 2, 2.
  const unsigned triangleCounts[] = {0, 0, 1, 1, 1, 2, 2};
  for (unsigned i = 0; i < 7; ++i)
  {
    mesh->AddVertex(v);
    mesh->AddIndex(static_cast<int>(i));
    EXPECT_EQ(mesh->mVertexCount, i + 1);
    EXPECT_EQ(mesh->mIndexCount, i + 1);
    EXPECT_EQ(mesh->mTriangleCount, triangleCounts[i]);
  }
}

TEST(MeshTest, CreateBuffersNeedsBothListsAndADevice)
{
  Mesh fresh("fresh", false);
  EXPECT_FALSE(fresh.CreateBuffers(nullptr));

  MeshPtr quad(Mesh::BuildQuadMesh());
  EXPECT_FALSE(quad->CreateBuffers(nullptr));  // no device: nothing, no crash
  EXPECT_EQ(quad->mVertexBuffer, nullptr);

  MeshTestDevice gpu;
  ASSERT_TRUE(gpu.ok());
  // With a device but no vertices or indices, creation must still fail and leave both buffers
  // null.
  EXPECT_FALSE(fresh.CreateBuffers(gpu.device));
  EXPECT_EQ(fresh.mVertexBuffer, nullptr);
  EXPECT_EQ(fresh.mIndexBuffer, nullptr);

  Mesh onlyVertices("half", false);
  onlyVertices.AddVertex(quad->mVertices[0]);
  // Vertices alone are not enough, since an index list is needed as well.
  EXPECT_FALSE(onlyVertices.CreateBuffers(gpu.device));
  EXPECT_EQ(onlyVertices.mVertexBuffer, nullptr);
}

TEST(MeshTest, BuffersHaveTheSizeAndUsageOfTheirKind)
{
  MeshTestDevice gpu;
  ASSERT_TRUE(gpu.ok());
  struct Case
  {
    Mesh* (*create)();
    bool dynamic;
    unsigned vertices, indices;
  } cases[] = {
      {&Mesh::CreateQuadMesh, false, 4, 6},        {&Mesh::CreateBoxMesh, false, 8, 36},
      {&Mesh::CreateDebugMesh, true, 500, 1500},   {&Mesh::CreateParticleMesh, true, 30000, 90000},
      {&Mesh::CreateTextMesh, true, 30000, 90000}, {&Mesh::CreatePPSQuadMesh, true, 4, 6},
  };
  for (const Case& c : cases)
  {
    MeshPtr mesh(c.create());
    SCOPED_TRACE(mesh->mName);
    ASSERT_NE(mesh->mVertexBuffer, nullptr);
    ASSERT_NE(mesh->mIndexBuffer, nullptr);
    D3D11_BUFFER_DESC vd{}, id{};
    mesh->mVertexBuffer->GetDesc(&vd);
    mesh->mIndexBuffer->GetDesc(&id);
    // Vertex width is count × 48 and index width is count × 4, for example 8 × 48 = 384 and 36 × 4
    // = 144 bytes for the box.
    EXPECT_EQ(vd.ByteWidth, c.vertices * 48);
    EXPECT_EQ(id.ByteWidth, c.indices * 4);
    EXPECT_EQ(vd.BindFlags, static_cast<UINT>(D3D11_BIND_VERTEX_BUFFER));
    EXPECT_EQ(id.BindFlags, static_cast<UINT>(D3D11_BIND_INDEX_BUFFER));
    // Dynamic meshes need DYNAMIC usage with CPU write access so they can be refilled, while
    // static ones are IMMUTABLE with no CPU access.
    const D3D11_USAGE usage = c.dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_IMMUTABLE;
    const UINT cpu = c.dynamic ? static_cast<UINT>(D3D11_CPU_ACCESS_WRITE) : 0u;
    EXPECT_EQ(vd.Usage, usage);
    EXPECT_EQ(id.Usage, usage);
    EXPECT_EQ(vd.CPUAccessFlags, cpu);
    EXPECT_EQ(id.CPUAccessFlags, cpu);
  }
}

TEST(MeshTest, RefillsStayInsideTheBuffers)
{
  MeshTestDevice gpu;
  ASSERT_TRUE(gpu.ok());
  MeshPtr mesh(Mesh::CreatePPSQuadMesh());
  ID3D11Buffer* vertexBuffer = mesh->mVertexBuffer;

  // An emptied dynamic mesh that receives nothing keeps its buffers.
  mesh->Clear();
  mesh->Commit(gpu.device);
  EXPECT_EQ(mesh->mVertexBuffer, vertexBuffer);
  EXPECT_EQ(mesh->mIndexCount, 0u);

  // More than the buffers hold is cut, never written past them.
  mesh->Clear();
  const Vertex v{XMFLOAT3(0, 0, 0), Color(1, 1, 1, 1), XMFLOAT2(0, 0), XMFLOAT3(0, 0, 0)};
  // Twelve vertices are three times the quad's capacity of 4. Commit must keep the same buffer,
  // whose width stays 4 × 48 = 192 bytes.
  for (int i = 0; i < 12; ++i)
  {
    mesh->AddVertex(v);
    mesh->AddIndex(i % 4);
  }
  mesh->Commit(gpu.device);
  EXPECT_EQ(mesh->mVertexBuffer, vertexBuffer);
  D3D11_BUFFER_DESC desc{};
  mesh->mVertexBuffer->GetDesc(&desc);
  EXPECT_EQ(desc.ByteWidth, 4u * 48u);

  // A static mesh is emptied by giving its buffers back, then made again.
  MeshPtr quad(Mesh::CreateQuadMesh());
  quad->Clear();
  EXPECT_EQ(quad->mVertexBuffer, nullptr);
  EXPECT_EQ(quad->mIndexBuffer, nullptr);
  quad->Commit(gpu.device);
  EXPECT_NE(quad->mVertexBuffer, nullptr);
}
