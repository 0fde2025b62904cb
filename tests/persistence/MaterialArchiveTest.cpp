/*
 * Materials and meshes are put through the XML archive and checked in the written text and in what
 * is read back. WriteArchive and ReadArchive wrap one value under a given element name, and
 * ElementNames and CountOf inspect the text. After any read a material's node list comes out in
 * the four-node order of kLayout. Nodes found in the file fill matching nodes by name, and absent
 * ones keep their defaults. A mesh keeps its counts and index list, but only the number of its
 * vertices.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SchemaTestSupport.h"
#include <boost/serialization/vector.hpp>
#include "persistence/schema/MaterialArchive.h"
#include "persistence/XmlArchive.h"
#include "persistence/schema/MeshArchive.h"
#include "render/Mesh.h"
#include "render/ScopedAssetRegistry.h"
#include "services/AssetManager.h"

namespace
{

// A material as files of its first class version hold it: the nodes stand in
// the material itself.
struct FirstVersionMaterial : Asset
{
  // Owned here and freed in the destructor, as the archive hands back newly made nodes.
  std::vector<MatAttribNode*> nodes;
  ~FirstVersionMaterial() override
  {
    for (MatAttribNode* node : nodes)
      delete node;
  }
};

// Writes the node list straight under the material as "mAttributes", with no mMaterialData element
// around it; the version-1 test checks that this element is absent.
template <class Archive>
void serialize(Archive& ar, FirstVersionMaterial& m, const unsigned int)
{
  ar& boost::serialization::make_nvp("Asset", boost::serialization::base_object<Asset>(m));
  ar& boost::serialization::make_nvp("mAttributes", m.nodes);
}

}  // namespace

// The written text then carries version="1", which is what the reader keys on to find the nodes
// inside the material element.
BOOST_CLASS_VERSION(FirstVersionMaterial, 1)

namespace
{

// Null when no node has that name or it is of another class; the tests dereference the result, so
// the node must be there.
template <typename T>
T* Node(Material& material, const std::string& name)
{
  return dynamic_cast<T*>(material.mMaterialData.FindNode(name));
}

// Names in list order, compared whole with kLayout so that both order and count are checked.
std::vector<std::string> NodeNames(const Material& material)
{
  std::vector<std::string> names;
  for (const MatAttribNode* node : material.mMaterialData.mAttributes)
    names.push_back(node->mAttribName);
  return names;
}

const std::vector<std::string> kLayout = {"ShaderNode", "diffuseTexture", "tintColor", "uvTransform"};

class MaterialArchiveTest : public ::testing::Test
{
protected:
  // The capture starts fresh for each test, so ArchiveErrors and LogCount see only this test's
  // lines.
  void SetUp() override { StartLogCapture(); }

  ScopedAssetRegistry registry;
  InSourceTree sources;
};

TEST_F(MaterialArchiveTest, MaterialRoundTripsItsNodeValues)
{
  Material written;
  Node<ColorNode>(written, "tintColor")->color = {0.25f, 0.5f, 0.75f, 0.5f};
  Node<UVTransformNode>(written, "uvTransform")->mTextureOffset = {0.25f, -0.5f};
  Node<UVTransformNode>(written, "uvTransform")->mTextureScale = {2.0f, 3.0f};
  Node<TextureNode>(written, "diffuseTexture")->SetTexture("Assets/EditorAssets/EditorFont.png");
  const std::string text = WriteArchive("mMaterial", written);

  // names[0] is the archive's root element, so the value's own element is at index 1 and its Asset
  // base at index 2.
  const std::vector<std::string> names = ElementNames(text);
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[1], "mMaterial");
  EXPECT_EQ(names[2], "Asset");
  EXPECT_EQ(CountOf(text, "<mMaterialData"), 1u);
  // The shader node's class and shader name are each written once, even though the test never set
  // them.
  EXPECT_EQ(CountOf(text, "class_name=\"ShaderNode\""), 1u);
  EXPECT_EQ(CountOf(text, "<mShaderName"), 1u);

  Material read;
  ReadArchive(text, "mMaterial", read);
  EXPECT_EQ(NodeNames(read), kLayout);
  const XMFLOAT4 tint = Node<ColorNode>(read, "tintColor")->color;
  EXPECT_EQ(tint.x, 0.25f);
  EXPECT_EQ(tint.w, 0.5f);
  EXPECT_EQ(Node<UVTransformNode>(read, "uvTransform")->mTextureOffset.y, -0.5f);
  EXPECT_EQ(Node<UVTransformNode>(read, "uvTransform")->mTextureScale.x, 2.0f);
  EXPECT_EQ(Node<TextureNode>(read, "diffuseTexture")->mTexture.GetName(), "Assets/EditorAssets/EditorFont.png");
  // The shader name comes back with its default and the shader itself is looked up again, since
  // the test never set either.
  EXPECT_EQ(Node<ShaderNode>(read, "ShaderNode")->mShaderName.Str(), "QuarnColor.fx");
  EXPECT_NE(Node<ShaderNode>(read, "ShaderNode")->mShader, nullptr);

  // The rebuild after a write changes nothing: a second write is the same text.
  EXPECT_EQ(WriteArchive("mMaterial", written), text);
  // Also covers the second write, which must not log an error on the material that was already
  // written.
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(MaterialArchiveTest, LoadedListIsRebuiltToTheShadersFourNodes)
{
  // The file holds a red tint and a node no shader asks for, nothing else.
  Material written;
  // Clear empties the default list so that the file holds only these two nodes, with the stray one
  // first.
  written.mMaterialData.Clear();
  ColorNode* tint = new ColorNode();
  tint->SetName("tintColor");
  tint->color = {1.0f, 0.0f, 0.0f, 1.0f};
  ColorNode* stray = new ColorNode();
  stray->SetName("glow");
  written.mMaterialData.mAttributes = {stray, tint};
  const std::string text = WriteArchive("mMaterial", written);
  // The archive writes class_name only for the first object of a class, so two ColorNodes give one
  // match.
  ASSERT_EQ(CountOf(text, "class_name=\"ColorNode\""), 1u);
  ASSERT_EQ(CountOf(text, "<mAttribName>glow</mAttribName>"), 1u);

  Material read;
  // A value set before the read shows that the old nodes are replaced; a merge would keep 5, while
  // a fresh node has 1.
  Node<UVTransformNode>(read, "uvTransform")->mTextureScale = {5.0f, 5.0f};
  const std::vector<MatAttribNode*> before = read.mMaterialData.mAttributes;
  ReadArchive(text, "mMaterial", read);
  EXPECT_EQ(NodeNames(read), kLayout);
  EXPECT_EQ(Node<ColorNode>(read, "tintColor")->color.x, 1.0f);
  EXPECT_EQ(Node<ColorNode>(read, "tintColor")->color.y, 0.0f);
  EXPECT_EQ(Node<UVTransformNode>(read, "uvTransform")->mTextureScale.x, 1.0f)
      << "the nodes the material held before are gone, not merged";
  // The file has no texture node, so the rebuilt one keeps its default texture.
  EXPECT_EQ(Node<TextureNode>(read, "diffuseTexture")->mTexture.GetName(), "Monster.png");
  EXPECT_EQ(Node<ShaderNode>(read, "ShaderNode")->mShaderName.Str(), "QuarnColor.fx");
}

TEST_F(MaterialArchiveTest, FirstVersionFileWithNodesInTheMaterialReads)
{
  FirstVersionMaterial old;
  ColorNode* tint = new ColorNode();
  tint->SetName("tintColor");
  tint->color = {0.0f, 1.0f, 0.0f, 1.0f};
  old.nodes.push_back(tint);
  // A version-1 file stores its nodes without the mMaterialData wrapper.
  const std::string text = WriteArchive("mMaterial", old);
  ASSERT_NE(text.find("version=\"1\""), std::string::npos);
  ASSERT_EQ(text.find("mMaterialData"), std::string::npos);

  Material read;
  ReadArchive(text, "mMaterial", read);
  EXPECT_EQ(NodeNames(read), kLayout);
  EXPECT_EQ(Node<ColorNode>(read, "tintColor")->color.y, 1.0f);
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(MaterialArchiveTest, ArchivedNodesOutliveTheRebuildUntilTheArchiveCloses)
{
  // The rebuild after each pass frees that material's nodes; a second
  // material made afterwards in the same archive would get their addresses,
  // and be written as (or read into) references to the first one's.
  std::ostringstream out;
  {
    // Registration lets polymorphic node pointers be written and read by their class name.
    RegisterArchiveExports();
    // Both materials go through one archive, which tracks object addresses until it closes. A
    // reused address would turn the second material's nodes into object_id_reference entries.
    boost::archive::xml_oarchive ar(out);
    Material first;
    Node<ColorNode>(first, "tintColor")->color = {1.0f, 0.0f, 0.0f, 1.0f};
    ar << boost::serialization::make_nvp("first", first);
    // Made on the heap after the first write, so its nodes are allocated only after the first
    // material has been rebuilt.
    auto second = std::make_unique<Material>();
    Node<ColorNode>(*second, "tintColor")->color = {0.0f, 0.0f, 1.0f, 1.0f};
    ar << boost::serialization::make_nvp("second", *second);
  }
  EXPECT_EQ(CountOf(out.str(), "object_id_reference"), 0u);

  std::istringstream in(out.str());
  boost::archive::xml_iarchive ar(in);
  Material first, second;
  ar >> boost::serialization::make_nvp("first", first);
  ar >> boost::serialization::make_nvp("second", second);
  EXPECT_EQ(Node<ColorNode>(first, "tintColor")->color.x, 1.0f);
  EXPECT_EQ(Node<ColorNode>(second, "tintColor")->color.z, 1.0f);
}

TEST_F(MaterialArchiveTest, DiffuseMaterialRoundTripsThroughAMaterialPointer)
{
  DiffuseMat written("Diffuse.mat");
  written.mMatAtt.Specular = {0.5f, 0.25f, 0.125f, 1.0f};
  written.mTextureOffset = {0.5f, 0.5f};
  written.SetTexture("Monster.png");
  Material* pointer = &written;
  // Written through a base pointer, so the archive records the derived class name and its members.
  const std::string text = WriteArchive("material", pointer);
  EXPECT_NE(text.find("class_name=\"DiffuseMat\""), std::string::npos);
  for (const char* name :
       {"<Material", "<mMatAtt", "<Ambient", "<Diffuse", "<Specular", "<mTexture", "<mTextureOffset", "<mTextureScale"})
    EXPECT_NE(text.find(name), std::string::npos) << name;

  Material* read = nullptr;
  ReadArchive(text, "material", read);
  // The read allocates the object; the unique_ptr frees it.
  std::unique_ptr<Material> owned(read);
  DiffuseMat* diffuse = dynamic_cast<DiffuseMat*>(read);
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ(diffuse->mName, "Diffuse.mat");
  EXPECT_EQ(diffuse->mMatAtt.Specular.y, 0.25f);
  EXPECT_EQ(diffuse->mTextureOffset.x, 0.5f);
  EXPECT_EQ(diffuse->mTexture.GetName(), "Monster.png");
  EXPECT_EQ(NodeNames(*diffuse), kLayout);
}

TEST_F(MaterialArchiveTest, MeshKeepsItsCountsAndOnlyTheLengthOfItsVertexList)
{
  std::unique_ptr<Mesh> quad(Mesh::BuildQuadMesh());
  // Setting the count to 6 gives a count that the damaged list below no longer matches.
  quad->mIndexCount = 6;
  Mesh* pointer = quad.get();
  const std::string text = WriteArchive("mesh", pointer);
  const std::vector<std::string> names = ElementNames(text);
  const std::vector<std::string> members = {"mVertexCount", "mIndexCount", "mTriangleCount", "mBufferDynamic",
                                            "mVertices",    "count",       "item_version",   "item"};
  ASSERT_GT(names.size(), 12u);
  EXPECT_EQ(names[2], "Asset");
  // Elements 7 to 14 are the counts and the head of the vertex list; "count" gives the list
  // length.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 7, names.begin() + 15), members);
  EXPECT_EQ(CountOf(text, "<item class_id"), 1u) << "the first vertex carries the class, version 0";
  EXPECT_EQ(names.back(), "mPrimitiveType");

  // Three of six indices: both stay as the file says.
  std::string damaged = ReplaceOnce(text, "<item>2</item>", "");
  damaged = ReplaceOnce(damaged, "<item>0</item>", "");
  damaged = ReplaceOnce(damaged, "<item>1</item>", "");
  damaged = ReplaceOnce(damaged, "<count>6</count>", "<count>3</count>");
  Mesh* read = nullptr;
  ReadArchive(damaged, "mesh", read);
  std::unique_ptr<Mesh> owned(read);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mName, "Quad.mesh");
  EXPECT_EQ(read->mIndexCount, 6u);
  EXPECT_EQ(read->mIndices.size(), 3u);
  ASSERT_EQ(read->mVertices.size(), 4u);
  // Only the number of vertices is archived, so every vertex read back holds zeros.
  EXPECT_EQ(read->mVertices[1].mPosition.x, 0.0f) << "vertices keep only their number";
  EXPECT_EQ(read->mVertices[3].mTextureCoords.y, 0.0f);
  // Reading does not build a GPU buffer.
  EXPECT_EQ(read->mVertexBuffer, nullptr);
  EXPECT_TRUE(ArchiveErrors().empty());
}

TEST_F(MaterialArchiveTest, AbsurdListCountFailsThatMemberWithoutReserving)
{
  std::unique_ptr<Mesh> quad(Mesh::BuildQuadMesh());
  Mesh* pointer = quad.get();
  // The vertex count becomes 4000000000 in place of 4.
  const std::string text = ReplaceOnce(WriteArchive("mesh", pointer), "<count>4</count>", "<count>4000000000</count>");
  // The members after it fail in turn on the damaged stream; what matters
  // is that nothing asks for billions of items and the failure is logged.
  Mesh* read = nullptr;
  // The read may throw part way; the exception is swallowed, and whatever was allocated is still
  // owned below.
  try
  {
    std::istringstream in(text);
    XmlInput input(in);
    input.Archive() >> boost::serialization::make_nvp("mesh", read);
  }
  catch (const boost::archive::archive_exception&)
  {}
  std::unique_ptr<Mesh> owned(read);
  // The bad count must show up as at least one logged stream error.
  EXPECT_GE(LogCount("input stream error"), 1u);
}

}  // namespace
