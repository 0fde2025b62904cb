#pragma once

#include <string>
#include <vector>

#include "services/Asset.h"

class ID3D11Device;
class ID3D11DeviceContext;
class ID3D11ShaderResourceView;
class ID3DX11Effect;
class ID3DX11EffectMatrixVariable;
class ID3DX11EffectPass;
class ID3DX11EffectShaderResourceVariable;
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
  // `name`, the name the effect was asked for, names it in messages when no
  // file was found.
  explicit Shader(const std::wstring& filePath, const std::string& name = std::string());
  ~Shader() override;

  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  void LoadEffect(const std::wstring& filePath);
  void SetDefaultAttributes();
  // The list every shader carries, whatever its file declares.
  static std::vector<ShaderAttribute> DefaultAttributes();

  bool HasEffect() const { return mFX != nullptr; }
  // Names the effect loaded now: a new number for every effect made, 0 while
  // there is none. Whoever keeps variables of an effect checks it first.
  unsigned EffectGeneration() const { return mEffectGeneration; }

  // Variable writes by name; a name the effect does not declare is ignored.
  // Each returns false when nothing was written.
  bool SetMatrix(const char* name, const float* matrix4x4);
  bool SetRawValue(const char* name, const void* data, unsigned byteCount);
  bool SetResource(const char* name, ID3D11ShaderResourceView* view);

  // Technique 0: its pass count, and each pass applied in order with draw()
  // after it; the number of passes drawn. The passes are those the
  // technique's description listed when the effect was made.
  unsigned GetPassCount() const;
  template <class Draw>
  unsigned DrawPasses(ID3D11DeviceContext* context, const Draw& draw)
  {
    unsigned drawn = 0;
    for (ID3DX11EffectPass* pass : mPasses)
      if (ApplyPass(pass, context))
      {
        draw();
        ++drawn;
      }
    return drawn;
  }

  // The effect variable of that name, or null; remembered, because every
  // draw writes the same dozen names.
  ID3DX11EffectVariable* FindVariable(const char* name);
  // The same as a matrix or a shader resource (null when it is none).
  ID3DX11EffectMatrixVariable* FindMatrix(const char* name);
  ID3DX11EffectShaderResourceVariable* FindResource(const char* name);

  // The variables every mesh draw writes, found once per loaded effect (null
  // where the effect has no such variable).
  struct TransformVariables
  {
    ID3DX11EffectMatrixVariable* world = nullptr;
    ID3DX11EffectMatrixVariable* worldViewProj = nullptr;
    ID3DX11EffectMatrixVariable* worldInvTranspose = nullptr;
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

  // SetMatrix, SetRawValue and SetResource on a variable already found (null writes nothing).
  static bool WriteMatrix(ID3DX11EffectMatrixVariable* variable, const float* matrix4x4);
  static bool WriteRawValue(ID3DX11EffectVariable* variable, const void* data, unsigned byteCount);
  static bool WriteResource(ID3DX11EffectShaderResourceVariable* variable, ID3D11ShaderResourceView* view);

  std::vector<ShaderAttribute> mShaderAttributes;
  std::wstring mFilePath;
  ID3DX11Effect* mFX = nullptr;
  ID3DX11EffectTechnique* mTechnique = nullptr;
  // The renderer's light values last written here (Renderer::SetLightVariables):
  // the filling of its light block and the ambient colour.
  unsigned mLightBlockGeneration = 0;
  float mLightAmbient[4] = {0, 0, 0, 0};
  // The device the last LoadEffect ran with (null before there was one): the
  // asset manager tries a failed load again once a device has come.
  ID3D11Device* mLoadDevice = nullptr;

private:
  static bool ApplyPass(ID3DX11EffectPass* pass, ID3D11DeviceContext* context);

  unsigned mEffectGeneration = 0;
  // Technique 0's passes, in order.
  std::vector<ID3DX11EffectPass*> mPasses;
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
