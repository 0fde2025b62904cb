#pragma once
// The mesh renderer's extension panel: the editors of its material.

#include "editor/DataNode_MaterialOwner.h"

class CMeshRenderer;

class DataNode_CMeshRenderer : public DataNode_MaterialOwner
{
public:
  explicit DataNode_CMeshRenderer(CMeshRenderer* renderer);

  CMeshRenderer* mRenderer;  // the same component as mComponent
};
