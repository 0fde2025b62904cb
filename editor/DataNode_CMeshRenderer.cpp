/*
 * Passes the mesh renderer's material to the shared material panel.
 */
#include "editor/DataNode_CMeshRenderer.h"

#include "render/CMeshRenderer.h"

DataNode_CMeshRenderer::DataNode_CMeshRenderer(CMeshRenderer* renderer)
    : DataNode_MaterialOwner(renderer, &renderer->mMaterial), mRenderer(renderer)
{}
