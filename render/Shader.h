#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/Asset.h"

class ID3D11Device;
class ID3D11DeviceContext;
class ID3D11ShaderResourceView;
class ID3DX11Effect;
class ID3DX11EffectTechnique;
class ID3DX11EffectVariable;

// Which attribute node a material needs and the effect variable that node feeds.
struct ShaderAttribute
{
  int type;  // a MaterialNodeType
  std::string name;
};

// One compiled effect file. A file that is missing or does not compile leaves
// the shader without an effect: every write and draw through it is skipped.
class Shader : public Asset
{
public:
  explicit Shader(const std::wstring& filePath);
  ~Shader() override;

  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  void LoadEffect(const std::wstring& filePath);
  void SetDefaultAttributes();
  // The list every shader carries, whatever its file declares.
  static std::vector<ShaderAttribute> DefaultAttributes();

  bool HasEffect() const { return mFX != nullptr; }

  // Variable writes by name; a name the effect does not declare is ignored.
  // Each returns false when nothing was written.
  bool SetMatrix(const char* name, const float* matrix4x4);
  bool SetRawValue(const char* name, const void* data, unsigned byteCount);
  bool SetResource(const char* name, ID3D11ShaderResourceView* view);

  // Technique 0: its pass count, and each pass applied in order with draw() after it.
  unsigned GetPassCount() const;
  void DrawPasses(ID3D11DeviceContext* context, const std::function<void()>& draw);

  // The effect variable of that name, or null; remembered, because every
  // draw writes the same dozen names.
  ID3DX11EffectVariable* FindVariable(const char* name);

  // The variables every mesh draw writes, found once per loaded effect (null
  // where the effect has no such variable).
  struct TransformVariables
  {
    ID3DX11EffectVariable* world = nullptr;
    ID3DX11EffectVariable* worldViewProj = nullptr;
    ID3DX11EffectVariable* worldInvTranspose = nullptr;
    ID3DX11EffectVariable* eyePosition = nullptr;
  };
  const TransformVariables& GetTransformVariables();
  // The same for the light values every draw writes.
  struct LightVariables
  {
    ID3DX11EffectVariable* globalAmbient = nullptr;
    ID3DX11EffectVariable* lightComponents = nullptr;
    ID3DX11EffectVariable* numLights = nullptr;
  };
  const LightVariables& GetLightVariables();

  // SetMatrix and SetRawValue on a variable already found (null writes nothing).
  static bool WriteMatrix(ID3DX11EffectVariable* variable, const float* matrix4x4);
  static bool WriteRawValue(ID3DX11EffectVariable* variable, const void* data, unsigned byteCount);

  std::vector<ShaderAttribute> mShaderAttributes;
  std::wstring mFilePath;
  ID3DX11Effect* mFX = nullptr;
  ID3DX11EffectTechnique* mTechnique = nullptr;
  // The renderer's light block last written here (Renderer::SetLightVariables).
  unsigned mLightBlockGeneration = 0;
  // The device the last LoadEffect ran with (null before there was one): the
  // asset manager tries a failed load again once a device has come.
  ID3D11Device* mLoadDevice = nullptr;

private:
  struct Lookup
  {
    const char* key;  // the address last asked with; the name decides
    std::string name;
    ID3DX11EffectVariable* variable;
  };
  std::vector<Lookup> mLookups;
  TransformVariables mTransformVariables;
  bool mTransformVariablesFound = false;
  LightVariables mLightVariables;
  bool mLightVariablesFound = false;
};
