#include "objects/EngineComponents.h"

#include <algorithm>

#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"

// Each class header that is part of this build brings its Register<Class>().
#if __has_include("render/CBackground.h")
#include "render/CBackground.h"
#define BRIVEL_HAS_CBACKGROUND 1
#endif
#if __has_include("render/CCamera.h")
#include "render/CCamera.h"
#define BRIVEL_HAS_CCAMERA 1
#endif
#if __has_include("render/CFontRenderer.h")
#include "render/CFontRenderer.h"
#define BRIVEL_HAS_CFONTRENDERER 1
#endif
#if __has_include("render/CLight.h")
#include "render/CLight.h"
#define BRIVEL_HAS_CLIGHT 1
#endif
#if __has_include("render/CMeshRenderer.h")
#include "render/CMeshRenderer.h"
#define BRIVEL_HAS_CMESHRENDERER 1
#endif
#if __has_include("render/CParticleEmitter.h")
#include "render/CParticleEmitter.h"
#define BRIVEL_HAS_CPARTICLEEMITTER 1
#endif
#if __has_include("render/CParticleRenderer.h")
#include "render/CParticleRenderer.h"
#define BRIVEL_HAS_CPARTICLERENDERER 1
#endif
#if __has_include("physics/CPhysics.h")
#include "physics/CPhysics.h"
#define BRIVEL_HAS_CPHYSICS 1
#endif
#if __has_include("script/CScript.h")
#include "script/CScript.h"
#define BRIVEL_HAS_CSCRIPT 1
#endif
#if __has_include("services/CSound.h")
#include "services/CSound.h"
#define BRIVEL_HAS_CSOUND 1
#endif
#if __has_include("script/CStateMachineController.h")
#include "script/CStateMachineController.h"
#define BRIVEL_HAS_CSTATEMACHINECONTROLLER 1
#endif
#if __has_include("render/CTextureAnimation.h")
#include "render/CTextureAnimation.h"
#define BRIVEL_HAS_CTEXTUREANIMATION 1
#endif

const std::vector<std::string>& EngineComponentOrder()
{
  static const std::vector<std::string> order = {
      "CBackground",       "CCamera",  "CFontRenderer", "CLight", "CMeshRenderer",           "CParticleEmitter",
      "CParticleRenderer", "CPhysics", "CScript",       "CSound", "CStateMachineController", "CTextureAnimation",
      "CTransform"};
  return order;
}

void RegisterComponentsInOrder(const std::vector<ComponentRegistrarEntry>& registrars)
{
  const auto& order = EngineComponentOrder();
  for (const std::string& name : order)
    for (const auto& entry : registrars)
      if (entry.registrar && name == entry.className)
      {
        entry.registrar();
        break;
      }
  for (const auto& entry : registrars)
    if (entry.registrar && std::find(order.begin(), order.end(), entry.className) == order.end())
      entry.registrar();
}

void RegisterCTransform()
{
  static const ComponentProperty props[] = {
      {"XMFLOAT3", "position", COMPONENT_MEMBER_OFFSET(CTransform, position), sizeof(XMFLOAT3)},
      {"XMFLOAT3", "scale", COMPONENT_MEMBER_OFFSET(CTransform, scale), sizeof(XMFLOAT3)},
      {"XMFLOAT3", "rotation", COMPONENT_MEMBER_OFFSET(CTransform, rotation), sizeof(XMFLOAT3)},
  };
  RegisterComponentClass<CTransform>(props);
}

void RegisterEngineComponents()
{
  std::vector<ComponentRegistrarEntry> registrars = {
#ifdef BRIVEL_HAS_CBACKGROUND
      {"CBackground", &RegisterCBackground},
#endif
#ifdef BRIVEL_HAS_CCAMERA
      {"CCamera", &RegisterCCamera},
#endif
#ifdef BRIVEL_HAS_CFONTRENDERER
      {"CFontRenderer", &RegisterCFontRenderer},
#endif
#ifdef BRIVEL_HAS_CLIGHT
      {"CLight", &RegisterCLight},
#endif
#ifdef BRIVEL_HAS_CMESHRENDERER
      {"CMeshRenderer", &RegisterCMeshRenderer},
#endif
#ifdef BRIVEL_HAS_CPARTICLEEMITTER
      {"CParticleEmitter", &RegisterCParticleEmitter},
#endif
#ifdef BRIVEL_HAS_CPARTICLERENDERER
      {"CParticleRenderer", &RegisterCParticleRenderer},
#endif
#ifdef BRIVEL_HAS_CPHYSICS
      {"CPhysics", &RegisterCPhysics},
#endif
#ifdef BRIVEL_HAS_CSCRIPT
      {"CScript", &RegisterCScript},
#endif
#ifdef BRIVEL_HAS_CSOUND
      {"CSound", &RegisterCSound},
#endif
#ifdef BRIVEL_HAS_CSTATEMACHINECONTROLLER
      {"CStateMachineController", &RegisterCStateMachineController},
#endif
#ifdef BRIVEL_HAS_CTEXTUREANIMATION
      {"CTextureAnimation", &RegisterCTextureAnimation},
#endif
      {"CTransform", &RegisterCTransform},
  };
  // A second run (a restart of the engine in one process) registers nothing
  // again: a class already in the table keeps its entry.
  const std::vector<std::string> present = ComponentRegistry::GetNames();
  std::erase_if(registrars, [&](const ComponentRegistrarEntry& entry) {
    return std::find(present.begin(), present.end(), entry.className) != present.end();
  });
  RegisterComponentsInOrder(registrars);
}
