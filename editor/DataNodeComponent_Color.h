#pragma once
// A value editor for a colour: a swatch that opens JUCE's colour selector in
// a call-out box. Every change made in the selector is written at once.

#include <juce_gui_extra/juce_gui_extra.h>

#include "editor/DataNodeComponent.h"
#include "objects/Color.h"

class DataNodeComponent_Color : public DataNodeComponent, public juce::ChangeListener
{
public:
  DataNodeComponent_Color(std::string typeName, std::string variableName, void* data, int size, ::Component* owner);
  // Stops listening to an open selector and dismisses its box: its change
  // messages arrive later and must not reach a deleted node.
  ~DataNodeComponent_Color() override;

  bool InitDataNode() override;
  // The base text, parsed into the swatch colour.
  std::string RefreshData() override;
  // Left button: opens the selector (on the desktop with a display, else in
  // the node's top-level component).
  void mouseDown(const juce::MouseEvent& e) override;
  void paint(juce::Graphics& g) override;
  void changeListenerCallback(juce::ChangeBroadcaster* source) override;

  static juce::Rectangle<int> SwatchBounds() { return {120, 0, 110, 25}; }

  Color mColor{0.0f, 0.0f, 0.0f, 1.0f};
  // The open selector and its box, while they exist (the box owns both).
  juce::Component::SafePointer<juce::ColourSelector> mSelector;
  juce::Component::SafePointer<juce::CallOutBox> mCallOut;

private:
  void CloseSelector();
};
