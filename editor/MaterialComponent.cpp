/*
 * Builds a material's panel below a title line by stacking one attribute panel per attribute node,
 * each as tall as its own constructor made it, and grows to fit them.
 */
#include "editor/MaterialComponent.h"

#include "editor/EditorStyle.h"
#include "render/MatAttribNode.h"
#include "render/Material.h"

MaterialComponent::MaterialComponent(Material* material, ::Component* owner) : mMaterial(material)
{
  // Panels stack down from y 12: with nodes 25 and 50 high, the panels sit at 12 and 37 and the
  // material panel ends 87 high.
  int y = kTop;
  for (MatAttribNode* node : material->mMaterialData.mAttributes)
  {
    auto* panel = new MaterialAttributeNodeComponent(node, owner);
    panel->setBounds(0, y, kAttributeWidth, panel->getHeight());
    addAndMakeVisible(panel);
    mAttributeNodes.add(panel);
    y += panel->getHeight();
  }
  setSize(getWidth(), y);
}

MaterialComponent::~MaterialComponent()
{
  for (int i = mAttributeNodes.size() - 1; i >= 0; --i)
    mAttributeNodes.remove(i, true);
}

void MaterialComponent::paint(juce::Graphics& g)
{
  g.setColour(juce::Colour(EditorStyle::kText));
  g.drawFittedText("Material", 3, 1, getWidth(), 9, juce::Justification::centredLeft, 1, 0.7f);
  g.setColour(juce::Colour(EditorStyle::kHighlight));
  g.drawHorizontalLine(10, 0.0f, 200.0f);
  g.drawHorizontalLine(getHeight(), 0.0f, 200.0f);
}

void MaterialComponent::resized() {}
