/*
 * Passes the particle renderer's material to the shared material panel.
 */
#include "editor/DataNode_CParticleRenderer.h"

#include "render/CParticleRenderer.h"

DataNode_CParticleRenderer::DataNode_CParticleRenderer(CParticleRenderer* renderer)
    : DataNode_MaterialOwner(renderer, &renderer->mMaterial), mRenderer(renderer)
{}
