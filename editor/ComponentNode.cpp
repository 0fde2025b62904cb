#include "editor/ComponentNode.h"

#include "core/EngineLock.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommands.h"
#include "editor/EditorStyle.h"
#include "editor/LiveObjects.h"
#include "objects/Component.h"

ComponentNode::ComponentNode(::Component* component, const std::string& className) : mComponent(component)
{
  const bool fixed = className == "CTransform";
  const juce::Colour accent(EditorStyle::kAccent);

  mRemoveButton.setName("removeComponentButton");
  mRemoveButton.setButtonText("X");
  mRemoveButton.addListener(this);
  mRemoveButton.setColour(juce::TextButton::buttonColourId, accent);
  addAndMakeVisible(mRemoveButton);
  mRemoveButton.setVisible(!fixed);

  mEnableToggle.setName("removeComponentButton");
  mEnableToggle.setButtonText(juce::String());
  mEnableToggle.setToggleState(component != nullptr && component->enabled, juce::dontSendNotification);
  mEnableToggle.addListener(this);
  mEnableToggle.setColour(juce::TextButton::buttonColourId, accent);
  addAndMakeVisible(mEnableToggle);
  mEnableToggle.setVisible(!fixed);

  mLabel.setName("new label");
  mLabel.setFont(juce::Font(21.3f, juce::Font::plain));
  mLabel.setJustificationType(juce::Justification::centredLeft);
  mLabel.setEditable(false, false, false);
  mLabel.setColour(juce::TextEditor::textColourId, juce::Colour(EditorStyle::kText));
  mLabel.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
  mLabel.setText(juce::String::fromUTF8(className.c_str()), juce::dontSendNotification);
  addAndMakeVisible(mLabel);

  // The node's own size decides where the inspector stacks the next node.
  mContentHeight = kTitleHeight;
  setSize(kWidth, mContentHeight + 10);
}

ComponentNode::~ComponentNode()
{
  mRemoveButton.removeListener(this);
  mEnableToggle.removeListener(this);
}

void ComponentNode::paint(juce::Graphics& g)
{
  g.fillAll(juce::Colour(EditorStyle::kPanelBackground));
  g.setColour(juce::Colour(EditorStyle::kAccent));
  g.fillRect(0, 1, kWidth, 1);
}

void ComponentNode::resized()
{
  mRemoveButton.setBounds(5, 5, 20, 20);
  mEnableToggle.setBounds(30, 5, 20, 20);
  mLabel.setBounds(55, 5, 230, 20);
}

void ComponentNode::buttonClicked(juce::Button* button)
{
  if (button != &mRemoveButton && button != &mEnableToggle)
    return;
  // A component that left its object since the node was built (a script
  // removed it, its state was unloaded) is not touched.
  if (MapLoadRunsElsewhere())
    return;
  GameObject* owner = FindComponentOwner(mComponent);
  if (owner == nullptr)
    return;
  if (button == &mRemoveButton)
  {
    // The commands look the component and its owner up again when they run.
    EditorCommandQueue::Post(&Command_RemoveComponentNode, this);
    EditorCommandQueue::Post(&Command_DestroyComponent, mComponent);
    EditorCommandQueue::PostBarrier();
    EditorCommandQueue::Post(&Command_RefreshGameObjectComponents, owner);
    return;
  }
  const ScopedEngineLock frameLock(0);
  mComponent->enabled = mEnableToggle.getToggleState();
}
