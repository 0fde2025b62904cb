#pragma once
// A value editor with a toggle: off for the text "0", on for any other; a
// click writes "1" or "0". Its "#" button opens no menu.

#include "editor/DataNodeComponent.h"

class DataNodeComponent_bool : public DataNodeComponent
{
public:
  DataNodeComponent_bool(std::string typeName, std::string variableName, void* data, int size, ::Component* owner);
  ~DataNodeComponent_bool() override;

  // The base's, then the toggle shows the value.
  bool InitDataNode() override;
  std::string RefreshData() override;
  // The toggle writes its state; any other button does nothing.
  void buttonClicked(juce::Button* button) override;

  juce::ToggleButton mToggle;
};
