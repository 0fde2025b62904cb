#pragma once

#include <string>
#include <vector>

#include "render/Vertex.h"
#include "services/Asset.h"

class ID3D11Buffer;
class ID3D11Device;
class ID3D11DeviceContext;

// Vertices, 32-bit indices and the two GPU buffers made from them. Dynamic
// meshes keep their buffers and are refilled in place; static ones are made once.
class Mesh : public Asset
{
public:
  static constexpr unsigned kStride = sizeof(Vertex);

  Mesh(const std::string& name, bool dynamic);
  ~Mesh() override;

  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // False, creating nothing, when either list is empty (or there is no device).
  virtual bool CreateBuffers(ID3D11Device* device);
  // Rewrites both buffers from the lists with write-discard maps. Lists longer than
  // the buffers are cut to the buffers' size.
  virtual void UpdateBuffers(ID3D11Device* device);
  virtual void Bind(ID3D11DeviceContext* context);
  virtual void Draw(ID3D11DeviceContext* context);

  // Face normals summed per vertex over the first mTriangleCount triangles, then normalised.
  void ComputeNormals();

  // The writer's pattern: Clear, append, Commit.
  // Clear empties a dynamic mesh (capacity kept) or releases a static mesh's buffers.
  void Clear();
  void AddVertex(const Vertex& vertex);
  void AddIndex(int index);
  // Creates the buffers when there are none yet, otherwise refills a dynamic mesh.
  void Commit(ID3D11Device* device);

  // Capacities of the dynamic built-ins; UpdateBuffers never grows a buffer.
  static constexpr unsigned kDebugMeshVertices = 500, kDebugMeshIndices = 1500;
  static constexpr unsigned kParticleMeshVertices = 30000, kParticleMeshIndices = 90000;
  static constexpr unsigned kTextMeshVertices = 30000, kTextMeshIndices = 90000;
  static constexpr unsigned kPPSQuadVertices = 4, kPPSQuadIndices = 6;

  // The built-in meshes, filled but without GPU buffers (no device needed).
  static Mesh* BuildQuadMesh();
  static Mesh* BuildBoxMesh();
  static Mesh* BuildDynamicMesh(const std::string& name, unsigned vertices, unsigned indices);

  // The six creation functions the asset manager calls at start-up: each fills its
  // mesh and creates the GPU buffers at once on the renderer's device.
  static Mesh* CreateBoxMesh();
  static Mesh* CreateQuadMesh();
  static Mesh* CreateDebugMesh();
  static Mesh* CreateParticleMesh();
  static Mesh* CreateTextMesh();
  static Mesh* CreatePPSQuadMesh();

  ID3D11Buffer* mVertexBuffer = nullptr;
  ID3D11Buffer* mIndexBuffer = nullptr;
  unsigned mIndexCount = 0;
  unsigned mVertexCount = 0;
  unsigned mTriangleCount = 0;
  bool mBufferDynamic = false;
  std::vector<Vertex> mVertices;
  std::vector<int> mIndices;
  int mPrimitiveType = 4;  // triangle list

private:
  void ReleaseBuffers();

  // What the buffers were made to hold; a dynamic refill never writes past them.
  unsigned mVertexCapacity = 0;
  unsigned mIndexCapacity = 0;
};
