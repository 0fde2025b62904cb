#pragma once

#include "render/MatAttribNode.h"
#include "render/NodeVariable.h"
#include "services/AssetHandle.h"
#include "services/Texture2D.h"

// Feeds a texture to its effect variable; holds "Monster.png" from construction.
// Messages: "GetTextureWidth"/"GetTextureHeight" (float* out), "GetTexture"
// (Texture2D** out), "SetTexture" (std::string* file name).
class TextureNode : public MatAttribNode
{
public:
  TextureNode();
  TextureNode(const TextureNode& other);
  TextureNode& operator=(const TextureNode&) = delete;
  ~TextureNode() override;

  void Apply(Shader* shader) override;
  void HandleMessage(const std::string& message, void* data) override;
  MatAttribNode* Clone() const override;

  // Gives the old texture back and takes the one of that name.
  void SetTexture(const std::string& fileName);

  AssetHandle<Texture2D> mTexture;

private:
  NodeVariable<ID3DX11EffectShaderResourceVariable> mVariable;
};
