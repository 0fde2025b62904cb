/*
 * Tests Material and its attribute nodes. It covers the default node list (shader, diffuse
 * texture, tint colour and UV transform, in that order), messages forwarded to nodes, texture
 * swaps and their use counts, cloning and copying, rebuilding a disordered list, and DiffuseMat's
 * separate texture. The helpers find a node by name with a checked downcast, remove and delete a
 * node by name, and assert the default layout. The fixture gives each test its own asset registry.
 * Tests that ask for one also get a device, with the working directory moved to the source folder
 * so shader and texture files resolve.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/d3d11/D3DX11Effect.h"
#include "platform/win32/Win32.h"
#include "render/ColorNode.h"
#include "render/DiffuseMat.h"
#include "render/Material.h"
#include "render/MeshTestDevice.h"
#include "render/ScopedAssetRegistry.h"
#include "render/Shader.h"
#include "render/ShaderNode.h"
#include "render/TextureNode.h"
#include "render/UVTransformNode.h"
#include "services/AssetManager.h"

namespace
{
namespace fs = std::filesystem;

template <typename T>
T* Node(Material& material, const std::string& name)
{
  // Yields null when no node has that name or the node is of another type, so callers see nullptr
  // rather than a wrong cast.
  return dynamic_cast<T*>(material.mMaterialData.FindNode(name));
}

void Remove(Material& material, const std::string& name)
{
  auto& nodes = material.mMaterialData.mAttributes;
  for (auto it = nodes.begin(); it != nodes.end(); ++it)
    if ((*it)->mAttribName == name)
    {
      // The list owns its nodes, so the node is deleted before its pointer is erased. Returning at
      // once means the iterator that erase invalidated is never advanced.
      delete *it;
      nodes.erase(it);
      return;
    }
}

void ExpectDefaultLayout(Material& material)
{
  const char* names[] = {"ShaderNode", "diffuseTexture", "tintColor", "uvTransform"};
  const int types[] = {4, 2, 1, 3};
  const auto& nodes = material.mMaterialData.mAttributes;
  // ASSERT leaves the helper as soon as the count is wrong, so the index loop below never reads
  // past the list.
  ASSERT_EQ(nodes.size(), 4u);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(nodes[i]->mAttribName, names[i]);
    EXPECT_EQ(nodes[i]->mNodeType, types[i]);
  }
  EXPECT_NE(dynamic_cast<ShaderNode*>(nodes[0]), nullptr);
  EXPECT_NE(dynamic_cast<TextureNode*>(nodes[1]), nullptr);
  EXPECT_NE(dynamic_cast<ColorNode*>(nodes[2]), nullptr);
  EXPECT_NE(dynamic_cast<UVTransformNode*>(nodes[3]), nullptr);
}

// Every test runs on an empty asset registry of its own. The device-backed tests run
// from the source folder so "QuarnColor.fx" and "Monster.png" resolve.
class MaterialTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Suppressing message boxes lets loading errors report without opening a dialog during the
    // run.
    win32::SetMessageBoxesSuppressed(true);
    mSavedDir = fs::current_path();
    // A fresh registry for each test keeps asset ids and use counts from carrying over between
    // tests.
    mRegistry.emplace();
  }

  void TearDown() override
  {
    mRegistry.reset();  // the test's textures go before the device they were made on
    // The working directory is restored because UseDevice changes it.
    fs::current_path(mSavedDir);
  }

  // Shaders and textures compile and load only with a device.
  bool UseDevice()
  {
    // This returns false when no device could be made; callers ASSERT on it so device tests stop
    // early.
    mDevice.emplace();
    fs::current_path(BRIVEL_SOURCE_DIR);
    return mDevice->ok();
  }

  fs::path mSavedDir;
  std::optional<MeshTestDevice> mDevice;
  std::optional<ScopedAssetRegistry> mRegistry;
};
}  // namespace

TEST_F(MaterialTest, NewMaterialHoldsTheDefaultNodesInOrder)
{
  Material material;
  ExpectDefaultLayout(material);
  EXPECT_EQ(material.type, TypeMaterial);
  // A new material starts with exactly one reference.
  EXPECT_EQ(material.as_ref_count, 1);

  ShaderNode* shader = Node<ShaderNode>(material, "ShaderNode");
  EXPECT_EQ(shader->mShaderName.Str(), "QuarnColor.fx");
  ASSERT_NE(shader->mShader, nullptr);
  EXPECT_EQ(material.GetShader(), shader->mShader);
  // Building the default shader node registers QuarnColor.fx with the asset manager, so it has an
  // id of at least 1.
  EXPECT_GE(AssetManager::GetInstance()->FindId("QuarnColor.fx"), 1);

  EXPECT_EQ(Node<TextureNode>(material, "diffuseTexture")->mTexture.mAssetName, "Monster.png");
  const XMFLOAT4 tint = Node<ColorNode>(material, "tintColor")->color;
  EXPECT_EQ(tint.x, 0.5f);
  EXPECT_EQ(tint.y, 0.5f);
  EXPECT_EQ(tint.z, 0.5f);
  EXPECT_EQ(tint.w, 1.0f);
  UVTransformNode* uv = Node<UVTransformNode>(material, "uvTransform");
  // The sum and product check the identity transform: zero offset and unit scale.
  EXPECT_EQ(uv->mTextureOffset.x + uv->mTextureOffset.y, 0.0f);
  EXPECT_EQ(uv->mTextureScale.x * uv->mTextureScale.y, 1.0f);
}

TEST_F(MaterialTest, MessagesReachTheNodesThatKnowThem)
{
  Material material;
  ColorNode* tint = Node<ColorNode>(material, "tintColor");
  UVTransformNode* uv = Node<UVTransformNode>(material, "uvTransform");
  TextureNode* texture = Node<TextureNode>(material, "diffuseTexture");

  // SetColorAlpha changes only the tint's w, so x stays 0.5.
  material.SetColorAlpha(0.25f);
  EXPECT_EQ(material.GetColorAlpha(), 0.25f);
  EXPECT_EQ(tint->color.x, 0.5f);

  Color replacement(0.1f, 0.2f, 0.3f, 0.4f);
  // ChangeColor replaces all four channels of the tint node, alpha included.
  material.ForwardMessage("ChangeColor", &replacement);
  EXPECT_EQ(tint->color.x, 0.1f);
  EXPECT_EQ(tint->color.y, 0.2f);
  EXPECT_EQ(tint->color.z, 0.3f);
  EXPECT_EQ(tint->color.w, 0.4f);

  XMFLOAT2 offset(0.5f, 0.25f), scale(2.0f, 3.0f);
  // Both calls reach the single UV transform node whatever the index argument, which is 7 here and
  // 0 in other tests.
  material.SetTextureOffset(offset, 7);
  material.SetTextureScale(scale, 7);
  EXPECT_EQ(uv->mTextureOffset.x, 0.5f);
  EXPECT_EQ(uv->mTextureOffset.y, 0.25f);
  EXPECT_EQ(uv->mTextureScale.x, 2.0f);
  EXPECT_EQ(uv->mTextureScale.y, 3.0f);

  ASSERT_NE(texture->mTexture.Get(), nullptr);
  EXPECT_EQ(material.GetTexture(), texture->mTexture.Get());
  texture->mTexture->mWidth = 64;
  texture->mTexture->mHeight = 32;
  // The width and height are read from the texture node's current texture, so edits to the
  // texture's fields show through at once.
  EXPECT_EQ(material.GetTextureWidth(3), 64u);
  EXPECT_EQ(material.GetTextureHeight(3), 32u);

  // A message no node knows changes nothing.
  float untouched = 9.0f;
  material.ForwardMessage("NoSuchMessage", &untouched);
  EXPECT_EQ(untouched, 9.0f);
  EXPECT_EQ(tint->color.w, 0.4f);
  EXPECT_EQ(uv->mTextureOffset.x, 0.5f);
}

TEST_F(MaterialTest, SetTextureGivesTheOldTextureBack)
{
  Material material;
  AssetManager* assets = AssetManager::GetInstance();
  Texture2D* monster = material.GetTexture();
  ASSERT_NE(monster, nullptr);
  const uint32_t monsterUses = monster->mUseCounter;

  material.SetTexture("Other.png");
  TextureNode* node = Node<TextureNode>(material, "diffuseTexture");
  EXPECT_EQ(node->mTexture.mAssetName, "Other.png");
  EXPECT_NE(material.GetTexture(), monster);
  // Swapping textures releases one use of the old texture and registers the new name with the
  // asset manager.
  EXPECT_EQ(monster->mUseCounter, monsterUses - 1);
  EXPECT_GE(assets->FindId("Other.png"), 1);
}

TEST_F(MaterialTest, MissingNodesLeaveTheDefaultAnswers)
{
  Material material;
  Remove(material, "diffuseTexture");
  Remove(material, "tintColor");
  // With the texture node gone, the size queries answer 1 by 1 and GetTexture answers null. With
  // the tint gone, alpha answers 1.
  EXPECT_EQ(material.GetTextureWidth(0), 1u);
  EXPECT_EQ(material.GetTextureHeight(0), 1u);
  EXPECT_EQ(material.GetTexture(), nullptr);
  EXPECT_EQ(material.GetColorAlpha(), 1.0f);
}

TEST_F(MaterialTest, UVTransformScalesThenOffsets)
{
  struct Case
  {
    XMFLOAT2 offset, scale, in, out;
  } cases[] = {
      {{0.5f, 0.0f}, {0.25f, 1.0f}, {1.0f, 1.0f}, {0.75f, 1.0f}},
      {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.3f, 0.6f}, {0.3f, 0.6f}},
      {{-1.0f, 2.0f}, {2.0f, -0.5f}, {0.5f, 1.0f}, {0.0f, 1.5f}},
  };
  // In the first case x = 1*0.25 + 0.5 = 0.75 and y = 1*1 + 0 = 1. In the third case x = 0.5*2 - 1
  // = 0 and y = 1*(-0.5) + 2 = 1.5. So scale is applied before the offset.
  for (const Case& c : cases)
  {
    UVTransformNode node;
    node.mTextureOffset = c.offset;
    node.mTextureScale = c.scale;
    const XMFLOAT4X4 m = node.GetMatrix();
    const XMVECTOR out = XMVector2Transform(XMLoadFloat2(&c.in), XMLoadFloat4x4(&m));
    EXPECT_NEAR(XMVectorGetX(out), c.out.x, 1e-6f);
    EXPECT_NEAR(XMVectorGetY(out), c.out.y, 1e-6f);
  }
}

TEST_F(MaterialTest, ClonesAreIndependentAndKeepTheirEffect)
{
  Material material;
  ShaderNode* shader = Node<ShaderNode>(material, "ShaderNode");
  shader->mShaderName.FromStr("debug.fx");
  // Loads debug.fx so the copies can be checked to share this shader rather than the default one.
  shader->SetShader(shader->mShaderName);
  Shader* debug = shader->mShader;
  ASSERT_NE(debug, nullptr);
  material.SetColorAlpha(0.5f);

  std::unique_ptr<Material> clone(material.Clone());
  Material copied;
  copied.CopyFrom(material);
  for (Material* other : {clone.get(), &copied})
  {
    ExpectDefaultLayout(*other);
    EXPECT_EQ(Node<ShaderNode>(*other, "ShaderNode")->mShaderName.Str(), "debug.fx");
    EXPECT_EQ(other->GetShader(), debug);
    EXPECT_EQ(other->GetColorAlpha(), 0.5f);
    // Node pointers differ at every index, so clones hold nodes of their own. Setting their alpha
    // to 0.125 therefore leaves the source at 0.5.
    for (size_t i = 0; i < 4; ++i)
      EXPECT_NE(other->mMaterialData.mAttributes[i], material.mMaterialData.mAttributes[i]);
    other->SetColorAlpha(0.125f);
  }
  EXPECT_EQ(material.GetColorAlpha(), 0.5f);

  copied.CopyFrom(copied);  // copying onto itself keeps the nodes
  ExpectDefaultLayout(copied);
}

TEST_F(MaterialTest, RebuildKeepsMatchingValuesDropsStrangersAndRestoresOrder)
{
  Material material;
  material.SetColorAlpha(0.3f);
  Remove(material, "uvTransform");
  ColorNode* stranger = new ColorNode();
  stranger->SetName("extra");
  auto& nodes = material.mMaterialData.mAttributes;
  nodes.push_back(stranger);
  // The list is now scrambled: tint at index 0, shader at index 2, no UV transform, and an unknown
  // "extra" colour node at the end.
  std::swap(nodes[0], nodes[2]);  // tint first, shader node last

  // RebuildAttributes restores the four default nodes in order and keeps the tint's alpha of 0.3
  // from the matching node. It drops the unknown node.
  material.RebuildAttributes();
  ExpectDefaultLayout(material);
  EXPECT_EQ(material.GetColorAlpha(), 0.3f);
  EXPECT_EQ(material.mMaterialData.FindNode("extra"), nullptr);

  // An empty material gets a shader node first, then the rest.
  material.mMaterialData.Clear();
  // Starting from an empty list, alpha returns to its default of 1 because no old tint node
  // survives.
  material.RebuildAttributes();
  ExpectDefaultLayout(material);
  EXPECT_EQ(material.GetColorAlpha(), 1.0f);
}

TEST_F(MaterialTest, ContainerAssignmentAppendsClones)
{
  MaterialImpl a, b;
  a.mAttributes.push_back(new ColorNode());
  b.mAttributes.push_back(new UVTransformNode());
  b.mAttributes.push_back(new ColorNode());
  // Assignment appends clones of b's nodes after a's own node instead of replacing them, giving 1
  // + 2 = 3 nodes.
  a = b;
  ASSERT_EQ(a.mAttributes.size(), 3u);
  EXPECT_EQ(a.mAttributes[1]->mNodeType, NodeUVTransform);
  EXPECT_EQ(a.mAttributes[2]->mNodeType, NodeColor);
  EXPECT_NE(a.mAttributes[1], b.mAttributes[0]);
  // Self-assignment appends clones of a's own three nodes, giving 6.
  a = a;
  EXPECT_EQ(a.mAttributes.size(), 6u);
}

TEST_F(MaterialTest, DiffuseMatKeepsItsOwnTexture)
{
  DiffuseMat diffuse("Diffuse.mat");
  EXPECT_EQ(diffuse.mName, "Diffuse.mat");
  EXPECT_EQ(diffuse.type, TypeMaterial);
  ExpectDefaultLayout(diffuse);
  EXPECT_EQ(diffuse.mMatAtt.Diffuse.w, 1.0f);
  EXPECT_EQ(diffuse.mMatAtt.Specular.x, 0.0f);
  // DiffuseMat's own texture starts empty even though its texture node holds Monster.png.
  EXPECT_EQ(diffuse.GetTexture(), nullptr);

  diffuse.SetTexture("Stone.png");
  Texture2D* stone = diffuse.GetTexture();
  ASSERT_NE(stone, nullptr);
  const uint32_t uses = stone->mUseCounter;
  // Setting the current name, or its id, again leaves the use count unchanged.
  diffuse.SetTexture("Stone.png");  // the current name: nothing happens
  diffuse.SetTextureById(diffuse.mTexture.mId);
  EXPECT_EQ(stone->mUseCounter, uses);
  // The nodes are untouched by the material's own texture.
  EXPECT_EQ(Node<TextureNode>(diffuse, "diffuseTexture")->mTexture.mAssetName, "Monster.png");

  const uint32_t monsterId = Node<TextureNode>(diffuse, "diffuseTexture")->mTexture.mId;
  // Switching to Monster.png's id releases one use of Stone.png and renames the material's own
  // texture.
  diffuse.SetTextureById(monsterId);
  EXPECT_EQ(stone->mUseCounter, uses - 1);
  EXPECT_EQ(diffuse.mTexture.mAssetName, "Monster.png");
}

TEST_F(MaterialTest, NodesWriteTheirVariablesInListOrder)
{
  ASSERT_TRUE(UseDevice());
  Material material;
  Shader* color = material.GetShader();
  ASSERT_NE(color, nullptr);
  ASSERT_TRUE(color->HasEffect());
  Texture2D* monster = material.GetTexture();
  ASSERT_NE(monster, nullptr);
  ASSERT_NE(monster->mTextureSRV, nullptr);

  Color tint(0.1f, 0.2f, 0.3f, 0.4f);
  material.ForwardMessage("ChangeColor", &tint);
  XMFLOAT2 offset(0.5f, 0.0f), scale(0.25f, 1.0f);
  material.SetTextureOffset(offset, 0);
  material.SetTextureScale(scale, 0);
  // The shader node comes first: a new effect name takes hold for the next draw.
  Node<ShaderNode>(material, "ShaderNode")->mShaderName.FromStr("debug.fx");

  // Each node writes its effect variable into the colour shader, in list order.
  for (MatAttribNode* node : material.mMaterialData.mAttributes)
    node->Apply(color);

  float readTint[4] = {};
  float readUV[16] = {};
  ID3D11ShaderResourceView* readView = nullptr;
  color->mFX->GetVariableByName("tintColor")->GetRawValue(readTint, 0, 16);
  color->mFX->GetVariableByName("uvTransform")->AsMatrix()->GetMatrix(readUV);
  color->mFX->GetVariableByName("diffuseTexture")->AsShaderResource()->GetResource(&readView);
  EXPECT_EQ(readTint[0], 0.1f);
  EXPECT_EQ(readTint[3], 0.4f);
  // This is a row-major matrix with the 0.25 x scale at index 0 and the 0.5 x offset at index 12,
  // the start of the translation row.
  const float expectedUV[16] = {0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(readUV[i], expectedUV[i]);
  EXPECT_EQ(readView, monster->mTextureSRV);
  // The view obtained through GetResource is released so the test keeps no extra reference to it.
  ReleaseCOM(readView);

  Shader* next = material.GetShader();
  ASSERT_NE(next, nullptr);
  // The shader node applied first with its changed name, so the material's shader is now debug.fx,
  // not the one the variables were read from.
  EXPECT_NE(next, color);
  EXPECT_EQ(next->mName, "debug.fx");
}
