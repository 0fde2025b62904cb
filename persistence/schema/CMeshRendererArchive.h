#pragma once
// Archive bodies of the mesh renderer and of the font renderer, which archives
// the whole mesh renderer as its base part.

#include "persistence/schema/ArchiveCommon.h"
#include "render/CFontRenderer.h"
#include "render/CMeshRenderer.h"

template <class Archive>
void serialize(Archive& ar, CMeshRenderer& renderer, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, CFontRenderer& renderer, const unsigned int version);

BOOST_CLASS_VERSION(CMeshRenderer, 2)
BOOST_CLASS_VERSION(CFontRenderer, 1)
BOOST_CLASS_EXPORT_KEY(CMeshRenderer)
BOOST_CLASS_EXPORT_KEY(CFontRenderer)
