/*
 * Edits a bound value as text in a text box. Each refresh puts the converter's text into the box,
 * and Return writes the box's text back through SetData. The node listens to the box's keys and
 * mouse clicks: a click widens the box over the labels, and Tab moves the box onto the desktop.
 * The box's index among the node's children is recorded so that Return can put it back in its
 * place.
 */
#include "editor/DataNodeComponent_Generic.h"

#include "editor/EditorStyle.h"

DataNodeComponent_Generic::DataNodeComponent_Generic(std::string typeName, std::string variableName, void* data,
                                                     int size, ::Component* owner)
    : DataNodeComponent(std::move(typeName), std::move(variableName), data, size, owner)
{}

DataNodeComponent_Generic::~DataNodeComponent_Generic() { ReleaseTextEditor(); }

void DataNodeComponent_Generic::ReleaseTextEditor()
{
  if (!mTextEditor)
    return;
  // The listeners are detached before the box is destroyed, so the box holds no pointer to this
  // node once it is gone.
  mTextEditor->removeKeyListener(this);
  mTextEditor->removeMouseListener(this);
  mTextEditor.reset();
}

bool DataNodeComponent_Generic::InitDataNode()
{
  // The converter is checked here first so that a type without one fails without the base class
  // logging it.
  if (FindViewModel(mField.mTypeName) == nullptr)
    return false;
  const bool initialised = DataNodeComponent::InitDataNode();
  // A second InitDataNode replaces the box instead of adding another one.
  ReleaseTextEditor();
  mTextEditor = std::make_unique<juce::TextEditor>(juce::String());
  mTextEditor->setBounds(RestBounds());
  mTextEditor->clear();
  mTextEditor->addKeyListener(this);
  // The true argument also routes clicks on the box's own children to mouseDown, so a click
  // anywhere in the box widens it.
  mTextEditor->addMouseListener(this, true);
  mTextEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(EditorStyle::kAccent));
  mTextEditor->setColour(juce::TextEditor::textColourId, juce::Colour(EditorStyle::kValueText));
  mTextEditor->setColour(juce::CaretComponent::caretColourId, juce::Colour(EditorStyle::kValueText));
  addAndMakeVisible(*mTextEditor);
  // This index is what PutTextEditorBack uses to put the box back in the same place among the
  // children.
  mTextEditorIndex = getIndexOfChildComponent(mTextEditor.get());
  RefreshData();
  return initialised;
}

std::string DataNodeComponent_Generic::RefreshData()
{
  std::string text = DataNodeComponent::RefreshData();
  // The text can be "" when the value or its owner is gone, which empties the box.
  if (mTextEditor)
    mTextEditor->setText(juce::String::fromUTF8(text.c_str()), juce::sendNotification);
  return text;
}

void DataNodeComponent_Generic::mouseDown(const juce::MouseEvent&)
{
  if (mTextEditor && !mTextEditor->isOnDesktop())
    mTextEditor->setBounds(WideBounds());
}

bool DataNodeComponent_Generic::keyPressed(const juce::KeyPress& key, juce::Component*)
{
  if (!mTextEditor)
    return false;
  if (key.getKeyCode() == juce::KeyPress::returnKey)
  {
    SetData(mTextEditor->getText().toStdString());
    mTextEditor->setBounds(RestBounds());
    // A box that was popped out with Tab also has to be put back under this node.
    if (mTextEditor->isOnDesktop())
      PutTextEditorBack();
    return true;
  }
  if (key.getKeyCode() == juce::KeyPress::tabKey)
  {
    mTextEditor->setBounds(PoppedOutBounds());
    mTextEditor->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    mTextEditor->focusGained(juce::Component::focusChangedDirectly);
    // Returning false leaves Tab unconsumed, so other key handlers still see it.
    return false;
  }
  return false;
}

void DataNodeComponent_Generic::PutTextEditorBack()
{
  // Leaving the desktop leaves the box without a parent.
  mTextEditor->removeFromDesktop();
  // addChildComponent does not show the box, so the bounds and visibility are restored afterwards.
  addChildComponent(*mTextEditor, mTextEditorIndex);
  mTextEditor->setBounds(RestBounds());
  mTextEditor->setVisible(true);
}
