#pragma once
// The editor's process-wide references to its panels, one per panel. The host
// window sets each as it builds the panel; each is empty until then, and
// empty again as soon as its panel is deleted (a reference watches its panel,
// so a host that forgets to clear it leaves no dangling pointer). Commands,
// panels and hooks reach each other only through these.

class HierarchyPanel;
class InspectorPanel;
class ModuleTabHost;
class PrefabPanel;

class EditorPanels
{
public:
  static HierarchyPanel* Hierarchy();
  static InspectorPanel* Inspector();
  static PrefabPanel* Prefabs();
  static ModuleTabHost* TabHost();

  static void SetHierarchy(HierarchyPanel* panel);
  static void SetInspector(InspectorPanel* panel);
  static void SetPrefabs(PrefabPanel* panel);
  static void SetTabHost(ModuleTabHost* host);
  // Empties every reference (the panels themselves are the host's).
  static void Clear();
};
