#pragma once
// A material's panel: the title "Material" and one attribute panel per node
// of the material, in the material's order, from y 12. The node list is read
// once, when the panel is built: a material whose nodes are replaced needs a
// new panel.

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/MaterialAttributeNodeComponent.h"

class Component;
class Material;

class MaterialComponent : public juce::Component
{
public:
  static constexpr int kTop = 12;
  static constexpr int kAttributeWidth = 250;

  MaterialComponent(Material* material, ::Component* owner);
  // The attribute panels go from the last to the first.
  ~MaterialComponent() override;

  void paint(juce::Graphics& g) override;
  void resized() override;

  Material* mMaterial;  // not owned
  juce::OwnedArray<MaterialAttributeNodeComponent> mAttributeNodes;
};
