#pragma once

#include <string>
#include <vector>

// The engine's component classes are registered by one explicit call at
// start-up (RegisterEngineComponents, core/startup/), in this fixed order (the order ComponentRegistry::GetNames
// lists):
//   CBackground, CCamera, CFontRenderer, CLight, CMeshRenderer, CParticleEmitter,
//   CParticleRenderer, CPhysics, CScript, CSound, CStateMachineController,
//   CTextureAnimation, CTransform.
// Each class's owner provides, beside the class, a function
//   void Register<ClassName>();   e.g. void RegisterCCamera();
// that calls RegisterComponentClass<ClassName>() and, when the class has
// editable members, SetComponentProperties(...) (ComponentRegistry.h).

using ComponentRegistrar = void (*)();

struct ComponentRegistrarEntry
{
  const char* className;
  ComponentRegistrar registrar;
};

// The fixed registration order above.
const std::vector<std::string>& EngineComponentOrder();

// Runs the registrars in the fixed order; a class of the order without an entry
// is skipped, entries for names outside the order run last in their own order.
void RegisterComponentsInOrder(const std::vector<ComponentRegistrarEntry>& registrars);

// The transform's registration (class and its three descriptors).
void RegisterCTransform();
