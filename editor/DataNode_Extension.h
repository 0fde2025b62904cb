#pragma once
// Base of the panels a component node shows below its value editors for
// some classes (the material editors of the mesh and particle renderers, the
// script list of a script component). 200 wide; the panel sets its height.

#include <juce_gui_basics/juce_gui_basics.h>

class Component;

class DataNode_Extension : public juce::Component
{
public:
  explicit DataNode_Extension(::Component* component);
  ~DataNode_Extension() override;

  void paint(juce::Graphics& g) override;
  void resized() override;

  static constexpr int kWidth = 200;

  ::Component* mComponent;  // not owned
};
