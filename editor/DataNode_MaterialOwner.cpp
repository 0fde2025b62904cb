/*
 * Builds the material's panel for a component, lays it across the top at full width, and takes the
 * panel's height as its own.
 */
#include "editor/DataNode_MaterialOwner.h"

DataNode_MaterialOwner::DataNode_MaterialOwner(::Component* component, Material* material)
    : DataNode_Extension(component)
{
  setSize(getWidth(), 40);
  mMaterialComponent = std::make_unique<MaterialComponent>(material, component);
  mMaterialComponent->setBounds(0, 0, getWidth(), mMaterialComponent->getHeight());
  addAndMakeVisible(*mMaterialComponent);
  // The provisional height of 40 set first is replaced here by the panel's own height.
  setSize(getWidth(), mMaterialComponent->getHeight());
}

DataNode_MaterialOwner::~DataNode_MaterialOwner() = default;
