#pragma once
// The particle renderer's extension panel: the editors of its material.

#include "editor/DataNode_MaterialOwner.h"

class CParticleRenderer;

class DataNode_CParticleRenderer : public DataNode_MaterialOwner
{
public:
  explicit DataNode_CParticleRenderer(CParticleRenderer* renderer);

  CParticleRenderer* mRenderer;  // the same component as mComponent
};
