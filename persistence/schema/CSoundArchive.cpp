/*
 * Archives the sound component: its component part, then the sound and its play settings, each
 * under the version at which it entered the file, up to 4.
 */
#include "persistence/schema/CSoundArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/ObjectArchives.h"
#include "persistence/schema/AssetArchive.h"

template <class Archive>
void serialize(Archive& ar, CSound& sound, const unsigned int version)
{
  ArchiveBase<Component>(ar, "Component", sound);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mSound", sound.mSound);
  // Volume and loop count both arrived at version 2 but sit under separate gates.
  if (GateFrom(version, 2))
    ArchiveMember(ar, "Volume", sound.Volume);
  if (GateFrom(version, 2))
    ArchiveMember(ar, "LoopCount", sound.LoopCount);
  if (GateFrom(version, 3))
    ArchiveMember(ar, "isPlaying", sound.isPlaying);
  if (GateFrom(version, 4))
    ArchiveMember(ar, "isMusic", sound.isMusic);
}

BRIVEL_ARCHIVE_BODY(CSound)
