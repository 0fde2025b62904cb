#pragma once
// One row of the hierarchy panel: a game object of the active state, shown by
// name. Rows are ordered by name, then by age (the older row first). The
// object menu's items are numbered by ObjectMenuItem.

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ObjectRef.h"

class GameObject;
class StateReadGuard;

class HierarchyTreeItem : public juce::TreeViewItem
{
public:
  static constexpr int kObjectRow = 2;  // every row the panel makes
  static constexpr int kLeafRow = 3;    // a row that can have no children

  enum ObjectMenuItem
  {
    kCreatePrefab = 1,
    kDuplicate = 2,
    kRename = 3,  // only while exactly one row is selected
    kDelete = 4,
    kRefresh = 5,
    kSortByName = 6,
  };

  HierarchyTreeItem(int kind, const juce::String& name);
  ~HierarchyTreeItem() override;

  bool mightContainSubItems() override;
  juce::String getUniqueName() const override;
  int getItemWidth() const override;
  void paintItem(juce::Graphics& g, int width, int height) override;
  // Nothing while another thread loads a map, or for a row whose object is
  // gone from the active state (another built in its storage is not it). Left button: the inspector shows the
  // object. Right button: the object menu (with the game's input off and
  // engine lock 3 held until its action is done); its action applies to
  // every selected row.
  void itemClicked(const juce::MouseEvent& e) override;

  // The comparator of every sort of the rows: by name (code points, case
  // sensitive), equal names by serial; never 0.
  static int CompareElements(juce::TreeViewItem* a, juce::TreeViewItem* b);
  // Sorts the children of `parent` with CompareElements; the tree is told.
  static void SortRows(juce::TreeViewItem& parent);

  // The row shows `object`, a live object (its identity is noted).
  void SetObject(GameObject* object);
  // The row's object while it is the same live object of the active state;
  // null otherwise. Read it only while `guard` lives.
  GameObject* LiveObject(const StateReadGuard& guard) const { return mObjectRef.Get(guard); }
  const ObjectRef& ObjectIdentity() const { return mObjectRef; }

  // How many rows were ever made (serials start at 0 and are never reused).
  static int sSerialCounter;

  int mKind;
  juce::String mName;
  int mSerial;
  GameObject* mGameObject = nullptr;  // not owned; never read: LiveObject() checks it

private:
  ObjectRef mObjectRef;
  void RunObjectMenu();
  // One selected row's share of the menu's action, under one guard from the
  // look-up of its object to the end of the action; the rename's prompt is
  // opened with none held.
  void RunObjectAction(int choice, const HierarchyTreeItem& selected);
  // Asks for the clicked row's new name and posts it for the object the row
  // showed when the prompt opened.
  void RenameObject();
};
