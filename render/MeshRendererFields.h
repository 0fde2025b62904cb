#pragma once
// What the mesh and particle renderers hold alike (a use of a mesh, a
// material, a blend state), released and copied in one place so the two
// cannot drift apart.

#include "services/AssetManager.h"

template <class R>
void ReleaseRendererMesh(R& renderer)
{
  if (renderer.mMesh.mId != 0)
    AssetManager::GetInstance()->Release(renderer.mMesh);
}

// The other's mesh, material and blend state, and its enabled flag and type.
template <class R>
void CopyRendererFields(R& to, const R& from)
{
  if (&from == &to)
    return;
  ReleaseRendererMesh(to);
  to.mMesh = from.mMesh;
  to.mMaterial.CopyFrom(from.mMaterial);
  to.blendState = from.blendState;
  to.enabled = from.enabled;
  to.myType = from.myType;
}
