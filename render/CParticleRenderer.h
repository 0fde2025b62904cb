#pragma once

#include <vector>

#include "objects/Component.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "services/AssetHandle.h"

class CCamera;
class CParticleEmitter;
class Particle;
class Shader;

// Draws its object's emitter's live particles as square quads facing the
// camera plane, in the shared dynamic mesh "ParticleMesh". Particles are in
// world units already: the object's transform is not applied when drawing.
class CParticleRenderer : public Component
{
public:
  static const char* ClassName() { return "CParticleRenderer"; }

  // Particles one fill of "ParticleMesh" holds (six vertices each).
  static constexpr unsigned kParticlesPerBatch = Mesh::kParticleMeshVertices / 6;

  CParticleRenderer();
  ~CParticleRenderer() override;
  CParticleRenderer(const CParticleRenderer&) = delete;
  CParticleRenderer& operator=(const CParticleRenderer&) = delete;

  void Initialize() override;
  void SetDefaults() override;
  void Update() override;
  void Free() override;
  Component* Clone() override;
  // As a mesh renderer copies: mesh, material, blend state, enabled, type.
  virtual void CopyFrom(const CParticleRenderer& other);

  // Rebuilds the mesh from a copy of the emitter's live list (the first batch
  // when there are more particles than the mesh holds).
  void BuildParticleMesh();
  // World and inverse transpose identity, the camera's view-projection and eye.
  void UpdateShaderVariables(Shader* shader, CCamera* camera);

  // The renderer's particle pass for one camera: every visible particle
  // renderer of the top state, in list order.
  static void DrawAll(Shader* shader, CCamera* camera);
  // Whether the emitter's reach area can be seen by the camera.
  static bool IsVisible(const CParticleEmitter& emitter, const CCamera& camera);
  // Writes particles [first, first + count) of `particles` into the emptied
  // mesh: six vertices and six indices each, or one degenerate vertex when
  // count is 0.
  static void FillParticleMesh(Mesh& mesh, const std::vector<Particle*>& particles, size_t first, size_t count);

  AssetHandle<Mesh> mMesh;
  int blendState = 0;
  Material mMaterial;

private:
  CParticleEmitter* Emitter() const;
  void DrawBatches(Shader* shader, CCamera* camera);
  // Draws the mesh as filled with `particles` particles.
  void DrawMesh(Shader* shader, CCamera* camera, Mesh* mesh, size_t particles);

  // The live list copied for this draw; keeps its capacity between frames.
  std::vector<Particle*> mDrawList;
};

// Registers the class and its editable members with the component registry.
void RegisterCParticleRenderer();
