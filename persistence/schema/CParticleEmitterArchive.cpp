/*
 * Archives the particle emitter and the particle renderer. The emitter's list interleaves members
 * that came in at versions 1, 2 and 3 with members only older files carry, and each gate must keep
 * its place in that list for old files to read. On loading, the live count is set from the
 * particles held, whatever the file said.
 */
#include "persistence/schema/CParticleEmitterArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/ObjectArchives.h"
#include "persistence/ValueArchives.h"
#include "persistence/schema/AssetArchive.h"
#include "persistence/schema/MaterialArchive.h"

template <class Archive>
void serialize(Archive& ar, CParticleEmitter& emitter, const unsigned int version)
{
  ArchiveBase<Component>(ar, "Component", emitter);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mIsEmitting", emitter.mIsEmitting);
  if (GateFrom(version, 2))
  {
    ArchiveMember(ar, "mDrawBoundingBox", emitter.mDrawBoundingBox);
    ArchiveMember(ar, "mDrawEmissionBox", emitter.mDrawEmissionBox);
  }
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mMaxParticles", emitter.mMaxParticles);
  // The live count, the emit timer and the accumulated time belong to files of version 2 or
  // earlier; a writer at the current version 3 leaves them out, and reading such a file skips
  // them.
  if (GateUpTo(version, 2))
    ArchiveMember(ar, "mCurrentParticleCount", emitter.mCurrentParticleCount);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mEmissionAngle", emitter.mEmissionAngle);
  if (GateOnly(version, 2))
    ArchiveMember(ar, "mEmitTimer", emitter.mEmitTimer);
  if (GateFrom(version, 2))
    ArchiveMember(ar, "mParticlesPerSecond", emitter.mParticlesPerSecond);
  if (GateUpTo(version, 2))
    ArchiveMember(ar, "mAccumulatedTime", emitter.mAccumulatedTime);
  if (GateFrom(version, 1))
  {
    ArchiveMember(ar, "mMinSpeed", emitter.mMinSpeed);
    ArchiveMember(ar, "mMaxSpeed", emitter.mMaxSpeed);
    ArchiveMember(ar, "mMinLifetime", emitter.mMinLifetime);
    ArchiveMember(ar, "mMaxLifetime", emitter.mMaxLifetime);
    ArchiveMember(ar, "mStartSize", emitter.mStartSize);
    ArchiveMember(ar, "mEndSize", emitter.mEndSize);
    ArchiveMember(ar, "mStartColor", emitter.mStartColor);
    ArchiveMember(ar, "mEndColor", emitter.mEndColor);
    ArchiveMember(ar, "mAcceleration", emitter.mAcceleration);
  }
  if (GateFrom(version, 2))
  {
    ArchiveMember(ar, "mEBoxWidth", emitter.mEBoxWidth);
    ArchiveMember(ar, "mEBoxHeight", emitter.mEBoxHeight);
  }
  // A file from before version 3 has no dynamic flag, so the emitter keeps the value it had before
  // the read.
  if (GateFrom(version, 3))
    ArchiveMember(ar, "mAreParticlesDynamic", emitter.mAreParticlesDynamic);
  // An older file's live count describes particles that were not saved: the
  // emitter starts with none, and a count above that would let it emit
  // fewer than its maximum (and walk particles it does not have).
  if constexpr (Archive::is_loading::value)
    emitter.mCurrentParticleCount = static_cast<int>(emitter.mLiveParticles.size());
}

template <class Archive>
void serialize(Archive& ar, CParticleRenderer& renderer, const unsigned int version)
{
  // Mesh, material and blend state all sit under version 1 here, unlike the mesh renderer, whose
  // blend state came at version 2.
  ArchiveBase<Component>(ar, "Component", renderer);
  if (!GateFrom(version, 1))
    return;
  ArchiveMember(ar, "mMesh", renderer.mMesh);
  ArchiveMaterialByValue(ar, renderer.mMaterial);
  ArchiveMember(ar, "blendState", renderer.blendState);
}

BRIVEL_ARCHIVE_BODY(CParticleEmitter)
BRIVEL_ARCHIVE_BODY(CParticleRenderer)
