#pragma once
// The inspector's view of one engine component: a remove button, an enable
// toggle and the class name, 250 wide. The transform can be neither removed
// nor switched off, so its node shows neither button.
//
// Content below the title row (y 30 on) is stacked by the constructor: the
// value editors of the class's properties and, for some classes, an
// extension panel; mContentHeight is where the stack ends and the node is 10
// taller than that.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class Component;

class ComponentNode : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int kWidth = 250;
  static constexpr int kTitleHeight = 30;  // where the stacked content starts

  ComponentNode(::Component* component, const std::string& className);
  ~ComponentNode() override;

  void paint(juce::Graphics& g) override;
  void resized() override;
  // Remove: posts the node's removal, the component's destruction, a barrier
  // and the inspector's rebuild for the owner. Toggle: writes `enabled` at
  // once under engine lock 0. Both do nothing while a map loads elsewhere.
  void buttonClicked(juce::Button* button) override;

  ::Component* mComponent;  // not owned
  int mContentHeight = kTitleHeight;
  juce::TextButton mRemoveButton;
  juce::ToggleButton mEnableToggle;
  juce::Label mLabel;
};
