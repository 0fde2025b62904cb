#pragma once
// Archive bodies of the asset base, the handles and the texture asset. A handle
// is archived as its id and the name of its asset, and is bound again by that
// name to whatever the running registry holds under it.

#include "persistence/schema/ArchiveCommon.h"
#include "services/Asset.h"
#include "services/AssetHandle.h"
#include "services/Texture2D.h"

class Mesh;
class Sound;

template <class Archive>
void serialize(Archive& ar, Asset& asset, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, IAssetHandle& handle, const unsigned int version);
template <class Archive, class T>
void serialize(Archive& ar, AssetHandle<T>& handle, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, Texture2D& texture, const unsigned int version);

BOOST_CLASS_VERSION(Asset, 1)
BOOST_CLASS_VERSION(IAssetHandle, 1)
BOOST_CLASS_VERSION(AssetHandle<Mesh>, 1)
BOOST_CLASS_VERSION(AssetHandle<Sound>, 1)
BOOST_CLASS_VERSION(AssetHandle<Texture2D>, 1)
BOOST_CLASS_VERSION(Texture2D, 1)
BOOST_CLASS_EXPORT_KEY(Texture2D)
// The base part of every material and mesh is written in full wherever it
// stands. Left to the library's default, its class would be tracked in any
// program that also archives a pointer to Asset, and that program's files
// would differ from every other's.
BOOST_CLASS_TRACKING(Asset, boost::serialization::track_never)
