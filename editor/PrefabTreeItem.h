#pragma once
// One row of the prefab panel. It names its prefab only: every action looks
// the prefab up again in the registry by that name, so a row whose prefab was
// renamed or removed since the last refresh does nothing.

#include <juce_gui_basics/juce_gui_basics.h>

class PrefabTreeItem : public juce::TreeViewItem
{
public:
  static constexpr int kPrefabRow = 2;  // the rows the panel makes; no children

  PrefabTreeItem(int kind, const juce::String& name);
  ~PrefabTreeItem() override;

  bool mightContainSubItems() override;
  juce::String getUniqueName() const override;
  void itemOpennessChanged(bool isNowOpen) override;
  int getItemWidth() const override;
  void paintItem(juce::Graphics& g, int width, int height) override;
  // Right button only: the prefab menu, with the game's input off. Actions
  // that change the registry refresh the editor's prefab panel (else this
  // row's own), which deletes this row.
  void itemClicked(const juce::MouseEvent& e) override;

  enum PrefabMenuItem
  {
    kDuplicate = 1,
    kRename = 2,
    kInstantiate = 3,
    kDelete = 4,
    kRefresh = 5,
  };

  int mKind;
  juce::String mName;
};
