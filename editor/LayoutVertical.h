#pragma once
// Children stacked from the top, each a fixed share of the layout's height
// and its full width; a child that reaches past the bottom is cut there. The
// layout owns its children.

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayoutChild.h"

class LayoutVertical : public juce::Component
{
public:
  LayoutVertical();
  ~LayoutVertical() override;

  void AddChild(juce::Component* child, float share);

  void paint(juce::Graphics& g) override;
  void resized() override;

  juce::Array<LayoutChild> mChildren;
  bool mFromStart = true;  // always top to bottom
};
