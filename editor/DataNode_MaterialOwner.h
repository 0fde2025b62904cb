#pragma once
// The extension panel of a component that holds a material by value (the
// mesh and particle renderers): the material's panel, as tall as it is.

#include <memory>

#include "editor/DataNode_Extension.h"
#include "editor/MaterialComponent.h"

class DataNode_MaterialOwner : public DataNode_Extension
{
public:
  DataNode_MaterialOwner(::Component* component, Material* material);
  ~DataNode_MaterialOwner() override;

  std::unique_ptr<MaterialComponent> mMaterialComponent;
};
