#pragma once
// One row of the prefab panel. It names its prefab only: every action looks
// the prefab up again in the registry by that name.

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

  int mKind;
  juce::String mName;
};
