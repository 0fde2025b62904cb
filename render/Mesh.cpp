/*
 * Keeps a mesh's vertices and indices in CPU lists and mirrors them into Direct3D 11 vertex and
 * index buffers. Static meshes get immutable buffers written once at creation. Dynamic meshes get
 * CPU-writable buffers sized at creation and refilled by UpdateBuffers. Commit chooses between
 * creation and refill, Bind sets both buffers on the input assembler, and Draw issues an indexed
 * draw capped at the created capacity. The built-in quad and box are filled here, and dynamic
 * meshes are pre-sized with filler content.
 */
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/DxErr.h"
#include "render/Renderer.h"

namespace
{
constexpr Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

Vertex MakeVertex(float x, float y, float z, float u, float v)
{
  // Normals start at zero so ComputeNormals can add into them.
  return Vertex{XMFLOAT3(x, y, z), kWhite, XMFLOAT2(u, v), XMFLOAT3(0.0f, 0.0f, 0.0f)};
}

ID3D11Device* RendererDevice() { return Renderer::getInstance()->GetD3D11Device(); }

// Fills a built-in and creates its buffers on the renderer's device.
Mesh* WithBuffers(Mesh* mesh)
{
  // Without a device the mesh comes back with no buffers, and a later Commit creates them.
  if (ID3D11Device* device = RendererDevice())
    mesh->CreateBuffers(device);
  return mesh;
}
}  // namespace

Mesh::Mesh(const std::string& name, bool dynamic) : Asset(name, TypeMesh), mBufferDynamic(dynamic) {}

Mesh::~Mesh() { ReleaseBuffers(); }

void Mesh::ReleaseBuffers()
{
  ReleaseCOM(mVertexBuffer);
  ReleaseCOM(mIndexBuffer);
  mVertexCapacity = 0;
  mIndexCapacity = 0;
}

bool Mesh::CreateBuffers(ID3D11Device* device)
{
  // Returns false only for empty lists or no device; a failed CreateBuffer still returns true,
  // with that capacity left at zero.
  if (mVertices.empty() || mIndices.empty() || !device)
    return false;

  ReleaseBuffers();  // a second creation must not leak the first buffers
  // The counts size the buffers, but never beyond the lists the data is read from.
  const unsigned vertexCount = std::min<unsigned>(mVertexCount, static_cast<unsigned>(mVertices.size()));
  const unsigned indexCount = std::min<unsigned>(mIndexCount, static_cast<unsigned>(mIndices.size()));

  D3D11_BUFFER_DESC vbd{};
  vbd.Usage = mBufferDynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_IMMUTABLE;
  // The counts are clamped to the lists, so the initial data is never read past their ends.
  vbd.ByteWidth = kStride * vertexCount;
  vbd.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  // Only dynamic buffers take CPU writes; immutable ones get their whole content at creation.
  vbd.CPUAccessFlags = mBufferDynamic ? static_cast<UINT>(D3D11_CPU_ACCESS_WRITE) : 0u;
  D3D11_SUBRESOURCE_DATA vinit{};
  vinit.pSysMem = mVertices.data();
  HR_TRACE("Mesh", device->CreateBuffer(&vbd, &vinit, &mVertexBuffer));

  D3D11_BUFFER_DESC ibd{};
  ibd.Usage = vbd.Usage;
  ibd.ByteWidth = sizeof(int) * indexCount;
  ibd.BindFlags = D3D11_BIND_INDEX_BUFFER;
  ibd.CPUAccessFlags = vbd.CPUAccessFlags;
  D3D11_SUBRESOURCE_DATA iinit{};
  iinit.pSysMem = mIndices.data();
  HR_TRACE("Mesh", device->CreateBuffer(&ibd, &iinit, &mIndexBuffer));

  // Capacity records how much each buffer holds, and neither UpdateBuffers nor Draw goes past it.
  mVertexCapacity = mVertexBuffer ? vertexCount : 0;
  mIndexCapacity = mIndexBuffer ? indexCount : 0;
  return true;
}

void Mesh::UpdateBuffers(ID3D11Device* device)
{
  if (!device || !mVertexBuffer || !mIndexBuffer)
    return;
  ID3D11DeviceContext* context = nullptr;
  // GetImmediateContext adds a reference, which the Release at the end gives back.
  device->GetImmediateContext(&context);
  if (!context)
    return;

  D3D11_MAPPED_SUBRESOURCE mapped{};
  // WRITE_DISCARD hands over a fresh buffer, so everything is rewritten each time; lists longer
  // than the capacity are cut at it.
  if (SUCCEEDED(HR_TRACE("Mesh", context->Map(mVertexBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))))
  {
    const size_t count = std::min<size_t>(mVertices.size(), mVertexCapacity);
    std::memcpy(mapped.pData, mVertices.data(), count * kStride);
    context->Unmap(mVertexBuffer, 0);
  }
  if (SUCCEEDED(HR_TRACE("Mesh", context->Map(mIndexBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))))
  {
    const size_t count = std::min<size_t>(mIndices.size(), mIndexCapacity);
    std::memcpy(mapped.pData, mIndices.data(), count * sizeof(int));
    context->Unmap(mIndexBuffer, 0);
  }
  context->Release();
}

void Mesh::Bind(ID3D11DeviceContext* context)
{
  if (!context)
    return;
  const UINT stride = kStride;
  const UINT offset = 0;
  context->IASetVertexBuffers(0, 1, &mVertexBuffer, &stride, &offset);
  // 32-bit indices match the int index list.
  context->IASetIndexBuffer(mIndexBuffer, DXGI_FORMAT_R32_UINT, 0);
}

void Mesh::Draw(ID3D11DeviceContext* context)
{
  if (context && mVertexBuffer && mIndexBuffer)
    context->DrawIndexed(std::min(mIndexCount, mIndexCapacity), 0, 0);
}

void Mesh::ComputeNormals()
{
  const size_t vertexCount = mVertices.size();
  // Stops at mTriangleCount or at the last complete triple, whichever comes first; triangles
  // naming missing vertices are skipped.
  for (unsigned t = 0; t < mTriangleCount && 3 * t + 2 < mIndices.size(); ++t)
  {
    const unsigned i0 = static_cast<unsigned>(mIndices[3 * t]);
    const unsigned i1 = static_cast<unsigned>(mIndices[3 * t + 1]);
    const unsigned i2 = static_cast<unsigned>(mIndices[3 * t + 2]);
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
      continue;
    const XMVECTOR p0 = XMLoadFloat3(&mVertices[i0].mPosition);
    const XMVECTOR e1 = XMLoadFloat3(&mVertices[i1].mPosition) - p0;
    const XMVECTOR e2 = XMLoadFloat3(&mVertices[i2].mPosition) - p0;
    // The cross product is not normalised, so larger triangles weigh more in a shared vertex's
    // normal. Quad example: triangle 2,0,1 gives e1 (0,1,0) and e2 (1,1,0), whose cross is
    // (0,0,-1), facing -z.
    const XMVECTOR n = XMVector3Cross(e1, e2);
    for (unsigned i : {i0, i1, i2})
      XMStoreFloat3(&mVertices[i].mNormal, XMLoadFloat3(&mVertices[i].mNormal) + n);
  }
  for (Vertex& v : mVertices)
  {
    const XMFLOAT3& n = v.mNormal;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Zero-length normals, such as those of vertices in no triangle, are left as they are.
    if (length > 0.0f)
      v.mNormal = XMFLOAT3(n.x / length, n.y / length, n.z / length);
  }
}

void Mesh::Clear()
{
  // A dynamic mesh empties its lists and counts but keeps its buffers for refills. A static mesh
  // frees its GPU buffers but keeps its lists, so a later Commit recreates them.
  if (mBufferDynamic)
  {
    mVertices.clear();
    mIndices.clear();
    mVertexCount = 0;
    mIndexCount = 0;
    mTriangleCount = 0;
  }
  else
    ReleaseBuffers();
}

void Mesh::AddVertex(const Vertex& vertex)
{
  mVertices.push_back(vertex);
  mVertexCount = static_cast<unsigned>(mVertices.size());
}

void Mesh::AddIndex(int index)
{
  mIndices.push_back(index);
  mIndexCount = static_cast<unsigned>(mIndices.size());
  // A triangle is counted each time a third index arrives: six indices give two.
  if (mIndexCount % 3 == 0)
    ++mTriangleCount;
}

void Mesh::Commit(ID3D11Device* device)
{
  // Once a static mesh has buffers, Commit never refills them.
  if (!mVertexBuffer)
    CreateBuffers(device);
  else if (mBufferDynamic)
    UpdateBuffers(device);
}

Mesh* Mesh::BuildQuadMesh()
{
  Mesh* mesh = new Mesh("Quad.mesh", false);
  mesh->AddVertex(MakeVertex(-0.5f, 0.5f, -0.5f, 0.0f, 0.0f));
  mesh->AddVertex(MakeVertex(0.5f, 0.5f, -0.5f, 1.0f, 0.0f));
  mesh->AddVertex(MakeVertex(-0.5f, -0.5f, -0.5f, 0.0f, 1.0f));
  mesh->AddVertex(MakeVertex(0.5f, -0.5f, -0.5f, 1.0f, 1.0f));
  // Two triangles, 2-0-1 and 2-1-3, over the four corners at z = -0.5.
  for (int i : {2, 0, 1, 2, 1, 3})
    mesh->AddIndex(i);
  mesh->ComputeNormals();
  return mesh;
}

Mesh* Mesh::BuildBoxMesh()
{
  Mesh* mesh = new Mesh("Box.mesh", false);
  for (float z : {-0.5f, 0.5f})
  {
    mesh->AddVertex(MakeVertex(-0.5f, 0.5f, z, 0.0f, 0.0f));
    mesh->AddVertex(MakeVertex(0.5f, 0.5f, z, 1.0f, 0.0f));
    mesh->AddVertex(MakeVertex(-0.5f, -0.5f, z, 0.0f, 1.0f));
    mesh->AddVertex(MakeVertex(0.5f, -0.5f, z, 1.0f, 1.0f));
  }
  // Twelve triangles over eight shared corners, so ComputeNormals blends the faces meeting at each
  // corner instead of giving flat faces.
  for (int i :
       {2, 0, 1, 2, 1, 3, 1, 0, 4, 1, 4, 5, 7, 5, 4, 7, 4, 6, 2, 3, 7, 2, 7, 6, 1, 5, 7, 1, 7, 3, 2, 4, 0, 2, 6, 4})
    mesh->AddIndex(i);
  mesh->ComputeNormals();
  return mesh;
}

Mesh* Mesh::BuildDynamicMesh(const std::string& name, unsigned vertices, unsigned indices)
{
  // Placeholder content only: it sizes the buffers once for the mesh's largest use.
  Mesh* mesh = new Mesh(name, true);
  mesh->mVertices.assign(vertices, MakeVertex(-0.5f, 0.5f, -0.5f, 0.0f, 0.0f));
  mesh->mVertexCount = vertices;
  // As many AddIndex(0) calls would leave, in one fill.
  mesh->mIndices.assign(indices, 0);
  mesh->mIndexCount = indices;
  // This is the count AddIndex would reach: 10 indices give 3 triangles.
  mesh->mTriangleCount = indices / 3;
  return mesh;
}

Mesh* Mesh::CreateBoxMesh() { return WithBuffers(BuildBoxMesh()); }
Mesh* Mesh::CreateQuadMesh() { return WithBuffers(BuildQuadMesh()); }
Mesh* Mesh::CreateDebugMesh()
{
  return WithBuffers(BuildDynamicMesh("DebugMesh", kDebugMeshVertices, kDebugMeshIndices));
}
Mesh* Mesh::CreateParticleMesh()
{
  return WithBuffers(BuildDynamicMesh("ParticleMesh", kParticleMeshVertices, kParticleMeshIndices));
}
Mesh* Mesh::CreateTextMesh() { return WithBuffers(BuildDynamicMesh("TextMesh", kTextMeshVertices, kTextMeshIndices)); }
Mesh* Mesh::CreatePPSQuadMesh()
{
  return WithBuffers(BuildDynamicMesh("PPSQuad.mesh", kPPSQuadVertices, kPPSQuadIndices));
}
