#pragma once
// One row of the hierarchy panel: a game object of the active state, shown by
// name. Rows are ordered by name, then by age (the older row first).

#include <juce_gui_basics/juce_gui_basics.h>

class GameObject;

class HierarchyTreeItem : public juce::TreeViewItem
{
public:
  static constexpr int kObjectRow = 2;  // every row the panel makes
  static constexpr int kLeafRow = 3;    // a row that can have no children

  HierarchyTreeItem(int kind, const juce::String& name);
  ~HierarchyTreeItem() override;

  bool mightContainSubItems() override;
  juce::String getUniqueName() const override;
  int getItemWidth() const override;
  void paintItem(juce::Graphics& g, int width, int height) override;

  // The comparator of every sort of the rows: by name (code points, case
  // sensitive), equal names by serial; never 0.
  static int CompareElements(juce::TreeViewItem* a, juce::TreeViewItem* b);

  // How many rows were ever made (serials start at 0 and are never reused).
  static int sSerialCounter;

  int mKind;
  juce::String mName;
  int mSerial;
  GameObject* mGameObject = nullptr;  // not owned; check it is live before use
};
