#pragma once

#include "objects/Component.h"
#include "platform/dxmath/DirectXMath.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "services/AssetHandle.h"

class CCamera;

// Makes an object visible: one mesh drawn with one material in one of the two
// blend modes (0 alpha with depth test, 1 additive without).
class CMeshRenderer : public Component
{
public:
  static const char* ClassName() { return "CMeshRenderer"; }

  CMeshRenderer();
  ~CMeshRenderer() override;

  CMeshRenderer(const CMeshRenderer&) = delete;
  CMeshRenderer& operator=(const CMeshRenderer&) = delete;

  void SetDefaults() override;
  void Update() override;
  void Free() override;
  Component* Clone() override;

  // Size used by the renderer's visibility test: (scale x, scale y).
  virtual XMFLOAT2 GetExtent();
  // World, world-view-projection, inverse transpose and eye on the material's effect.
  virtual void UpdateShaderVariables(CCamera* camera);
  virtual void CopyFrom(const CMeshRenderer& other);

  // Script method.
  Material* GetMaterial() { return &mMaterial; }

  AssetHandle<Mesh> mMesh;
  int blendState = 0;
  Material mMaterial;

protected:
  // Sets the four per-renderer effect variables with the given world matrix.
  void SetTransformVariables(CCamera* camera, const XMFLOAT4X4& world);

private:
  // The matrices last derived from a world matrix and a camera's
  // view-projection (named by its serial, CCamera::ViewProj): a sprite that
  // did not move reuses its inverse transpose, and with the camera still its
  // world-view-projection too.
  struct DerivedMatrices
  {
    bool valid = false;
    unsigned viewProj = 0;
    XMFLOAT4X4 world, worldViewProj, invTranspose;
  };
  DerivedMatrices mDerived;
};

// Registers the class and its editable members with the component registry.
void RegisterCMeshRenderer();
