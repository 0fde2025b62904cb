#pragma once
// Archive body of the mesh asset. No file holds a mesh (components archive
// their meshes as handles, by name); the body keeps the class's registration
// whole for an archive that does meet one.

#include "persistence/schema/ArchiveCommon.h"
#include "persistence/schema/AssetArchive.h"
#include "render/Mesh.h"

template <class Archive>
void serialize(Archive& ar, Mesh& mesh, const unsigned int version);

// A mesh read through a pointer starts nameless and not dynamic.
template <class Archive>
void load_construct_data(Archive& ar, Mesh* mesh, const unsigned int version);

BOOST_CLASS_VERSION(Mesh, 1)
BOOST_CLASS_EXPORT_KEY(Mesh)
