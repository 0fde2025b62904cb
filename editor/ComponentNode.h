#pragma once
// The inspector's view of one engine component, 250 wide: a remove button, an
// enable toggle and the class name on the title row; below it one value
// editor per editable property of the class (types without a converter take
// no space) and, for some classes, an extension panel (ExtensionPanels.h).
// The transform can be neither removed nor switched off, so its node shows
// neither button.
//
// The constructor stacks the content from y 30: editors 25 high, then the
// extension; mContentHeight is where the stack ends and the node is 10
// taller than that.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>

#include "editor/ComponentRef.h"
#include "editor/DataNodeComponent.h"
#include "editor/DataNode_Extension.h"

class Component;
class GameObject;

class ComponentNode : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int kWidth = 250;
  static constexpr int kTitleHeight = 30;  // where the stacked content starts

  // `component` must be live: the node notes its object.
  ComponentNode(::Component* component, const std::string& className);
  // The editors go first, then the extension, then the title row.
  ~ComponentNode() override;

  void paint(juce::Graphics& g) override;
  void resized() override;
  // Remove: posts the node's removal, the component's destruction, a barrier
  // and the inspector's rebuild for the owner. Toggle: writes `enabled` at
  // once under engine lock 0. Both do nothing while a map loads elsewhere or
  // once the component is gone from its object or that object from the
  // active state (another built in the same storage is not it).
  void buttonClicked(juce::Button* button) override;

  // The editor a property of `typeName` gets: "Color", "bool" and the asset
  // handle types have their own kinds, any other name the text editor.
  static std::unique_ptr<DataNodeComponent> MakeEditor(const std::string& typeName, const std::string& memberName,
                                                       void* address, int size, ::Component* owner);

  juce::OwnedArray<DataNodeComponent> mEditors;
  ::Component* mComponent;  // not owned
  int mContentHeight = kTitleHeight;
  juce::TextButton mRemoveButton;
  juce::ToggleButton mEnableToggle;
  std::unique_ptr<DataNode_Extension> mExtension;
  juce::Label mLabel;
  // Tells this node from a later one made in its storage (queued removals).
  const std::uint32_t mSerial;

private:
  void BuildEditors(const std::string& className, int& y);
  void BuildExtension(const std::string& className, int& y);

  ComponentRef mRef;  // the component, as it was when the node was made
};
