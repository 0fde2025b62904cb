/*
 * Builds and drives one inspector node for an engine component. MakeEditor picks an editor class
 * for each property type from a fixed name table, and any other type gets the generic editor. The
 * constructor sets up the title row. For a non-null component, BuildEditors and then
 * BuildExtension stack the content downward, passing one running y through both, and the node is
 * sized to where that stack ends. Clicks resolve the component through mRef, the ComponentRef
 * taken at construction, under a StateReadGuard before anything is touched. Removal is posted as
 * queued commands rather than done in place.
 */
#include "editor/ComponentNode.h"

#include <map>

#include "core/EngineLock.h"
#include "editor/DataNodeComponent_Asset.h"
#include "editor/DataNodeComponent_Color.h"
#include "editor/DataNodeComponent_Generic.h"
#include "editor/DataNodeComponent_bool.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommands.h"
#include "editor/EditorStyle.h"
#include "editor/ExtensionPanels.h"
#include "editor/StateReadGuard.h"
#include "objects/Component.h"
#include "objects/ComponentRegistry.h"
#include "objects/IdentitySerial.h"

namespace
{
using EditorFactory = std::unique_ptr<DataNodeComponent> (*)(std::string, std::string, void*, int, ::Component*);

// Adapts each editor class's constructor to the single EditorFactory signature, so that the table
// can hold plain function pointers.
template <class Editor>
std::unique_ptr<DataNodeComponent> Make(std::string typeName, std::string memberName, void* address, int size,
                                        ::Component* owner)
{
  return std::make_unique<Editor>(std::move(typeName), std::move(memberName), address, size, owner);
}

// Built on the first call as a function-local static and shared by every node; the four asset
// handle types all map to the same asset editor class.
const std::map<std::string, EditorFactory>& EditorFactories()
{
  static const std::map<std::string, EditorFactory> factories = {
      {"Color", &Make<DataNodeComponent_Color>},
      {"bool", &Make<DataNodeComponent_bool>},
      {"AssetHandleMesh", &Make<DataNodeComponent_Asset>},
      {"AssetHandleSound", &Make<DataNodeComponent_Asset>},
      {"AssetHandleTexture2D", &Make<DataNodeComponent_Asset>},
      {"AssetHandleMaterial", &Make<DataNodeComponent_Asset>},
  };
  return factories;
}
}  // namespace

std::unique_ptr<DataNodeComponent> ComponentNode::MakeEditor(const std::string& typeName, const std::string& memberName,
                                                             void* address, int size, ::Component* owner)
{
  const auto& factories = EditorFactories();
  const auto found = factories.find(typeName);
  // A type name not in the table, such as "float", gets the generic editor.
  EditorFactory factory = found == factories.end() ? &Make<DataNodeComponent_Generic> : found->second;
  return factory(typeName, memberName, address, size, owner);
}

ComponentNode::ComponentNode(::Component* component, const std::string& className)
    : mComponent(component), mSerial(IdentitySerial::Next()), mRef(ComponentRef::OfLive(component))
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
  // The toggle starts checked only for a non-null, enabled component; dontSendNotification keeps
  // this setup from reaching buttonClicked.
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

  // This is a provisional size; the height is replaced once the stacked content has been measured
  // below.
  setSize(kWidth, 400);
  int y = kTitleHeight;
  // With a null component nothing is stacked, so y stays 30 and the node ends up 40 tall, with
  // only the title row.
  if (component != nullptr)
  {
    BuildEditors(className, y);
    BuildExtension(className, y);
  }
  // The node's own size decides where the inspector stacks the next node.
  mContentHeight = y;
  // With two editors 25 high and no extension, y runs 30, 55, 80, so mContentHeight is 80 and the
  // node is 250 by 90.
  setSize(kWidth, mContentHeight + 10);
}

void ComponentNode::BuildEditors(const std::string& className, int& y)
{
  for (const ComponentProperty& property : GetComponentProperties(className))
  {
    // The editor receives a raw pointer into the component's memory at the member's byte offset,
    // together with the member's size.
    void* address = reinterpret_cast<char*>(mComponent) + property.memberOffset;
    std::unique_ptr<DataNodeComponent> editor =
        MakeEditor(property.typeName, property.memberName, address, static_cast<int>(property.memberSize), mComponent);
    // A rejected editor is freed here when its unique_ptr goes out of scope, and y is left
    // unchanged.
    if (!editor->InitDataNode())
      continue;  // a type without a converter takes no space
    editor->setBounds(10, y, 232, editor->getHeight());
    addAndMakeVisible(*editor);
    y += editor->getHeight();
    // Ownership passes to mEditors, which deletes its editors when cleared with true.
    mEditors.add(editor.release());
  }
}

void ComponentNode::BuildExtension(const std::string& className, int& y)
{
  mExtension = MakeExtensionPanel(mComponent, className);
  if (!mExtension)
    return;
  mExtension->setTopLeftPosition(10, y);
  addAndMakeVisible(*mExtension);
  y += mExtension->getHeight();
}

ComponentNode::~ComponentNode()
{
  // clear(true) deletes each editor object as it empties the array.
  mEditors.clear(true);
  mExtension.reset();
  mRemoveButton.removeListener(this);
  mEnableToggle.removeListener(this);
}

void ComponentNode::paint(juce::Graphics& g)
{
  g.fillAll(juce::Colour(EditorStyle::kPanelBackground));
  g.setColour(juce::Colour(EditorStyle::kAccent));
  // Draws a one-pixel accent line across the full width at y 1.
  g.fillRect(0, 1, kWidth, 1);
}

void ComponentNode::resized()
{
  // The title row is laid out at fixed positions, 20 high at y 5: remove at x 5, toggle at x 30,
  // label from x 55.
  mRemoveButton.setBounds(5, 5, 20, 20);
  mEnableToggle.setBounds(30, 5, 20, 20);
  mLabel.setBounds(55, 5, 230, 20);
}

void ComponentNode::buttonClicked(juce::Button* button)
{
  if (button != &mRemoveButton && button != &mEnableToggle)
    return;
  // A component that left its object since the node was built (it was
  // removed, its object destroyed, its state unloaded) is not touched, even
  // when another now lives at its address.
  // Held until the component is no longer read, so no load starts meanwhile.
  const StateReadGuard guard;
  ::Component* component = mRef.Get(guard);
  // The result is null both when the guard is not held and when the reference no longer matches,
  // so the click is dropped.
  if (component == nullptr)
    return;
  if (button == &mRemoveButton)
  {
    // The commands check the component and its owner again when they run.
    EditorCommandQueue::PostForNode(&Command_RemoveComponentNode, this);
    EditorCommandQueue::PostForComponent(&Command_DestroyComponent, component);
    EditorCommandQueue::PostBarrier();
    // The owner pointer is read now, while the guard holds and the component is verified live, so
    // the refresh is given that object rather than the component.
    EditorCommandQueue::PostForObject(&Command_RefreshGameObjectComponents, component->gameObject);
    return;
  }
  const ScopedEngineLock frameLock(0);
  // Copies the toggle's state as it stands when the click is handled, while the guard from above
  // still holds.
  component->enabled = mEnableToggle.getToggleState();
}
