/*
 * Registers the engine's component classes with the component registry, skipping any class the
 * registry already names. RegisterEngineComponents builds a table that pairs each of thirteen
 * class names with its registrar function. It drops the entries whose name
 * ComponentRegistry::GetNames already reports. What is left goes to RegisterComponentsInOrder.
 */
#include "core/startup/RegisterEngineComponents.h"

#include <algorithm>

#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"
#include "physics/CPhysics.h"
#include "render/CBackground.h"
#include "render/CCamera.h"
#include "render/CFontRenderer.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"
#include "render/CTextureAnimation.h"
#include "script/CScript.h"
#include "script/CStateMachineController.h"
#include "services/CSound.h"

void RegisterEngineComponents()
{
  // The entries are in alphabetical order of class name, and each pairs the name the registry
  // reports with the function that registers that class.
  std::vector<ComponentRegistrarEntry> registrars = {
      {"CBackground", &RegisterCBackground},
      {"CCamera", &RegisterCCamera},
      {"CFontRenderer", &RegisterCFontRenderer},
      {"CLight", &RegisterCLight},
      {"CMeshRenderer", &RegisterCMeshRenderer},
      {"CParticleEmitter", &RegisterCParticleEmitter},
      {"CParticleRenderer", &RegisterCParticleRenderer},
      {"CPhysics", &RegisterCPhysics},
      {"CScript", &RegisterCScript},
      {"CSound", &RegisterCSound},
      {"CStateMachineController", &RegisterCStateMachineController},
      {"CTextureAnimation", &RegisterCTextureAnimation},
      {"CTransform", &RegisterCTransform},
  };
  // A second run (a restart of the engine in one process) registers nothing
  // again: a class already in the table keeps its entry.
  const std::vector<std::string> present = ComponentRegistry::GetNames();
  // Each entry is checked by a linear search of the present names; erase_if keeps the survivors in
  // their table order, so on a first run with an empty registry all thirteen remain.
  std::erase_if(registrars, [&](const ComponentRegistrarEntry& entry) {
    return std::find(present.begin(), present.end(), entry.className) != present.end();
  });
  // The list may be empty here, which happens when every class was registered before.
  RegisterComponentsInOrder(registrars);
}
