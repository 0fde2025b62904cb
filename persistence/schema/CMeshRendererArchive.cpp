/*
 * Archives the mesh renderer and the font renderer; the font renderer writes the whole mesh
 * renderer body first, under that class's own version, then its text settings.
 */
#include "persistence/schema/CMeshRendererArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/ObjectArchives.h"
#include "persistence/ValueArchives.h"
#include "persistence/schema/AssetArchive.h"
#include "persistence/schema/MaterialArchive.h"

template <class Archive>
void serialize(Archive& ar, CMeshRenderer& renderer, const unsigned int version)
{
  ArchiveBase<Component>(ar, "Component", renderer);
  // Mesh first, then material, then blend state: that is the order the files hold them in, so the
  // separate gates must keep it.
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mMesh", renderer.mMesh);
  if (GateFrom(version, 1))
    ArchiveMaterialByValue(ar, renderer.mMaterial);
  // The blend state joined at version 2, so reading an older file leaves the renderer's current
  // blend state untouched.
  if (GateFrom(version, 2))
    ArchiveMember(ar, "blendState", renderer.blendState);
}

template <class Archive>
void serialize(Archive& ar, CFontRenderer& renderer, const unsigned int version)
{
  // The base is the CMeshRenderer body with its own version gates, so a font renderer's file nests
  // the mesh, material and blend state inside the "CMeshRenderer" element.
  ArchiveBase<CMeshRenderer>(ar, "CMeshRenderer", renderer);
  if (!GateFrom(version, 1))
    return;
  // The text stands first and last; the last one read is the one kept.
  ArchiveMember(ar, "text", renderer.text);
  ArchiveMember(ar, "font_Color", renderer.font_Color);
  ArchiveMember(ar, "font_Size", renderer.font_Size);
  ArchiveMember(ar, "character_Spacing", renderer.character_Spacing);
  ArchiveMember(ar, "line_Spacing", renderer.line_Spacing);
  ArchiveMember(ar, "tab_Space", renderer.tab_Space);
  ArchiveMember(ar, "anchor_Point", renderer.anchor_Point);
  ArchiveMember(ar, "text", renderer.text);
}

BRIVEL_ARCHIVE_BODY(CMeshRenderer)
BRIVEL_ARCHIVE_BODY(CFontRenderer)
