#include "persistence/schema/MaterialArchive.h"

#include <algorithm>
#include <vector>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/vector.hpp>

#include "persistence/ValueArchives.h"
#include "persistence/schema/ArchiveOwnership.h"

namespace
{

// Nodes an archive has recorded by address, written or read. The rebuild
// after each pass replaces a material's nodes; deleting them there would let
// a node made later in the same archive land on a recorded address: written,
// it would become a reference to the dead node; read, a later reference would
// hand out the dead node. They live as long as the archive; the material goes
// on with copies of them.
template <class Archive>
void KeepArchivedNodes(Archive& ar, MaterialImpl& impl)
{
  std::vector<MatAttribNode*> copies;
  for (MatAttribNode* node : impl.mAttributes)
  {
    if (!node)
      continue;
    copies.push_back(node->Clone());
    ArchiveOwnership::DeleteWithArchive(ar, node);
  }
  impl.mAttributes = std::move(copies);
}

// Reads a node list in place of the one held: the held nodes are deleted,
// the nodes read before an error stay.
template <class Archive>
void ReadNodeList(Archive& ar, const char* name, MaterialImpl& impl)
{
  std::vector<MatAttribNode*> read;
  ArchiveMember(ar, name, read);
  // Null entries, and nodes a damaged file also lists elsewhere, are not taken.
  read.erase(std::remove_if(read.begin(), read.end(),
                            [&ar](MatAttribNode* node) { return !node || !ArchiveOwnership::ClaimOnce(ar, node); }),
             read.end());
  impl.Clear();
  impl.mAttributes = std::move(read);
}

}  // namespace

template <class Archive>
void serialize(Archive& ar, Material& material, const unsigned int version)
{
  ArchiveBase<Asset>(ar, "Asset", material);
  // Version 1 kept the nodes in the material itself; never written now.
  if (GateOnly(version, 1) && Archive::is_loading::value)
    ReadNodeList(ar, "mAttributes", material.mMaterialData);
  if (GateFrom(version, 2))
    ArchiveMember(ar, "mMaterialData", material.mMaterialData);
  KeepArchivedNodes(ar, material.mMaterialData);
  material.RebuildAttributes();
}

template <class Archive>
void serialize(Archive& ar, MaterialImpl& impl, const unsigned int version)
{
  if (!GateFrom(version, 1))
    return;
  if constexpr (Archive::is_loading::value)
  {
    ReadNodeList(ar, "mAttributes", impl);
  }
  else
  {
    ArchiveMember(ar, "mAttributes", impl.mAttributes);
  }
}

template <class Archive>
void serialize(Archive& ar, MatAttribNode& node, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mAttribName", node.mAttribName);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mNodeType", node.mNodeType);
}

template <class Archive>
void serialize(Archive& ar, ColorNode& node, const unsigned int version)
{
  ArchiveBase<MatAttribNode>(ar, "MatAttribNode", node);
  if (!GateFrom(version, 1))
    return;
  // Held as four floats, archived as a colour.
  Color color(node.color.x, node.color.y, node.color.z, node.color.w);
  ArchiveMember(ar, "color", color);
  if constexpr (Archive::is_loading::value)
    node.color = DirectX::XMFLOAT4(color.r, color.g, color.b, color.a);
}

template <class Archive>
void serialize(Archive& ar, TextureNode& node, const unsigned int version)
{
  ArchiveBase<MatAttribNode>(ar, "MatAttribNode", node);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mTexture", node.mTexture);
}

template <class Archive>
void serialize(Archive& ar, UVTransformNode& node, const unsigned int version)
{
  ArchiveBase<MatAttribNode>(ar, "MatAttribNode", node);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mTextureOffset", node.mTextureOffset);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mTextureScale", node.mTextureScale);
}

template <class Archive>
void serialize(Archive& ar, ShaderNode& node, const unsigned int version)
{
  ArchiveBase<MatAttribNode>(ar, "MatAttribNode", node);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mShaderName", node.mShaderName);
  // The shader always follows the name, read or not.
  node.SetShader(node.mShaderName);
}

template <class Archive>
void serialize(Archive& ar, DiffuseMat& material, const unsigned int version)
{
  ArchiveBase<Material>(ar, "Material", material);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mMatAtt", material.mMatAtt);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mTexture", material.mTexture);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mTextureOffset", material.mTextureOffset);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "mTextureScale", material.mTextureScale);
}

template <class Archive>
void serialize(Archive& ar, matAtt& colours, const unsigned int version)
{
  if (GateFrom(version, 1))
    ArchiveMember(ar, "Ambient", colours.Ambient);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "Diffuse", colours.Diffuse);
  if (GateFrom(version, 1))
    ArchiveMember(ar, "Specular", colours.Specular);
}

template <class Archive>
void ArchiveMaterialByValue(Archive& ar, Material& material)
{
  ArchiveMember(ar, "mMaterial", material);
  if constexpr (Archive::is_loading::value)
    ArchiveOwnership::NoteHeldByValue(ar, &material);
}

template void ArchiveMaterialByValue(CheckedXmlIArchive&, Material&);
template void ArchiveMaterialByValue(boost::archive::xml_iarchive&, Material&);
template void ArchiveMaterialByValue(boost::archive::xml_oarchive&, Material&);
BRIVEL_ARCHIVE_BODY(Material)
BRIVEL_ARCHIVE_BODY(MaterialImpl)
BRIVEL_ARCHIVE_BODY(MatAttribNode)
BRIVEL_ARCHIVE_BODY(ColorNode)
BRIVEL_ARCHIVE_BODY(TextureNode)
BRIVEL_ARCHIVE_BODY(UVTransformNode)
BRIVEL_ARCHIVE_BODY(ShaderNode)
BRIVEL_ARCHIVE_BODY(DiffuseMat)
BRIVEL_ARCHIVE_BODY(matAtt)
