/*
 * Shows a bound value as a toggle and writes back the toggle's state as "1" or "0" through
 * SetData.
 */
#include "editor/DataNodeComponent_bool.h"

DataNodeComponent_bool::DataNodeComponent_bool(std::string typeName, std::string variableName, void* data, int size,
                                               ::Component* owner)
    : DataNodeComponent(std::move(typeName), std::move(variableName), data, size, owner)
{
  mToggle.setButtonText(" ");
  // Because the click flips the state first, buttonClicked reads the new state.
  mToggle.setClickingTogglesState(true);
  mToggle.setBounds(120, 0, 40, 25);
  addAndMakeVisible(mToggle);
  mToggle.addListener(this);
}

DataNodeComponent_bool::~DataNodeComponent_bool() { mToggle.removeListener(this); }

bool DataNodeComponent_bool::InitDataNode() { return InitThenRefresh(); }

std::string DataNodeComponent_bool::RefreshData()
{
  std::string text = DataNodeComponent::RefreshData();
  // Any text other than "0" shows as on, including "" when the value is gone.
  mToggle.setToggleState(true, juce::dontSendNotification);
  // dontSendNotification keeps a refresh from calling buttonClicked and writing the value back.
  if (text == "0")
    mToggle.setToggleState(false, juce::dontSendNotification);
  return text;
}

void DataNodeComponent_bool::buttonClicked(juce::Button* button)
{
  if (button == &mToggle)
    SetData(mToggle.getToggleState() ? "1" : "0");
}
