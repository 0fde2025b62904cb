/*
 * Runs the engine's component registrars in one fixed name order, and registers the transform with
 * its three editable members.
 */
#include "objects/EngineComponents.h"

#include <algorithm>

#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"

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
  // Looping over the order rather than over `registrars` makes registration order, and so slot
  // order, follow the list. Only the first non-null entry for a name runs.
  for (const std::string& name : order)
    for (const auto& entry : registrars)
      if (entry.registrar && name == entry.className)
      {
        entry.registrar();
        break;
      }
  // Entries outside the order run here in vector order, and null registrars are skipped.
  for (const auto& entry : registrars)
    if (entry.registrar && std::find(order.begin(), order.end(), entry.className) == order.end())
      entry.registrar();
}

void RegisterCTransform()
{
  // Static, because the index keeps a pointer to this array until exit.
  static const ComponentProperty props[] = {
      {"XMFLOAT3", "position", COMPONENT_MEMBER_OFFSET(CTransform, position), sizeof(XMFLOAT3)},
      {"XMFLOAT3", "scale", COMPONENT_MEMBER_OFFSET(CTransform, scale), sizeof(XMFLOAT3)},
      {"XMFLOAT3", "rotation", COMPONENT_MEMBER_OFFSET(CTransform, rotation), sizeof(XMFLOAT3)},
  };
  RegisterComponentClass<CTransform>(props);
}
