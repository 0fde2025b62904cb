/*
 * A material that keeps its attribute nodes in mMaterialData and does all texture, UV and alpha
 * work by forwarding named messages to every node. Each getter seeds a default that stays when no
 * node answers. RebuildAttributes brings the node list in line with the shader's attribute list.
 */
#include "render/Material.h"

#include <vector>

#include "render/MatAttribNode.h"
#include "render/Shader.h"

Material::Material() : Asset(std::string(), TypeMaterial) { RebuildAttributes(); }

// mMaterialData starts empty here; CopyFrom fills it with clones of the other material's nodes.
Material::Material(const Material& other) : Asset(other), IRegisterable(other) { CopyFrom(other); }

Material* Material::Clone() { return new Material(*this); }

Material::~Material() { mMaterialData.Clear(); }

Texture2D* Material::GetTexture()
{
  Texture2D* texture = nullptr;
  ForwardMessage("GetTexture", &texture);
  return texture;
}

void Material::SetTextureById(unsigned) {}

void Material::SetTexture(const std::string& fileName)
{
  std::string name = fileName;
  ForwardMessage("SetTexture", &name);
}

void Material::CopyFrom(const Material& other)
{
  if (&other == this)
    return;  // clearing first would lose the nodes to be copied
  // The assignment appends clones without deleting anything, so the old nodes must go first.
  mMaterialData.Clear();
  mMaterialData = other.mMaterialData;
}

void Material::RebuildAttributes()
{
  Shader* shader = mMaterialData.GetShader();
  // GetShader may append a default shader node when the list has none.
  const std::vector<ShaderAttribute> attributes = shader ? shader->mShaderAttributes : Shader::DefaultAttributes();

  std::vector<MatAttribNode*> rebuilt;
  for (const ShaderAttribute& attribute : attributes)
  {
    MatAttribNode* node = nullptr;
    if (MatAttribNode* existing = mMaterialData.FindNode(attribute.name))
      node = existing->Clone();
    else if ((node = MatAttribNode::CreateOfType(attribute.type)))
      node->SetName(attribute.name);
    // An attribute of unknown type gets no node and drops out of the list.
    if (node)
      rebuilt.push_back(node);
  }
  mMaterialData.Clear();
  mMaterialData.mAttributes = std::move(rebuilt);
}

void Material::ForwardMessage(const std::string& message, void* data)
{
  for (MatAttribNode* node : mMaterialData.mAttributes)
    if (node)
      node->HandleMessage(message, data);
}

void Material::SetTextureOffset(XMFLOAT2& uvOffset, int) { ForwardMessage("SetTextureOffset", &uvOffset); }

void Material::SetTextureScale(XMFLOAT2& uvScale, int) { ForwardMessage("SetTextureScale", &uvScale); }

unsigned Material::GetTextureWidth(unsigned)
{
  float width = 1.0f;
  // The width travels as a float and is truncated; with no answering node the result is 1.
  ForwardMessage("GetTextureWidth", &width);
  return static_cast<unsigned>(width);
}

unsigned Material::GetTextureHeight(unsigned)
{
  float height = 1.0f;
  ForwardMessage("GetTextureHeight", &height);
  return static_cast<unsigned>(height);
}

float Material::GetColorAlpha()
{
  float alpha = 1.0f;  // opaque when no colour node answers
  ForwardMessage("GetColorAlpha", &alpha);
  return alpha;
}

void Material::SetColorAlpha(float alpha) { ForwardMessage("SetColorAlpha", &alpha); }
