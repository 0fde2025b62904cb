#pragma once
// Children side by side, each a fixed share of the layout's width and its
// full height: from the left edge rightwards, or (fromStart false) the last
// child at the right edge and leftwards. A child that reaches past the edge
// is cut there. The layout owns its children.

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayoutChild.h"

class LayoutHorizontal : public juce::Component
{
public:
  explicit LayoutHorizontal(bool fromStart);
  ~LayoutHorizontal() override;

  void AddChild(juce::Component* child, float share);

  void paint(juce::Graphics& g) override;
  void resized() override;

  juce::Array<LayoutChild> mChildren;
  bool mFromStart;
};
