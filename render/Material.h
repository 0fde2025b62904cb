#pragma once

#include <cstddef>
#include <string>

#include "core/IRegisterable.h"
#include "platform/dxmath/DirectXMath.h"
#include "render/MaterialImpl.h"
#include "services/Asset.h"

class Texture2D;

// How a renderer's mesh is shaded: attribute nodes built from its shader's
// attribute list. Everything outside the renderer talks to it by messages.
class Material : public Asset, public IRegisterable
{
public:
  Material();
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  Material* Clone() override;
  ~Material() override;
  virtual Texture2D* GetTexture();
  virtual void SetTextureById(unsigned id);
  virtual void SetTexture(const std::string& fileName);
  virtual void CopyFrom(const Material& other);

  // Rebuilds the node list from the shader's attribute list, keeping matching nodes' values.
  void RebuildAttributes();
  // Sends the message and data to every node in order.
  void ForwardMessage(const std::string& message, void* data);
  Shader* GetShader() { return mMaterialData.GetShader(); }

  // Script methods; the texture index is not used.
  void SetTextureOffset(DirectX::XMFLOAT2& uvOffset, int textureIndex);
  void SetTextureScale(DirectX::XMFLOAT2& uvScale, int textureIndex);
  unsigned GetTextureWidth(unsigned textureIndex);
  unsigned GetTextureHeight(unsigned textureIndex);
  float GetColorAlpha();
  void SetColorAlpha(float alpha);

  MaterialImpl mMaterialData;

  // A material inside a component is a part of it (ScriptHandles): a script
  // handle to the material holds the component, and a call through it is
  // refused once the component has ended. Set by the holder; a copy holds
  // no whole of its own.
  static constexpr bool kScriptPart = true;
  static std::size_t ScriptWholeAt();
  void SetScriptWhole(IRegisterable* whole) { mScriptWhole = whole; }

private:
  IRegisterable* mScriptWhole = nullptr;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline std::size_t Material::ScriptWholeAt() { return offsetof(Material, mScriptWhole); }
#pragma GCC diagnostic pop
