#pragma once
// A tool waiting to be shown as a tab of the module tab host: its content and
// the tab's name. The module never deletes its content: the tab host takes it
// over, or the open command deletes it when there is no tab host.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class IModule
{
public:
  virtual ~IModule() = default;

  juce::Component* mContent = nullptr;
  std::string mName;
};
