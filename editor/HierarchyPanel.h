#pragma once
// The editor's list of the active state's game objects: one row per live
// managed object, sorted by name. The host sets the tree's root item; the rows
// hang directly below it. What the rows do when clicked belongs to the row
// class; the panel keeps the rows in line with the state and answers which
// objects are selected.

#include <juce_gui_basics/juce_gui_basics.h>

#include <list>
#include <vector>

#include "editor/HierarchyTreeItem.h"

class GameObject;
class StateReadGuard;

class HierarchyPanel : public juce::TreeView
{
public:
  HierarchyPanel();
  ~HierarchyPanel() override;

  // Adds a row for each live managed object of the active state that has
  // none, renames the others, removes the rows whose object is gone, sorts.
  // Nothing without an active state or a root item.
  void RefreshGameObjectList();
  // The object of the first selected row (in the order the rows were made)
  // that is still live in the active state; null when there is none or while
  // another thread loads a map (engine lock 2: `guard` is not held). Read it
  // only while `guard` lives.
  GameObject* GetSelectedGameObject(const StateReadGuard& guard);
  // Appends the live objects of all selected rows, in row order; nothing while
  // another thread loads a map. Read them only while `guard` lives.
  void GetSelectedGameObjects(const StateReadGuard& guard, std::list<GameObject*>& objects);

  // The object rows in the order the panel made them (owned by the root item);
  // every one is a kObjectRow.
  std::vector<HierarchyTreeItem*> mRows;

private:
  // The rows made belong to this root; a new root starts a new list.
  juce::TreeViewItem* mRowsRoot = nullptr;
  // Selected rows whose object is live in the active state, in row order.
  template <class Visit>
  void VisitSelectedLiveObjects(const StateReadGuard& guard, Visit visit);
};
