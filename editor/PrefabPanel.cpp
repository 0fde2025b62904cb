/*
 * Fills the prefab tree with one row per prefab in the registry.
 */
#include "editor/PrefabPanel.h"

#include "editor/PrefabTreeItem.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"

PrefabPanel::PrefabPanel() = default;

PrefabPanel::~PrefabPanel() = default;

void PrefabPanel::RefreshPrefabList()
{
  juce::TreeViewItem* root = getRootItem();
  if (root == nullptr)
    return;
  // Clearing deletes the old rows, so a refresh started from a row must have read everything it
  // needs from that row first.
  if (root->getNumSubItems() > 0)
    root->clearSubItems();
  for (Prefab* prefab : GetPrefabRegistry()->mPrefabs)
    root->addSubItem(new PrefabTreeItem(PrefabTreeItem::kPrefabRow, juce::String::fromUTF8(prefab->GetName().c_str())));
}
