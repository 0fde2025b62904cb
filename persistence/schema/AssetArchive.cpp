#include "persistence/schema/AssetArchive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "render/Mesh.h"
#include "services/AssetManager.h"
#include "services/Sound.h"

namespace
{

AssetHandle<Mesh> HandleNamed(const std::string& name, Mesh*) { return AssetManager::GetInstance()->GetMesh(name); }

AssetHandle<Sound> HandleNamed(const std::string& name, Sound*) { return AssetManager::GetInstance()->GetSound(name); }

AssetHandle<Texture2D> HandleNamed(const std::string& name, Texture2D*)
{
  return AssetManager::GetInstance()->GetTexture(name);
}

// Forgets the id and asset without giving anything back: for a handle that
// holds no use of what its fields name (one just read from an archive).
void Forget(IAssetHandle& handle)
{
  handle.mId = 0;
  handle.mAsset = nullptr;
  handle.mTypedAsset = nullptr;
}

}  // namespace

template <class Archive>
void serialize(Archive& ar, Asset& asset, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mName", asset.mName);
  if (GateFrom(version, 1))
    ArchiveMemberAs<int32_t>(ar, "type", asset.type);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mUseCounter", asset.mUseCounter);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mAutoUnload", asset.mAutoUnload);
}

template <class Archive>
void serialize(Archive& ar, IAssetHandle& handle, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mId", handle.mId);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mAssetName", handle.mAssetName);
}

template <class Archive, class T>
void serialize(Archive& ar, AssetHandle<T>& handle, const unsigned int)
{
  constexpr bool loading = Archive::is_loading::value;
  AssetManager* assets = AssetManager::GetInstance();
  // A handle being read gives its use back first: the id it is about to
  // read is only a name's old number, and must never be released later as
  // if this handle held a use of whatever carries that number now.
  if (loading && handle.mId != 0)
    assets->Release(handle);
  try
  {
    ArchiveBase<IAssetHandle>(ar, "IAssetHandle", handle);
  }
  catch (const boost::archive::archive_exception&)
  {
    if (loading)
      Forget(handle);
    throw;
  }

  // Bound again by name. The new use is taken before the old one is given
  // back, so a sound held only by this handle is not unloaded and reloaded.
  AssetHandle<T> named = HandleNamed(handle.mAssetName, static_cast<T*>(nullptr));
  if (loading)
    Forget(handle);
  else if (handle.mId != 0)
    assets->Release(handle);
  handle = named;
}

template <class Archive>
void serialize(Archive& ar, Texture2D& texture, const unsigned int)
{
  ArchiveBase<Asset>(ar, "Asset", texture);
}

BRIVEL_ARCHIVE_BODY(Asset)
BRIVEL_ARCHIVE_BODY(IAssetHandle)
BRIVEL_ARCHIVE_BODY(Texture2D)
template void serialize(CheckedXmlIArchive&, AssetHandle<Mesh>&, const unsigned int);
template void serialize(boost::archive::xml_iarchive&, AssetHandle<Mesh>&, const unsigned int);
template void serialize(boost::archive::xml_oarchive&, AssetHandle<Mesh>&, const unsigned int);
template void serialize(CheckedXmlIArchive&, AssetHandle<Sound>&, const unsigned int);
template void serialize(boost::archive::xml_iarchive&, AssetHandle<Sound>&, const unsigned int);
template void serialize(boost::archive::xml_oarchive&, AssetHandle<Sound>&, const unsigned int);
template void serialize(CheckedXmlIArchive&, AssetHandle<Texture2D>&, const unsigned int);
template void serialize(boost::archive::xml_iarchive&, AssetHandle<Texture2D>&, const unsigned int);
template void serialize(boost::archive::xml_oarchive&, AssetHandle<Texture2D>&, const unsigned int);
