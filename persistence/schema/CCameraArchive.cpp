/*
 * Archives a camera: first its component part, then its members in groups, each group read or
 * written only when the file's version for the camera passes that group's gate.
 */
#include "persistence/schema/CCameraArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "persistence/ObjectArchives.h"
#include "persistence/ValueArchives.h"

template <class Archive>
void serialize(Archive& ar, CCamera& camera, const unsigned int version)
{
  ArchiveBase<Component>(ar, "Component", camera);
  // The members of the first version stand here in file order; a reader walks the elements in
  // sequence, so reordering these lines breaks every existing file.
  if (GateFrom(version, 1))
  {
    ArchiveMember(ar, "mFoVmodifier", camera.mFoVmodifier);
    ArchiveMember(ar, "mClearColor", camera.mClearColor);
    ArchiveMember(ar, "mActiveProj", camera.mActiveProj);
    ArchiveMember(ar, "mCamIndex", camera.mCamIndex);
    ArchiveMember(ar, "mClearDepthBuffer", camera.mClearDepthBuffer);
    ArchiveMember(ar, "mClearrFrameBuffer", camera.mClearrFrameBuffer);
    ArchiveMember(ar, "mUp", camera.mUp);
    ArchiveMember(ar, "mRight", camera.mRight);
    ArchiveMember(ar, "mLook", camera.mLook);
    ArchiveMember(ar, "mFovY", camera.mFovY);
    ArchiveMember(ar, "mNearZ", camera.mNearZ);
    ArchiveMember(ar, "mFarZ", camera.mFarZ);
    ArchiveMember(ar, "mAspect", camera.mAspect);
    ArchiveMember(ar, "mNearWindowHeight", camera.mNearWindowHeight);
    ArchiveMember(ar, "mFarWindowHeight", camera.mFarWindowHeight);
    ArchiveMember(ar, "mView", camera.mView);
    ArchiveMember(ar, "mProj", camera.mProj);
  }
  // Later members go after the earlier groups, each under a new gate and a raised class version,
  // which is 3 at present.
  if (GateFrom(version, 2))
    ArchiveMember(ar, "RenderToTexture", camera.RenderToTexture);
  if (GateFrom(version, 3))
    ArchiveMember(ar, "DispatchClickMessages", camera.DispatchClickMessages);
}

BRIVEL_ARCHIVE_BODY(CCamera)
