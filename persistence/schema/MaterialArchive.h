#pragma once
// Archive bodies of materials: the material and its node container, the node
// base and the four nodes, and the default material with its colour record.
// A material is rebuilt against its shader after every pass through an
// archive, written or read, so it always ends with the shader's node list.

#include "persistence/schema/ArchiveCommon.h"
#include "persistence/schema/AssetArchive.h"
#include "render/ColorNode.h"
#include "render/DiffuseMat.h"
#include "render/MatAttribNode.h"
#include "render/Material.h"
#include "render/MaterialImpl.h"
#include "render/ShaderNode.h"
#include "render/TextureNode.h"
#include "render/UVTransformNode.h"

template <class Archive>
void serialize(Archive& ar, Material& material, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, MaterialImpl& impl, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, MatAttribNode& node, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, ColorNode& node, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, TextureNode& node, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, UVTransformNode& node, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, ShaderNode& node, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, DiffuseMat& material, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, matAtt& colours, const unsigned int version);

// A renderer's own material, "mMaterial" held by value. A texture animation's
// material pointer read later in the same archive may refer to it.
template <class Archive>
void ArchiveMaterialByValue(Archive& ar, Material& material);

BOOST_CLASS_VERSION(Material, 2)
BOOST_CLASS_VERSION(MaterialImpl, 1)
BOOST_CLASS_VERSION(MatAttribNode, 1)
BOOST_CLASS_VERSION(ColorNode, 1)
BOOST_CLASS_VERSION(TextureNode, 1)
BOOST_CLASS_VERSION(UVTransformNode, 1)
BOOST_CLASS_VERSION(ShaderNode, 1)
BOOST_CLASS_VERSION(DiffuseMat, 1)
BOOST_CLASS_VERSION(matAtt, 1)
// Held by value in every material, and tracked all the same: files hold its
// element with an object number.
BOOST_CLASS_TRACKING(MaterialImpl, boost::serialization::track_always)
BOOST_CLASS_EXPORT_KEY(ColorNode)
BOOST_CLASS_EXPORT_KEY(TextureNode)
BOOST_CLASS_EXPORT_KEY(UVTransformNode)
BOOST_CLASS_EXPORT_KEY(ShaderNode)
BOOST_CLASS_EXPORT_KEY(DiffuseMat)
