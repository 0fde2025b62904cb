#pragma once
// The value editors of one attribute node of a material, bound to the node's
// members: a colour node's colour, a texture node's texture, a texture
// transform's offset and scale, a shader node's effect name. Edits write
// straight into the node.

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/DataNodeComponent.h"

class Component;
class MatAttribNode;

class MaterialAttributeNodeComponent : public juce::Component
{
public:
  // Builds the node's editors at once; `owner` is the renderer component the
  // material belongs to.
  MaterialAttributeNodeComponent(MatAttribNode* node, ::Component* owner);
  // The editors go from the last to the first.
  ~MaterialAttributeNodeComponent() override;

  void mouseDown(const juce::MouseEvent& e) override;
  void paint(juce::Graphics& g) override;
  void resized() override;

  MatAttribNode* mNode;  // not owned
  juce::OwnedArray<DataNodeComponent> mEditors;

private:
  // Initialises `editor`; false when the panel ends here without it.
  bool Keep(std::unique_ptr<DataNodeComponent> editor, juce::Rectangle<int> bounds, const char* failure);
};
