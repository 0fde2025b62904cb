/*
 * Reads and writes a mesh: the asset base first, then, from version 1 on, the three counts, the
 * dynamic flag, the vertex and index lists and the primitive type, in a fixed order that reading
 * must match. A mesh read through a pointer is first built by load_construct_data, nameless and
 * not dynamic, and then filled by serialize.
 */
#include "persistence/schema/MeshArchive.h"

#include <new>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/vector.hpp>

#include "persistence/ValueArchives.h"

template <class Archive>
void serialize(Archive& ar, Mesh& mesh, const unsigned int version)
{
  ArchiveBase<Asset>(ar, "Asset", mesh);
  // A version 0 body holds only the asset base.
  if (!GateFrom(version, 1))
    return;
  ArchiveMember(ar, "mVertexCount", mesh.mVertexCount);
  ArchiveMember(ar, "mIndexCount", mesh.mIndexCount);
  ArchiveMember(ar, "mTriangleCount", mesh.mTriangleCount);
  ArchiveMember(ar, "mBufferDynamic", mesh.mBufferDynamic);
  // On reading, both lists are emptied first, so the mesh ends with only what the archive held.
  if constexpr (Archive::is_loading::value)
  {
    mesh.mVertices.clear();
    mesh.mIndices.clear();
  }
  ArchiveMember(ar, "mVertices", mesh.mVertices);
  ArchiveMember(ar, "mIndices", mesh.mIndices);
  ArchiveMember(ar, "mPrimitiveType", mesh.mPrimitiveType);
}

template <class Archive>
void load_construct_data(Archive&, Mesh* mesh, const unsigned int)
{
  ::new (mesh) Mesh(std::string(), false);
}

BRIVEL_ARCHIVE_BODY(Mesh)
template void load_construct_data(CheckedXmlIArchive&, Mesh*, const unsigned int);
template void load_construct_data(boost::archive::xml_iarchive&, Mesh*, const unsigned int);
template void load_construct_data(boost::archive::xml_oarchive&, Mesh*, const unsigned int);
