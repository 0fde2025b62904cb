/*
 * Base renderer holding a mesh handle, a material and a blend state. SetTransformVariables feeds
 * the shader the world matrix, its inverse transpose, world x view x proj and the eye position. It
 * keeps the derived matrices in mDerived, so they are recomputed only when the world matrix bytes
 * or the camera's view-projection serial change. It returns without writing anything when the
 * material has no shader.
 */
#include "render/CMeshRenderer.h"

#include <cstring>

#include "core/MathHelpers.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "render/CCamera.h"
#include "render/MeshRendererFields.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "services/AssetManager.h"

CMeshRenderer::CMeshRenderer()
{
  enabled = true;
  mMaterial.SetScriptWhole(this);  // scripts reach the material through GetMaterial
}

CMeshRenderer::~CMeshRenderer() = default;

void CMeshRenderer::SetDefaults()
{
  AssetManager* assets = AssetManager::GetInstance();
  if (mMesh.mId != 0)
    assets->Release(mMesh);  // assigning a handle does not give back its old use
  mMesh = assets->GetMesh("Quad.mesh");
  blendState = 0;
  myType = ClassName();
}

void CMeshRenderer::Update() {}

void CMeshRenderer::Free() { ReleaseRendererMesh(*this); }

Component* CMeshRenderer::Clone() { return CloneComponent(*this); }

void CMeshRenderer::CopyFrom(const CMeshRenderer& other) { CopyRendererFields(*this, other); }

XMFLOAT2 CMeshRenderer::GetExtent()
{
  // Without a transform the extent is one unit each way.
  if (!gameObject || !gameObject->transform)
    return XMFLOAT2(1.0f, 1.0f);
  const XMFLOAT3& s = gameObject->transform->scale;
  return XMFLOAT2(s.x, s.y);
}

void CMeshRenderer::UpdateShaderVariables(CCamera* camera)
{
  SetTransformVariables(camera, gameObject->transform->GetWorldMatrix());
  Renderer::getInstance()->SetBlendMode(blendState);
}

void CMeshRenderer::SetTransformVariables(CCamera* camera, const XMFLOAT4X4& world)
{
  Shader* shader = mMaterial.GetShader();
  if (!shader)
    return;
  unsigned viewProjSerial = 0;
  const XMFLOAT4X4& viewProj = camera->ViewProj(&viewProjSerial);
  DerivedMatrices& d = mDerived;
  // Compared byte for byte with the last world matrix; the inverse transpose is kept until the
  // world changes.
  const bool sameWorld = d.valid && std::memcmp(&d.world, &world, sizeof(world)) == 0;
  if (!sameWorld)
  {
    d.world = world;
    d.invTranspose = MatrixInverseTranspose(world);
  }
  // The serial names one camera's product, so switching cameras or a changed camera matrix redoes
  // the product even for an object that has not moved.
  if (!sameWorld || d.viewProj != viewProjSerial)
  {
    d.viewProj = viewProjSerial;
    XMStoreFloat4x4(&d.worldViewProj, XMMatrixMultiply(XMLoadFloat4x4(&world), XMLoadFloat4x4(&viewProj)));
  }
  d.valid = true;
  const XMFLOAT3 eye = camera->GetEyePosition();

  const Shader::TransformVariables& v = shader->GetTransformVariables();
  Shader::WriteMatrix(v.world, &world.m[0][0]);
  Shader::WriteMatrix(v.worldViewProj, &d.worldViewProj.m[0][0]);
  Shader::WriteMatrix(v.worldInvTranspose, &d.invTranspose.m[0][0]);
  Shader::WriteRawValue(v.eyePosition, &eye, sizeof(eye));
}

void RegisterCMeshRenderer()
{
  static const ComponentProperty properties[] = {
      {"AssetHandleMesh", "mMesh", COMPONENT_MEMBER_OFFSET(CMeshRenderer, mMesh), sizeof(AssetHandle<Mesh>)},
      {"int", "blendState", COMPONENT_MEMBER_OFFSET(CMeshRenderer, blendState), sizeof(int)},
  };
  RegisterComponentClass<CMeshRenderer>(properties);
}
