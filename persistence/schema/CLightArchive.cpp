/*
 * Archives a light and the light record it holds; the record goes through its own body, nested in
 * the "mLightProperties" element.
 */
#include "persistence/schema/CLightArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/ObjectArchives.h"
#include "persistence/ValueArchives.h"

template <class Archive>
void serialize(Archive& ar, CLight& light, const unsigned int version)
{
  ArchiveBase<Component>(ar, "Component", light);
  // A file without version 1 data holds only the component part, so every member below keeps the
  // value it had before the read.
  if (!GateFrom(version, 1))
    return;
  ArchiveMember(ar, "mAmbient", light.mAmbient);
  ArchiveMember(ar, "mDiffuse", light.mDiffuse);
  ArchiveMember(ar, "mRange", light.mRange);
  ArchiveMember(ar, "mSpot", light.mSpot);
  ArchiveMember(ar, "mAtt", light.mAtt);
  ArchiveMember(ar, "mLightType", light.mLightType);
  ArchiveMember(ar, "mLightProperties", light.mLightProperties);
}

// The position is not archived: every frame builds the record afresh.
template <class Archive>
void serialize(Archive& ar, LightProperties& record, const unsigned int version)
{
  // The record uses the same kind of gate, but its version is recorded apart from the light's;
  // both are 1 at present.
  if (!GateFrom(version, 1))
    return;
  ArchiveMember(ar, "mAmbient", record.mAmbient);
  ArchiveMember(ar, "mDiffuse", record.mDiffuse);
  ArchiveMember(ar, "mRange", record.mRange);
  ArchiveMember(ar, "mDirection", record.mDirection);
  ArchiveMember(ar, "mSpot", record.mSpot);
  ArchiveMember(ar, "mAtt", record.mAtt);
  ArchiveMember(ar, "mLightType", record.mLightType);
}

BRIVEL_ARCHIVE_BODY(CLight)
BRIVEL_ARCHIVE_BODY(LightProperties)
