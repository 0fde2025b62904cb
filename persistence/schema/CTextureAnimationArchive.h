#pragma once
// Archive body of the texture animation. Its material is the one the owner's
// mesh renderer holds by value, archived here through a pointer: the mesh
// renderer must stand first in the object's component list, or that material
// cannot be written (ComponentOrder.h).

#include "persistence/schema/ArchiveCommon.h"
#include "render/CTextureAnimation.h"

template <class Archive>
void serialize(Archive& ar, CTextureAnimation& animation, const unsigned int version);

BOOST_CLASS_VERSION(CTextureAnimation, 3)
BOOST_CLASS_EXPORT_KEY(CTextureAnimation)
