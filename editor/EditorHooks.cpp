/*
 * Points the lower layers' hooks at the editor. Script declarations feed the intellisense
 * registry, and the particle emitter's selection test asks the hierarchy panel. A state-stack
 * change empties the inspector and refreshes the hierarchy, directly on JUCE's message thread or
 * else through the deferred queue.
 */
#include "editor/EditorHooks.h"

#include <juce_events/juce_events.h>

#include "editor/EditorCommandQueue.h"
#include "editor/EditorPanels.h"
#include "editor/HierarchyPanel.h"
#include "editor/InspectorPanel.h"
#include "editor/IntellisenseRegistry.h"
#include "editor/StateReadGuard.h"
#include "objects/GSM.h"
#include "render/CParticleEmitter.h"
#include "script/ScriptDeclarationSink.h"

namespace
{
// Takes a void* only to match the queue's Handler signature; the argument is ignored.
void ShowActiveState(void*)
{
  if (InspectorPanel* inspector = EditorPanels::Inspector())
    inspector->ClearComponentNodes();
  if (HierarchyPanel* hierarchy = EditorPanels::Hierarchy())
    hierarchy->RefreshGameObjectList();
}
}  // namespace

void ConnectIntellisenseRegistry()
{
  ScriptDeclarationSink sink;
  sink.declareType = &RegisterIntellisenseType;
  sink.declareMember = &AddIntellisenseEntry;
  SetScriptDeclarationSink(sink);
}

GameObject* GetEditorSelectedGameObject(const StateReadGuard& guard)
{
  HierarchyPanel* hierarchy = EditorPanels::Hierarchy();
  return hierarchy ? hierarchy->GetSelectedGameObject(guard) : nullptr;
}

bool IsEditorSelectedGameObject(const GameObject* object)
{
  const StateReadGuard guard;
  // A null object is never reported as selected, even when nothing is selected.
  return object != nullptr && object == GetEditorSelectedGameObject(guard);
}

void OnActiveStateChanged()
{
  // With neither panel registered there is nothing to refresh, so no record is posted.
  if (EditorPanels::Inspector() == nullptr && EditorPanels::Hierarchy() == nullptr)
    return;
  // Panels are touched on JUCE's message thread only.
  if (juce::MessageManager::existsAndIsCurrentThread())
    ShowActiveState(nullptr);
  else
    EditorCommandQueue::Post(&ShowActiveState, nullptr);
}

void InstallEditorHooks()
{
  ConnectIntellisenseRegistry();
  CParticleEmitter::SetSelectedObjectTest(&IsEditorSelectedGameObject);
  GSM::SetStackChangedHook(&OnActiveStateChanged);
}
