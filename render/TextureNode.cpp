/*
 * Holds a counted texture handle from the asset manager and binds that texture to the effect
 * variable named by mAttribName on each Apply. HandleMessage answers size, get and set requests
 * through an untyped pointer whose type the message name fixes.
 */
#include "render/TextureNode.h"

#include "render/Shader.h"
#include "services/AssetManager.h"

TextureNode::TextureNode() : mTexture(AssetManager::GetInstance()->GetTexture("Monster.png"))
{
  mNodeType = NodeTexture;
}

// The copy takes a use of its own (the handle's copy does that).
TextureNode::TextureNode(const TextureNode& other) = default;

TextureNode::~TextureNode() = default;

void TextureNode::Apply(Shader* shader)
{
  Texture2D* texture = mTexture.Get();
  // With no shader or no texture held, nothing is written.
  if (shader && texture)
    Shader::WriteResource(mVariable.Get(*shader, mAttribName), texture->mTextureSRV);
}

void TextureNode::HandleMessage(const std::string& message, void* data)
{
  // A null data pointer ends every message, SetTexture included.
  if (!data)
    return;
  Texture2D* texture = mTexture.Get();
  if (message == "GetTextureWidth")
  {
    // With no texture held, width and height are left unwritten, so the caller keeps its own
    // initial value.
    if (texture)
      *static_cast<float*>(data) = static_cast<float>(texture->mWidth);
  }
  else if (message == "GetTextureHeight")
  {
    if (texture)
      *static_cast<float*>(data) = static_cast<float>(texture->mHeight);
  }
  else if (message == "GetTexture")
    *static_cast<Texture2D**>(data) = texture;
  else if (message == "SetTexture")
    SetTexture(*static_cast<const std::string*>(data));
}

MatAttribNode* TextureNode::Clone() const { return new TextureNode(*this); }

void TextureNode::SetTexture(const std::string& fileName)
{
  AssetManager* manager = AssetManager::GetInstance();
  manager->Release(mTexture);
  mTexture = manager->GetTexture(fileName);
}
