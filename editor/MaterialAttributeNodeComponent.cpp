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
constexpr int kRow = 25;

template <class Editor, class Member>
std::unique_ptr<DataNodeComponent> EditorFor(const char* typeName, const std::string& name, Member& member,
                                             ::Component* owner)
{
  return std::make_unique<Editor>(typeName, name, &member, static_cast<int>(sizeof(Member)), owner);
}

juce::Rectangle<int> Row(int index) { return {10, index * kRow, 232, kRow}; }
}  // namespace

MaterialAttributeNodeComponent::MaterialAttributeNodeComponent(MatAttribNode* node, ::Component* owner) : mNode(node)
{
  switch (node->mNodeType)
  {
    case NodeColor:
      Keep(EditorFor<DataNodeComponent_Color>("Color", node->mAttribName, static_cast<ColorNode*>(node)->color, owner),
           Row(0), nullptr);
      break;
    case NodeTexture:
      if (!Keep(EditorFor<DataNodeComponent_Asset>("AssetHandleTexture2D", node->mAttribName,
                                                   static_cast<TextureNode*>(node)->mTexture, owner),
                Row(0), "Failed to init Data Node for the Texture Asset"))
        return;
      break;
    case NodeUVTransform:
    {
      auto* uv = static_cast<UVTransformNode*>(node);
      Keep(EditorFor<DataNodeComponent_Generic>("XMFLOAT2", "Tex Offset", uv->mTextureOffset, owner), Row(0), nullptr);
      Keep(EditorFor<DataNodeComponent_Generic>("XMFLOAT2", "Tex Scale", uv->mTextureScale, owner), Row(1), nullptr);
      break;
    }
    case NodeShader:
      if (!Keep(EditorFor<DataNodeComponent_Generic>("QuarnString", node->mAttribName,
                                                     static_cast<ShaderNode*>(node)->mShaderName, owner),
                Row(0), "Failed to init Data Node for the Shader Asset"))
        return;
      break;
    default:
      Log(3, "Material Attribute not implemented, skipping...");
      setSize(getWidth(), 0);
      return;
  }
  int height = 0;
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
