/*
 * Keeps its object's background quad centred on the active camera and sized to the camera's near
 * window, recomputed on every update.
 */
#include "render/CBackground.h"

#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "render/CCamera.h"
#include "render/Renderer.h"

CBackground::CBackground() = default;

void CBackground::SetDefaults() { myType = ClassName(); }

void CBackground::Update()
{
  CCamera* camera = Renderer::getInstance()->GetActiveCamera();
  // Nothing changes without an active camera, an owning object or a transform. Only x and y follow
  // the eye, so depth stays put.
  if (!camera || !gameObject || !gameObject->transform)
    return;
  CTransform* t = gameObject->transform;
  const XMFLOAT3 eye = camera->GetEyePosition();
  t->position.x = eye.x;
  t->position.y = eye.y;
  // One unit wider than the camera's near window hides the seams at the sides.
  t->scale.x = camera->mAspect * camera->mNearWindowHeight + 1.0f;
  t->scale.y = camera->mNearWindowHeight;
}

void CBackground::Free() {}

Component* CBackground::Clone()
{
  // Only enabled and the type name are copied. The clone starts without the source's game object.
  CBackground* copy = new CBackground();
  copy->enabled = enabled;
  copy->myType = myType;
  return copy;
}

void RegisterCBackground() { RegisterComponentClass<CBackground>(); }
