/*
 * Hosts editor tools as tabs along the top, known by tab name, and takes ownership of a module's
 * content when it adds it.
 */
#include "editor/ModuleTabHost.h"

#include "editor/EditorStyle.h"
#include "editor/IModule.h"

ModuleTabHost::ModuleTabHost() : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop) {}

ModuleTabHost::~ModuleTabHost() = default;

void ModuleTabHost::OpenModule(IModule* module)
{
  if (module == nullptr)
    return;
  const juce::String name = juce::String::fromUTF8(module->mName.c_str());
  // Names match exactly: opening a file that has the same name as an open tab's file, from another
  // folder, selects the existing tab and drops the new content.
  const int open = getTabNames().indexOf(name);
  if (open >= 0)
  {
    delete module->mContent;
    module->mContent = nullptr;
    setCurrentTabIndex(open);
    return;
  }
  if (module->mContent == nullptr)
    return;
  module->mContent->setVisible(true);
  addTab(name, juce::Colour(EditorStyle::kPanelBackground), module->mContent, true);
  module->mContent = nullptr;  // the tab owns it now
  setCurrentTabIndex(getNumTabs() - 1);
  resized();
  resized();
}
