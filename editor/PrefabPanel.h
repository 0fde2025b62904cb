#pragma once
// The editor's list of the registered prefabs, one row per prefab in
// registration order, below the root item the host sets.

#include <juce_gui_basics/juce_gui_basics.h>

class PrefabPanel : public juce::TreeView
{
public:
  PrefabPanel();
  ~PrefabPanel() override;

  // Rebuilds the rows from the prefab registry (nothing without a root item).
  void RefreshPrefabList();
};
