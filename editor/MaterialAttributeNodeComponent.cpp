/*
 * Builds the value editors for one material attribute node, chosen by both its type number and its
 * class, and binds each editor to the address and size of the node member it edits. Keep
 * initialises an editor, places it on its row and hands it to mEditors. The constructor then sizes
 * the panel to the sum of its editors' heights, so the material panel can stack it.
 */
#include "editor/MaterialAttributeNodeComponent.h"

#include "core/Log.h"
#include "editor/DataNodeComponent_Asset.h"
#include "editor/DataNodeComponent_Color.h"
#include "editor/DataNodeComponent_Generic.h"
#include "render/ColorNode.h"
#include "render/ShaderNode.h"
#include "render/TextureNode.h"
#include "render/UVTransformNode.h"

namespace
{
// Height of one editor row in pixels; Row(i) puts row i at y = i × 25, so a texture transform's
// two rows sit at 0 and 25.
constexpr int kRow = 25;

template <class Editor, class Member>
std::unique_ptr<DataNodeComponent> EditorFor(const char* typeName, const std::string& name, Member& member,
                                             ::Component* owner)
{
  // The size passed is that of the member's type, so the editor is told exactly how many bytes the
  // member spans at that address.
  return std::make_unique<Editor>(typeName, name, &member, static_cast<int>(sizeof(Member)), owner);
}

juce::Rectangle<int> Row(int index) { return {10, index * kRow, 232, kRow}; }
}  // namespace

MaterialAttributeNodeComponent::MaterialAttributeNodeComponent(MatAttribNode* node, ::Component* owner) : mNode(node)
{
  // The node's class is checked as well as its type number: a node that is
  // not what its number says is treated as a kind without editors.
  const int type = node->mNodeType;
  if (auto* color = dynamic_cast<ColorNode*>(node); type == NodeColor && color)
  {
    Keep(EditorFor<DataNodeComponent_Color>("Color", node->mAttribName, color->color, owner), Row(0), nullptr);
  }
  else if (auto* texture = dynamic_cast<TextureNode*>(node); type == NodeTexture && texture)
  {
    if (!Keep(EditorFor<DataNodeComponent_Asset>("AssetHandleTexture2D", node->mAttribName, texture->mTexture, owner),
              Row(0), "Failed to init Data Node for the Texture Asset"))
      return;
  }
  else if (auto* uv = dynamic_cast<UVTransformNode*>(node); type == NodeUVTransform && uv)
  {
    Keep(EditorFor<DataNodeComponent_Generic>("XMFLOAT2", "Tex Offset", uv->mTextureOffset, owner), Row(0), nullptr);
    Keep(EditorFor<DataNodeComponent_Generic>("XMFLOAT2", "Tex Scale", uv->mTextureScale, owner), Row(1), nullptr);
  }
  else if (auto* shader = dynamic_cast<ShaderNode*>(node); type == NodeShader && shader)
  {
    if (!Keep(EditorFor<DataNodeComponent_Generic>("QuarnString", node->mAttribName, shader->mShaderName, owner),
              Row(0), "Failed to init Data Node for the Shader Asset"))
      return;
  }
  else
  {
    Log(3, "Material Attribute not implemented, skipping...");
    // Zero height: a node without editors takes no room where the material panel stacks its
    // attribute panels.
    setSize(getWidth(), 0);
    return;
  }
  int height = 0;
  // Each kept editor has the 25-pixel row height from setBounds, so a texture transform node comes
  // to 50 and the other kinds to 25.
  for (DataNodeComponent* editor : mEditors)
    height += editor->getHeight();
  setSize(getWidth(), height);
}

bool MaterialAttributeNodeComponent::Keep(std::unique_ptr<DataNodeComponent> editor, juce::Rectangle<int> bounds,
                                          const char* failure)
{
  // A colour or a texture transform is shown even without its converter.
  if (!editor->InitDataNode() && failure != nullptr)
  {
    Log(3, failure);
    return false;
  }
  addAndMakeVisible(*editor);
  editor->setBounds(bounds);
  // The OwnedArray takes ownership from here; on the refusal path above, the unique_ptr deletes
  // the editor when Keep returns.
  mEditors.add(editor.release());
  return true;
}

MaterialAttributeNodeComponent::~MaterialAttributeNodeComponent()
{
  for (int i = mEditors.size() - 1; i >= 0; --i)
    mEditors.remove(i, true);
}

void MaterialAttributeNodeComponent::mouseDown(const juce::MouseEvent&) {}

void MaterialAttributeNodeComponent::paint(juce::Graphics&) {}

void MaterialAttributeNodeComponent::resized() {}
