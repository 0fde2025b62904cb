#pragma once
// The script component's extension panel in the inspector: a combo box of
// the script files that can be attached (and "[Add New Script...]"), the
// "Add Script" button, and one ScriptNodeComponent row per attached script.
// The list and the rows are built once: attaching or removing a script shows
// through the inspector's rebuild, which makes a new panel.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "editor/ComponentRef.h"
#include "editor/DataNode_Extension.h"
#include "editor/ScriptNodeComponent.h"

class CScript;
class GameObject;

class DataNode_CScript : public DataNode_Extension, public juce::Button::Listener
{
public:
  static constexpr int kWidth = 250;
  static constexpr int kTop = 30;  // where the first script row starts
  static constexpr const char* kNewScriptItem = "[Add New Script...]";
  static constexpr const char* kNameEditorName = "NewScriptTextEditor";
  static constexpr int kNameItem = 1;
  static constexpr int kSubmitItem = 2;

  // `component` must be live: the rows note its object.
  explicit DataNode_CScript(CScript* component);
  // The button, the combo box, then the rows, the last first.
  ~DataNode_CScript() override;

  // A row per attached script from y 30; the panel is as tall as they reach.
  void RefreshScriptNodes();
  // "Add Script": attaches the selected file, or with "[Add New Script...]"
  // asks for a name and makes the script first. Nothing once the component
  // is gone from its object or that object from the active state (another
  // built in the same storage is not it), or while a map loads.
  void buttonClicked(juce::Button* button) override;

  CScript* mScriptComponent;  // not owned
  juce::OwnedArray<ScriptNodeComponent> mScriptNodes;
  std::unique_ptr<juce::ComboBox> mScriptsComboBox;
  std::unique_ptr<juce::TextButton> mAddScriptButton;

private:
  void FillScriptsComboBox();
  // The name menu, then the file; false when nothing was made.
  void AddNewScript();
  // Attaches `fileName` at the next pump and rebuilds the inspector after it.
  void PostAttach(const std::string& fileName);

  ComponentRef mRef;  // the component as it was when the panel was built
};
