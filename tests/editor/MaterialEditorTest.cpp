// The material editors below a renderer's node: one attribute panel per node
// of the material, each with editors bound to the node's members, and an edit
// that reaches the next drawn frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EditorPixelSupport.h"
#include "TestScratch.h"
#include "editor/DataNodeComponent_Asset.h"
#include "editor/DataNodeComponent_Color.h"
#include "editor/DataNodeComponent_Generic.h"
#include "editor/DataNode_CMeshRenderer.h"
#include "editor/DataNode_CParticleRenderer.h"
#include "editor/EditorStyle.h"
#include "editor/MaterialComponent.h"
#include "objects/CTransform.h"
#include "render/CCamera.h"
#include "render/CMeshRenderer.h"
#include "render/CParticleRenderer.h"
#include "render/ColorNode.h"
#include "render/ScopedAssetRegistry.h"
#include "render/ShaderNode.h"
#include "render/TextureNode.h"
#include "render/UVTransformNode.h"
#include "services/AssetManager.h"
#include "services/Texture2D.h"

namespace fs = std::filesystem;

namespace
{
// A material holding exactly these nodes.
void SetNodes(Material& material, std::initializer_list<MatAttribNode*> nodes)
{
  // The material is cleared first, so that afterwards its attributes are exactly the listed nodes,
  // in the order given.
  material.mMaterialData.Clear();
  for (MatAttribNode* node : nodes)
    material.mMaterialData.mAttributes.push_back(node);
}

// `attribute` picks a node's panel and `index` picks an editor inside that panel; dynamic_cast
// yields null when the editor is of another type, and the ASSERT_NE checks in the tests rely on
// that.
template <class Editor = DataNodeComponent>
Editor* EditorOf(MaterialComponent& panel, int attribute, int index)
{
  return dynamic_cast<Editor*>(panel.mAttributeNodes[attribute]->mEditors[index]);
}

class MaterialEditorTest : public EditorTest
{};

TEST_F(MaterialEditorTest, AttributePanelsStackFromTwelveWithTheirEditors)
{
  ScopedAssetRegistry assets;
  CMeshRenderer renderer;
  auto* color = new ColorNode();
  auto* texture = new TextureNode();
  auto* uv = new UVTransformNode();
  color->SetName("tintColor");
  texture->SetName("diffuseTexture");
  SetNodes(renderer.mMaterial, {color, texture, uv});

  // The extension builds its MaterialComponent for the renderer's material; the test only reads
  // the component through mMaterialComponent.
  DataNode_CMeshRenderer extension(&renderer);
  MaterialComponent& panel = *extension.mMaterialComponent;
  EXPECT_EQ(extension.getWidth(), 200);
  EXPECT_EQ(extension.getHeight(), 112);
  EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 200, 112));
  ASSERT_EQ(panel.mAttributeNodes.size(), 3);
  // Panels stack below a 12-pixel header: the color panel is 25 high, the texture panel 25, and
  // the UV panel 50 for its two editors of 25 each, so 12 + 25 + 25 + 50 = 112, the extension's
  // height.
  const int tops[] = {12, 37, 62}, heights[] = {25, 25, 50};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(panel.mAttributeNodes[i]->getBounds(), juce::Rectangle<int>(0, tops[i], 250, heights[i]));

  auto* colorEditor = EditorOf<DataNodeComponent_Color>(panel, 0, 0);
  ASSERT_NE(colorEditor, nullptr);
  // Each editor is bound to the node member's own address, carries the node's name and has the
  // renderer as its owner, so an edit writes straight into the node.
  EXPECT_EQ(colorEditor->mField.mData, &color->color);
  EXPECT_EQ(colorEditor->mField.mVariableName, "tintColor");
  EXPECT_EQ(colorEditor->mField.mOwner, &renderer);
  auto* textureEditor = EditorOf<DataNodeComponent_Asset>(panel, 1, 0);
  ASSERT_NE(textureEditor, nullptr);
  EXPECT_EQ(textureEditor->mField.mData, &texture->mTexture);
  // The field's size is that of the whole asset handle, not of the texture it points to.
  EXPECT_EQ(textureEditor->mField.mSize, static_cast<int>(sizeof(AssetHandle<Texture2D>)));
  auto* offset = EditorOf<DataNodeComponent_Generic>(panel, 2, 0);
  auto* scale = EditorOf<DataNodeComponent_Generic>(panel, 2, 1);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(offset->mField.mVariableName, "Tex Offset");
  EXPECT_EQ(scale->mField.mVariableName, "Tex Scale");
  // Within the UV panel, each editor is indented 10 pixels, 232 wide, and stacked in rows of 25:
  // offset first, then scale.
  EXPECT_EQ(offset->getBounds(), juce::Rectangle<int>(10, 0, 232, 25));
  EXPECT_EQ(scale->getBounds(), juce::Rectangle<int>(10, 25, 232, 25));

  // Text is committed only on Return: "2, 3" is parsed into the scale's x and y, while the offset
  // stays at 0.
  scale->mTextEditor->setText("2, 3");
  scale->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), scale->mTextEditor.get());
  EXPECT_EQ(uv->mTextureScale.x, 2.0f);
  EXPECT_EQ(uv->mTextureScale.y, 3.0f);
  EXPECT_EQ(uv->mTextureOffset.x, 0.0f);

  // The particle renderer's panel is built alike.
  CParticleRenderer particles;
  SetNodes(particles.mMaterial, {new UVTransformNode()});
  DataNode_CParticleRenderer particlePanel(&particles);
  EXPECT_EQ(particlePanel.mRenderer, &particles);
  // A single UV node gives 12 for the header plus 50 for its panel.
  EXPECT_EQ(particlePanel.getHeight(), 12 + 50);
}

TEST_F(MaterialEditorTest, AShaderNodeEditsItsNameAndAnUnknownNodeGetsAnEmptyPanel)
{
  CMeshRenderer renderer;
  auto* shader = new ShaderNode();
  shader->SetName("ShaderNode");
  auto* unknown = new MatAttribNode();
  // No editor is built for node type 9, so its panel is logged once and left at height 0.
  unknown->mNodeType = 9;
  SetNodes(renderer.mMaterial, {shader, unknown});
  const std::string held = shader->mCurrentShader.Str();
  MaterialComponent panel(&renderer.mMaterial, &renderer);
  EXPECT_EQ(log->Count("Material Attribute not implemented, skipping..."), 1);
  EXPECT_EQ(panel.mAttributeNodes[1]->getHeight(), 0);
  // 12 for the header, 25 for the shader panel, and 0 for the unknown node.
  EXPECT_EQ(panel.getHeight(), 12 + 25);

  auto* name = EditorOf<DataNodeComponent_Generic>(panel, 0, 0);
  ASSERT_NE(name, nullptr);
  // The shader panel's single editor shows the node's shader name, and a committed edit changes
  // only mShaderName.
  EXPECT_EQ(name->mTextEditor->getText(), juce::String(shader->mShaderName.Str()));
  name->mTextEditor->setText("Other.fx");
  name->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), name->mTextEditor.get());
  EXPECT_EQ(shader->mShaderName.Str(), "Other.fx");
  EXPECT_EQ(shader->mCurrentShader.Str(), held);  // taken when the node is next applied
}

TEST_F(MaterialEditorTest, AMaterialWithoutNodesIsTwelveHighWithItsTitleAndLine)
{
  CMeshRenderer renderer;
  SetNodes(renderer.mMaterial, {});
  DataNode_CMeshRenderer extension(&renderer);
  EXPECT_EQ(extension.getHeight(), 12);
  const juce::Image image = Snapshot(*extension.mMaterialComponent, "material-empty");
  // A highlight line runs across the panel at y = 10 and reaches the last column, x = 199.
  EXPECT_EQ(Argb(image, 100, 10), EditorStyle::kHighlight);
  EXPECT_EQ(Argb(image, 199, 10), EditorStyle::kHighlight);
  // Counts the non-transparent pixels in the title area, x 3..59 and y 1..9; more than five shows
  // that some text was drawn there.
  int title = 0;
  for (int x = 3; x < 60; ++x)
    for (int y = 1; y < 10; ++y)
      title += image.getPixelAt(x, y).getAlpha() > 0;
  EXPECT_GT(title, 5);
}

TEST_F(MaterialEditorTest, ATextureFieldTakesATextureFileAndRefusesASound)
{
  ScopedAssetRegistry assets;
  // The files only have to exist, so each one gets a single byte; the drop is judged by the file's
  // path.
  const fs::path dir = fs::path(TestScratchDir()) / "material-drop";
  fs::create_directories(dir);
  for (const char* name : {"Stone.png", "Jump.ogg"})
    std::ofstream(dir / name) << "x";
  AssetManager* manager = AssetManager::GetInstance();
  auto* monster = new Texture2D("Monster.png");
  auto* stone = new Texture2D("Stone.png");
  for (Texture2D* texture : {monster, stone})
  {
    texture->mAutoUnload = false;
    manager->AddAsset(texture);
  }
  CMeshRenderer renderer;
  auto* node = new TextureNode();
  SetNodes(renderer.mMaterial, {node});
  // A new TextureNode's handle already resolves to Monster.png, so the drop below has to change
  // it.
  ASSERT_EQ(node->mTexture.Get(), monster);
  MaterialComponent panel(&renderer.mMaterial, &renderer);
  auto* field = EditorOf<DataNodeComponent_Asset>(panel, 0, 0);
  auto drag = [&dir](const char* file) {
    return juce::DragAndDropTarget::SourceDetails(juce::String((dir / file).string()), nullptr, {0, 0});
  };
  // The sound file is refused and the .png file is accepted.
  EXPECT_FALSE(field->isInterestedInDragSource(drag("Jump.ogg")));
  EXPECT_TRUE(field->isInterestedInDragSource(drag("Stone.png")));
  // The dropped path resolves to the Texture2D registered as Stone.png, and both the node's handle
  // and the field's own handle then point to it.
  field->itemDropped(drag("Stone.png"));
  EXPECT_EQ(node->mTexture.Get(), stone);
  EXPECT_EQ(field->mHandle.mAsset, stone);
}

// With the game's renderer: the edit shows in the next frame exactly as the
// material's own script call would make it.
class MaterialEditorPixelTest : public EditorPixelTest
{};

TEST_F(MaterialEditorPixelTest, ATexScaleEditReachesTheNextDrawnFrame)
{
  if (!sHasDevice)
    GTEST_SKIP() << "no OpenGL 3.3 device here";
  // The camera sits at z = -10 and the sprite is scaled to 6 x 6, so that a change in the sprite's
  // texture scale moves many pixels of the read-back frame.
  GameObject* camera = new GameObject("camera", state, false);
  camera->transform->position = XMFLOAT3(0, 0, -10);
  auto* view = new CCamera();
  camera->AddComponent(view, true, "CCamera");
  view->DispatchClickMessages = false;
  GameObject* sprite = Make("Sprite");
  sprite->transform->scale = XMFLOAT3(6, 6, 1);
  auto* renderer = sprite->AddComponent<CMeshRenderer>();
  RunStateFrame();

  inspector->Rebuild(sprite);
  // This expects the mesh renderer to be the first component node in the inspector; the ASSERT
  // stops the test if it is not.
  auto* extension = dynamic_cast<DataNode_CMeshRenderer*>(inspector->mComponentNodes[0]->mExtension.get());
  ASSERT_NE(extension, nullptr);
  DataNodeComponent_Generic* scale = nullptr;
  // The scale editor is found by its name across all the attribute panels, so the test does not
  // depend on where the UV node sits.
  for (MaterialAttributeNodeComponent* attribute : extension->mMaterialComponent->mAttributeNodes)
    for (DataNodeComponent* editor : attribute->mEditors)
      if (editor->mField.mVariableName == "Tex Scale")
        scale = dynamic_cast<DataNodeComponent_Generic*>(editor);
  ASSERT_NE(scale, nullptr);

  const std::vector<std::uint8_t> before = DrawAndRead();
  scale->mTextEditor->setText("2, 2");
  scale->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), scale->mTextEditor.get());
  const std::vector<std::uint8_t> edited = DrawAndRead();
  size_t changed = 0;
  for (size_t i = 0; i < before.size(); ++i)
    changed += before[i] != edited[i];
  // More than 1000 read-back bytes have to differ for the edit to count as visible.
  EXPECT_GT(changed, 1000u);

  // Setting the scale through the material's own call reproduces both frames byte for byte: 1
  // gives the frame from before the edit and 2 gives the edited frame, so the editor's edit
  // matches SetTextureScale on the same material.
  XMFLOAT2 one(1, 1), two(2, 2);
  renderer->mMaterial.SetTextureScale(one, 0);
  EXPECT_EQ(DrawAndRead(), before);
  renderer->mMaterial.SetTextureScale(two, 0);
  EXPECT_EQ(DrawAndRead(), edited);
}
}  // namespace
