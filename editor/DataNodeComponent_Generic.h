#pragma once
// A value editor with a text box, for any type that has a converter. Return
// writes the text; a click widens the box over the labels; Tab pops it out
// onto the desktop, wider and taller, until Return puts it back.

#include "editor/DataNodeComponent.h"

class DataNodeComponent_Generic : public DataNodeComponent, public juce::KeyListener
{
public:
  DataNodeComponent_Generic(std::string typeName, std::string variableName, void* data, int size, ::Component* owner);
  ~DataNodeComponent_Generic() override;

  // False, silently, without a converter; otherwise the base's result, with
  // the text box made and filled.
  bool InitDataNode() override;
  // The base text, also put into the text box.
  std::string RefreshData() override;
  // A click on the node or its text box widens the box (unless popped out).
  void mouseDown(const juce::MouseEvent& e) override;
  // Return writes, Tab pops out; both as the text box's key listener.
  bool keyPressed(const juce::KeyPress& key, juce::Component* originator) override;
  using juce::Component::keyPressed;

  static juce::Rectangle<int> RestBounds() { return {120, 0, 270, 25}; }
  static juce::Rectangle<int> WideBounds() { return {10, 0, 220, 25}; }
  static juce::Rectangle<int> PoppedOutBounds() { return {-230, 0, 500, 50}; }

  std::unique_ptr<juce::TextEditor> mTextEditor;

private:
  void ReleaseTextEditor();
  // The text box back in this node, at its place among the children.
  void PutTextEditorBack();

  int mTextEditorIndex = -1;  // its place among the node's children
};
