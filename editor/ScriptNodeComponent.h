#pragma once
// One attached script in the script component's panel: its name, "Reload",
// "Open" and "X" (remove), and a value editor per saved member value (bool
// members excepted). 250 wide, 25 high plus 25 per value editor.
//
// The row notes the script's component (its identity, not only its address)
// when it is built; its buttons do nothing once that component is gone from
// its object or the object from the active state, once the script has left
// the component, and while a map loads on another thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editor/ComponentRef.h"
#include "editor/DataNodeComponent.h"

class CScript;
class GameObject;
class Script;

class ScriptNodeComponent : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int kWidth = 250;
  static constexpr int kRowHeight = 25;

  // `script` must be attached to a live component: `component` when given
  // (the panel's), else the script's own back-pointer.
  explicit ScriptNodeComponent(Script* script, CScript* component = nullptr);
  // The label and buttons, then the value editors, the last first.
  ~ScriptNodeComponent() override;

  // A value editor per saved value whose type has a converter; sets the size.
  void BuildVariableRows();
  void resized() override;
  // "X" removes the script, "Reload" makes a new instance (both under engine
  // lock 0, then the inspector is rebuilt, which deletes this row); "Open"
  // opens the file in the script IDE, or with the "OpenExternal" switch in
  // the desktop's editor.
  void buttonClicked(juce::Button* button) override;

  Script* myScript;  // not owned
  std::unique_ptr<juce::Label> mLabel;
  std::unique_ptr<juce::TextButton> mReloadButton;
  std::unique_ptr<juce::TextButton> mOpenButton;
  std::unique_ptr<juce::TextButton> mRemoveButton;
  juce::OwnedArray<DataNodeComponent> mVariableRows;

private:
  // Under `guard`, which the actions below are given too.
  bool ScriptIsLive(const StateReadGuard& guard) const;
  void Remove(const StateReadGuard& guard);
  void Reload(const StateReadGuard& guard);
  void Open();

  CScript* mComponent;  // the script's component when the row was built
  ComponentRef mRef;    // and its identity
};
