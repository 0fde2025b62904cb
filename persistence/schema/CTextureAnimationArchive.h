#pragma once
// Archive body of the texture animation. Its material is the one the owner's
// mesh renderer holds by value, archived here through a pointer: the mesh
// renderer must stand first in the object's component list, or that material
// cannot be written (see ArrangeComponentsForArchive).

#include "persistence/schema/ArchiveCommon.h"
#include "render/CTextureAnimation.h"

class GameObject;

template <class Archive>
void serialize(Archive& ar, CTextureAnimation& animation, const unsigned int version);

// Moves the object's mesh renderer ahead of its texture animation when it
// stands behind it; every other component keeps its place. Run before an
// object is written.
void ArrangeComponentsForArchive(GameObject& object);

BOOST_CLASS_VERSION(CTextureAnimation, 3)
BOOST_CLASS_EXPORT_KEY(CTextureAnimation)
