/*
 * Keeps one JUCE SafePointer per panel type, so a getter returns null once the registered panel
 * has been deleted. The host registers panels through the setters, and Clear forgets all four.
 */
#include "editor/EditorPanels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/HierarchyPanel.h"
#include "editor/InspectorPanel.h"
#include "editor/ModuleTabHost.h"
#include "editor/PrefabPanel.h"

namespace
{
// A panel reference: set by the host, cleared by JUCE when the panel goes.
template <class Panel>
juce::Component::SafePointer<Panel>& Reference()
{
  // Heap-allocated and never deleted, so it is not destroyed at process exit; each Panel type gets
  // its own instance.
  static auto* reference = new juce::Component::SafePointer<Panel>();
  return *reference;
}
}  // namespace

HierarchyPanel* EditorPanels::Hierarchy() { return Reference<HierarchyPanel>().getComponent(); }
InspectorPanel* EditorPanels::Inspector() { return Reference<InspectorPanel>().getComponent(); }
PrefabPanel* EditorPanels::Prefabs() { return Reference<PrefabPanel>().getComponent(); }
ModuleTabHost* EditorPanels::TabHost() { return Reference<ModuleTabHost>().getComponent(); }

void EditorPanels::SetHierarchy(HierarchyPanel* panel) { Reference<HierarchyPanel>() = panel; }
void EditorPanels::SetInspector(InspectorPanel* panel) { Reference<InspectorPanel>() = panel; }
void EditorPanels::SetPrefabs(PrefabPanel* panel) { Reference<PrefabPanel>() = panel; }
void EditorPanels::SetTabHost(ModuleTabHost* host) { Reference<ModuleTabHost>() = host; }

void EditorPanels::Clear()
{
  SetHierarchy(nullptr);
  SetInspector(nullptr);
  SetPrefabs(nullptr);
  SetTabHost(nullptr);
}
