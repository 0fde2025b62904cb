/*
 * Maps the class name a component is held under to the inspector extension panel built for it,
 * checking the component's actual type by dynamic_cast before building.
 */
#include "editor/ExtensionPanels.h"

#include "editor/DataNode_CMeshRenderer.h"
#include "editor/DataNode_CParticleRenderer.h"
#include "editor/DataNode_CScript.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleRenderer.h"
#include "script/CScript.h"

std::unique_ptr<DataNode_Extension> MakeExtensionPanel(::Component* component, const std::string& className)
{
  // A component held under a class name that is not its class gets no panel.
  if (className == "CMeshRenderer")
    if (auto* renderer = dynamic_cast<CMeshRenderer*>(component))
      return std::make_unique<DataNode_CMeshRenderer>(renderer);
  // A name whose cast failed falls on to the later name tests, which cannot match it, and so ends
  // at null.
  if (className == "CParticleRenderer")
    if (auto* renderer = dynamic_cast<CParticleRenderer*>(component))
      return std::make_unique<DataNode_CParticleRenderer>(renderer);
  if (className == "CScript")
    if (auto* scripts = dynamic_cast<CScript*>(component))
      return std::make_unique<DataNode_CScript>(scripts);
  // Any other class name, and any component whose type does not match its name, gets no panel.
  return nullptr;
}
