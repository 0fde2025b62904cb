#pragma once
// A value editor: one typed value in engine memory shown and edited through
// the engine's value converters. The base draws the type and variable names,
// carries the "#" button (its menu refreshes the value) and does the binding:
// the converter's look-up, reading the value as text and writing text back.
// The kinds add the widget that edits the value (DataNodeComponent_Generic,
// _bool, _Color, _Asset).
//
// Creators construct a node, run InitDataNode (false: no converter, do not
// show it), then place it. A node is 150 x 25 after InitDataNode.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "editor/ComponentRef.h"
#include "editor/DataNodeField.h"
#include "editor/Observable.h"

class Component;
class GameObject;

class DataNodeComponent : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int kWidth = 150;
  static constexpr int kHeight = 25;

  // The five values every kind is made from. Nothing is looked up yet.
  DataNodeComponent(std::string typeName, std::string variableName, void* data, int size, ::Component* owner);
  ~DataNodeComponent() override;

  void paint(juce::Graphics& g) override;
  // Finds the converter and makes the "#" button; false (logged) when the
  // type name has no converter.
  virtual bool InitDataNode();
  // The bound value's text ("" without converter or value, or once the owner
  // is gone); the kinds also bring their widget up to date.
  virtual std::string RefreshData();
  // Writes a value given as text through the converter: a text that does not
  // parse is logged and the widget shows the bound value again.
  void SetData(std::string text);
  // The "#" menu: "Track Data" (disabled) and "Refresh Data".
  void buttonClicked(juce::Button* button) override;

  DataNodeField mField;
  std::unique_ptr<juce::TextButton> mHashButton;
  std::unique_ptr<Observable<DataNodeComponent>> mWatcher;
  bool mTracking = false;
  juce::Font mFont;

protected:
  // The base's InitDataNode, then RefreshData: the bool, Color and Asset kinds.
  bool InitThenRefresh();
  // True while the bound memory may be read and written: an owner that was
  // on an object when the node was made is still that same component, on
  // that same object, live in the active state (not another one built in
  // its storage since).
  // Read and write it only while `guard` lives.
  bool BoundValueIsLive(const StateReadGuard& guard) const;

private:
  void OnWatchedDataChanged(void* data);
  // Writes the parsed value over the bound memory (see SetData).
  void WriteValue(const void* value);

  ComponentRef mOwnerRef;      // the owner as it was when the node was made
  bool mOwnerTracked = false;  // the owner was on an object then
};
