/*
 * Draws particle emitters for one camera. DrawAll collects the top state's enabled particle
 * renderers whose emitter's reach quad the camera can see, and for each one queues the emitter's
 * debug lines and draws its particles in batches. A batch fills the dynamic mesh with one quad per
 * live particle and commits it. It then writes identity world matrices with the camera's
 * view-projection, applies the material's attributes and runs the shader's passes. Each renderer
 * looks up its emitter on its object every time it needs it.
 */
#include "render/CParticleRenderer.h"

#include <algorithm>

#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "render/CCamera.h"
#include "render/CParticleEmitter.h"
#include "render/MatAttribNode.h"
#include "render/Particle.h"
#include "render/MeshRendererFields.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "services/AssetManager.h"

namespace
{
const XMFLOAT4X4 kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// Which side of the edge a -> b the point lies on (z ignored).
float Side(const XMFLOAT3& a, const XMFLOAT3& b, float x, float y)
{
  // The sign of the cross product of a->b with a->point: with a = (0,0), b = (1,0) and point (0,1)
  // it is 1*1 - 0*0 = 1, positive on the left.
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Whether (x, y) lies inside the convex quad a, b, c, d (either winding).
bool QuadContains(const XMFLOAT3& a, const XMFLOAT3& b, const XMFLOAT3& c, const XMFLOAT3& d, float x, float y)
{
  const float s[4] = {Side(a, b, x, y), Side(b, c, x, y), Side(c, d, x, y), Side(d, a, x, y)};
  // All four signs must agree in either direction, which accepts both windings, and a point on an
  // edge gives 0 and counts as inside.
  const bool allLow = std::all_of(s, s + 4, [](float v) { return v <= 0.0f; });
  const bool allHigh = std::all_of(s, s + 4, [](float v) { return v >= 0.0f; });
  return allLow || allHigh;
}
}  // namespace

CParticleRenderer::CParticleRenderer() { enabled = true; }

CParticleRenderer::~CParticleRenderer() = default;

void CParticleRenderer::SetDefaults()
{
  AssetManager* assets = AssetManager::GetInstance();
  // An id of 0 means no mesh is held, so nothing is released.
  if (mMesh.mId != 0)
    assets->Release(mMesh);  // assigning a handle does not give back its old use
  mMesh = assets->GetMesh("ParticleMesh");
  blendState = 0;
  myType = ClassName();
}

void CParticleRenderer::Initialize()
{
  if (gameObject && !gameObject->FindComponent(CParticleEmitter::ClassName(), false))
    gameObject->AddComponent<CParticleEmitter>();
}

void CParticleRenderer::Update() {}

void CParticleRenderer::Free() { ReleaseRendererMesh(*this); }

Component* CParticleRenderer::Clone() { return CloneComponent(*this); }

void CParticleRenderer::CopyFrom(const CParticleRenderer& other) { CopyRendererFields(*this, other); }

CParticleEmitter* CParticleRenderer::Emitter() const
{
  if (!gameObject)
    return nullptr;
  // Looked up on every call, so a removed emitter yields null.
  return ComponentCast<CParticleEmitter>(gameObject->FindComponent(CParticleEmitter::ClassName(), false));
}

void CParticleRenderer::FillParticleMesh(Mesh& mesh, const std::vector<Particle*>& particles, size_t first,
                                         size_t count)
{
  mesh.Clear();
  if (count == 0)
  {
    // An incomplete triangle: the mesh draws nothing.
    mesh.AddVertex(Vertex{XMFLOAT3(0, 0, 0), Color(0, 0, 0, 1), XMFLOAT2(0, 0), XMFLOAT3(0, 0, 0)});
    mesh.AddIndex(0);
    mesh.AddIndex(0);
    return;
  }
  const XMFLOAT3 normal(0.0f, 0.0f, -1.0f);
  int index = 0;
  // first + count must not pass particles.size(), and count must stay within kParticlesPerBatch
  // for the mesh to hold the batch.
  for (size_t i = first; i < first + count; ++i)
  {
    const Particle& p = *particles[i];
    // s is a half side: a size of 1 gives a 2 by 2 quad centred on the particle.
    const float s = p.mParticleSize;
    const float x = p.mPos.x, y = p.mPos.y, z = p.mPos.z;
    const Color c = p.mColor;
    // Two triangles with six unshared vertices; texture v runs from 1 at the lower edge to 0 at
    // the upper one.
    mesh.AddVertex(Vertex{XMFLOAT3(x - s, y - s, z), c, XMFLOAT2(0, 1), normal});
    mesh.AddVertex(Vertex{XMFLOAT3(x - s, y + s, z), c, XMFLOAT2(0, 0), normal});
    mesh.AddVertex(Vertex{XMFLOAT3(x + s, y - s, z), c, XMFLOAT2(1, 1), normal});
    mesh.AddVertex(Vertex{XMFLOAT3(x + s, y - s, z), c, XMFLOAT2(1, 1), normal});
    mesh.AddVertex(Vertex{XMFLOAT3(x - s, y + s, z), c, XMFLOAT2(0, 0), normal});
    mesh.AddVertex(Vertex{XMFLOAT3(x + s, y + s, z), c, XMFLOAT2(1, 0), normal});
    for (int k = 0; k < 6; ++k)
      mesh.AddIndex(index++);
  }
}

void CParticleRenderer::BuildParticleMesh()
{
  Mesh* mesh = mMesh.Get();
  CParticleEmitter* emitter = Emitter();
  // A static mesh would lose its buffers to Clear: only a dynamic one is refilled.
  if (!mesh || !mesh->mBufferDynamic)
    return;
  mDrawList.clear();
  if (emitter)
    mDrawList.assign(emitter->mLiveParticles.begin(), emitter->mLiveParticles.end());
  FillParticleMesh(*mesh, mDrawList, 0, std::min<size_t>(mDrawList.size(), kParticlesPerBatch));
  mesh->Commit(Renderer::getInstance()->GetD3D11Device());
}

void CParticleRenderer::UpdateShaderVariables(Shader* shader, CCamera* camera)
{
  if (shader && camera)
  {
    const XMFLOAT4X4 viewProj = camera->GetViewProj();
    const XMFLOAT3 eye = camera->GetEyePosition();
    const Shader::TransformVariables& v = shader->GetTransformVariables();
    Shader::WriteMatrix(v.world, &kIdentity.m[0][0]);
    Shader::WriteMatrix(v.worldViewProj, &viewProj.m[0][0]);
    Shader::WriteMatrix(v.worldInvTranspose, &kIdentity.m[0][0]);
    Shader::WriteRawValue(v.eyePosition, &eye, sizeof(eye));
  }
  // The blend mode is set even when the shader or camera is missing.
  Renderer::getInstance()->SetBlendMode(blendState);
}

bool CParticleRenderer::IsVisible(const CParticleEmitter& emitter, const CCamera& camera)
{
  const XMFLOAT3& tl = emitter.mReachTopLeft;
  const XMFLOAT3& tr = emitter.mReachTopRight;
  const XMFLOAT3& br = emitter.mReachBottomRight;
  const XMFLOAT3& bl = emitter.mReachBottomLeft;
  // Both halves of the quad, and a quad that holds the whole view around the
  // camera's line of sight (no corner inside, no edge crossing the view).
  if (camera.IntersectsTriangle(tl, tr, br) || camera.IntersectsTriangle(tl, br, bl))
    return true;
  const XMFLOAT3& eye = camera.mFrustum.mEyePosition;
  return QuadContains(tl, tr, br, bl, eye.x, eye.y);
}

void CParticleRenderer::DrawMesh(Shader* shader, CCamera* camera, Mesh* mesh, size_t particles)
{
  Renderer* renderer = Renderer::getInstance();
  ID3D11DeviceContext* context = renderer->GetImmediateContext();
  UpdateShaderVariables(shader, camera);
  // Attributes are built on the first draw that finds none, then reused.
  if (mMaterial.mMaterialData.mAttributes.empty())
    mMaterial.RebuildAttributes();
  Shader* materialShader = mMaterial.GetShader();
  // They are applied to the material's own shader, which need not be the one passed in.
  for (MatAttribNode* node : mMaterial.mMaterialData.mAttributes)
    node->Apply(materialShader);
  mesh->Bind(context);
  // Without a shader the mesh is bound but nothing is drawn or counted.
  if (!shader)
    return;
  bool drew = false;
  shader->DrawPasses(context, [&] {
    mesh->Draw(context);
    drew = true;
  });
  // Counted once per call, and only if at least one pass ran.
  if (drew)
    renderer->mParticlesDrawn += particles;
}

void CParticleRenderer::DrawBatches(Shader* shader, CCamera* camera)
{
  Mesh* mesh = mMesh.Get();
  if (!mesh || !mesh->mBufferDynamic)
    return;
  BuildParticleMesh();
  // With 2.5 times kParticlesPerBatch live particles, this draws a full batch and the loop adds a
  // full one and a half one.
  DrawMesh(shader, camera, mesh, std::min<size_t>(mDrawList.size(), kParticlesPerBatch));
  // Only a pool made larger than the mesh by hand reaches here: draw the rest
  // batch by batch rather than drop it.
  ID3D11Device* device = Renderer::getInstance()->GetD3D11Device();
  for (size_t first = kParticlesPerBatch; first < mDrawList.size(); first += kParticlesPerBatch)
  {
    const size_t count = std::min<size_t>(mDrawList.size() - first, kParticlesPerBatch);
    FillParticleMesh(*mesh, mDrawList, first, count);
    mesh->Commit(device);
    DrawMesh(shader, camera, mesh, count);
  }
}

void CParticleRenderer::DrawAll(Shader* shader, CCamera* camera)
{
  BaseState* top = GSM::GetInstance()->GetTopState();
  if (!top || !camera)
    return;
  auto it = top->mPropertyTable.find(ClassName());
  if (it == top->mPropertyTable.end())
    return;

  // Visibility is decided for every renderer before any drawing starts.
  static std::vector<CParticleRenderer*> visible;  // main thread only; keeps its capacity
  visible.clear();
  for (Component* component : it->second)
  {
    // Every entry under this class name is taken as a particle renderer.
    auto* renderer = ListedCast<CParticleRenderer>(component);
    if (!renderer->enabled)
      continue;
    CParticleEmitter* emitter = renderer->Emitter();
    if (emitter && IsVisible(*emitter, *camera))
      visible.push_back(renderer);
  }
  for (CParticleRenderer* renderer : visible)
  {
    if (CParticleEmitter* emitter = renderer->Emitter())
      emitter->Draw();
    renderer->DrawBatches(shader, camera);
  }
}

void RegisterCParticleRenderer()
{
  static const ComponentProperty properties[] = {
      {"AssetHandleMesh", "mMesh", COMPONENT_MEMBER_OFFSET(CParticleRenderer, mMesh), sizeof(AssetHandle<Mesh>)},
      {"int", "blendState", COMPONENT_MEMBER_OFFSET(CParticleRenderer, blendState), sizeof(int)},
  };
  // Only the mesh and blend state are registered; the material is not.
  RegisterComponentClass<CParticleRenderer>(properties);
}
