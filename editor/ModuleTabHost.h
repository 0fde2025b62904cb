#pragma once
// The tab area in which the editor shows its tools (script IDEs). Tabs are
// known by name only: opening a module whose name is already a tab selects
// that tab and discards the new content.

#include <juce_gui_basics/juce_gui_basics.h>

class IModule;

class ModuleTabHost : public juce::TabbedComponent
{
public:
  ModuleTabHost();
  ~ModuleTabHost() override;

  // Adds the module's content as a new selected tab (the host owns it from
  // then on), or deletes it and selects the open tab of the same name. The
  // module record itself stays the caller's.
  void OpenModule(IModule* module);
};
