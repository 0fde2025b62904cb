/*
 * Loads one effect file and gives named access to its variables and passes. LoadEffect reads the
 * file through the game-file check, compiles it in memory and builds the effect on the renderer's
 * device. Any failure leaves mFX null and is logged once, after which every lookup returns null
 * and every write returns false. Variable lookups are cached by FindVariable, and the typed
 * finders and Set/Write helpers build on it. The transform and light variable sets are resolved
 * once per loaded effect, and each effect made gets a fresh generation number.
 */
#include "render/Shader.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/GameFile.h"
#include "core/Log.h"
#include "platform/d3d11/D3DX11.h"
#include "platform/d3d11/D3DX11Effect.h"
#include "platform/d3d11/DxErr.h"
#include "platform/win32/Win32.h"
#include "render/MatAttribNode.h"
#include "render/Renderer.h"
#include "services/AssetManager.h"

namespace
{
std::string Narrow(const std::wstring& path) { return path.empty() ? std::string() : d3d11::NarrowPath(path.c_str()); }

// The compiler's messages as text, without the closing zero byte.
std::string BlobText(ID3D10Blob* blob)
{
  // The blob's size counts any trailing zero bytes: a blob "err\n\0" of size 5 gives "err\n".
  const char* text = static_cast<const char*>(blob->GetBufferPointer());
  std::string result(text, blob->GetBufferSize());
  while (!result.empty() && result.back() == '\0')
    result.pop_back();
  return result;
}

}  // namespace

Shader::Shader(const std::wstring& filePath, const std::string& name) : Asset(name, TypeShader), mFilePath(filePath)
{
  LoadEffect(filePath);
  // Cleared first so the list holds exactly the default entries, since SetDefaultAttributes only
  // appends.
  mShaderAttributes.clear();
  SetDefaultAttributes();
}

Shader::~Shader()
{
  ReleaseCOM(mFX);
  // mTechnique came from mFX, so it is only cleared here and not released.
  mTechnique = nullptr;
}

void Shader::LoadEffect(const std::wstring& filePath)
{
  // Every cache points into the previous effect, which is released below, so all of them are reset
  // first. Resetting mLightBlockGeneration makes the renderer send its light block to the new
  // effect again.
  mLookups.clear();
  mTransformVariables = {};
  mTransformVariablesFound = false;
  mLightVariables = {};
  mLightVariablesFound = false;
  mLightBlockGeneration = 0;
  mEffectGeneration = 0;
  mPasses.clear();
  ReleaseCOM(mFX);
  mTechnique = nullptr;
  // Recorded before any failure can return, so a load that ran without a device stays visible to
  // the asset manager for a retry.
  mLoadDevice = Renderer::getInstance()->GetD3D11Device();
  // The effect is read once, through the game-file check, and compiled from
  // what was read: a pipe or a device is refused, never waited on.
  const std::string path = Narrow(filePath);
  std::string text, problem;
  std::error_code error;
  bool read = false;
  if (path.empty())
    problem = AssetManager::NotFoundText();
  else
    read = GameFile::Read(path, text, problem);
  // A file that is there but refused says so once below; a missing one is a
  // failed compile, traced as such.
  const bool missing = !read && (path.empty() || !std::filesystem::exists(path, error));
  // Starts as a failure, so an unread file counts as failed for the trace and leaves
  // compiledShader null.
  HRESULT hr = D3D11_ERROR_FILE_NOT_FOUND;
  ID3D10Blob* compiledShader = nullptr;
  if (read)
  {
    ID3D10Blob* compilationMsgs = nullptr;
    hr = D3DX11CompileFromMemory(text.data(), text.size(), path.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0,
                                 nullptr, &compiledShader, &compilationMsgs, nullptr);
    if (compilationMsgs)
    {
      // Warnings included: an effect that compiles with warnings is still used.
      const std::string messages = BlobText(compilationMsgs);
      // Logged at level 3 when the compile failed and at level 2 otherwise, and also shown in a
      // message box.
      Log(FAILED(hr) ? 3 : 2, messages);
      MessageBoxA(nullptr, messages.c_str(), nullptr, MB_OK);
      ReleaseCOM(compilationMsgs);
    }
    if (FAILED(hr))
      problem = "it does not compile";
  }
  // A refused file (read false, missing false) skips the trace.
  if (FAILED(hr) && (read || missing))
    DXTrace("Shader", __LINE__, hr, "D3DX11CompileFromFile", TRUE);

  if (compiledShader)
  {
    const HRESULT created = D3DX11CreateEffectFromMemory(compiledShader->GetBufferPointer(),
                                                         compiledShader->GetBufferSize(), 0, mLoadDevice, &mFX);
    // On failure mFX is released in case creation left it set, and the !mFX branch below reports
    // it.
    if (FAILED(created))
    {
      DXTrace("Shader", __LINE__, created,
              "D3DX11CreateEffectFromMemory(compiledShader->GetBufferPointer(), compiledShader->GetBufferSize(), "
              "0, Renderer::getInstance()->GetD3D11Device(), &mFX)",
              TRUE);
      ReleaseCOM(mFX);
    }
    ReleaseCOM(compiledShader);
  }

  if (!mFX)
  {
    // Said once here; every later write and draw through this shader is skipped quietly.
    const std::string file = !path.empty() ? path : !mName.empty() ? mName : std::string("(no file found)");
    Log(3, "Shader: the effect \"" + file + "\" could not be made" + (problem.empty() ? "" : " (" + problem + ")") +
               "; nothing is drawn with it");
    return;
  }
  mTechnique = mFX->GetTechniqueByIndex(0);
  // The counter is shared by all shaders, so each effect made gets a number that differs from
  // every other made so far and is never 0.
  static unsigned sEffectsMade = 0;
  mEffectGeneration = ++sEffectsMade;
  // An effect does not change once made: its passes are looked up once.
  const unsigned passes = GetPassCount();
  for (unsigned p = 0; p < passes; ++p)
  {
    ID3DX11EffectPass* pass = mTechnique->GetPassByIndex(p);
    // Invalid passes are left out, so mPasses can hold fewer entries than GetPassCount reports.
    if (pass && pass->IsValid())
      mPasses.push_back(pass);
  }
}

std::vector<ShaderAttribute> Shader::DefaultAttributes()
{
  return {{NodeShader, "ShaderNode"},
          {NodeTexture, "diffuseTexture"},
          {NodeColor, "tintColor"},
          {NodeUVTransform, "uvTransform"}};
}

void Shader::SetDefaultAttributes()
{
  for (const ShaderAttribute& attribute : DefaultAttributes())
    mShaderAttributes.push_back(attribute);
}

ID3DX11EffectVariable* Shader::FindVariable(const char* name)
{
  if (!mFX || !name)
    return nullptr;
  // Names are mostly literals and node members: the address finds the
  // entry, the text confirms it.
  for (Lookup& lookup : mLookups)
    if (lookup.key == name && std::strcmp(lookup.name.c_str(), name) == 0)
      return lookup.variable;
  // Node names come from every material's own copy: the length sorts out
  // most entries before any text is compared.
  const size_t length = std::strlen(name);
  // The same text from another address, such as a material's own string, is found here by length
  // and bytes. Storing that address in key lets the next call hit the first loop.
  for (Lookup& lookup : mLookups)
    if (lookup.name.size() == length && std::memcmp(lookup.name.data(), name, length) == 0)
    {
      lookup.key = name;
      return lookup.variable;
    }
  ID3DX11EffectVariable* variable = mFX->GetVariableByName(name);
  // A variable the effect reports as invalid is treated as absent.
  if (variable && !variable->IsValid())
    variable = nullptr;
  // Misses are cached too, as null, so an undeclared name is looked up in the effect only once.
  mLookups.push_back({name, name, variable});
  return variable;
}

ID3DX11EffectMatrixVariable* Shader::FindMatrix(const char* name)
{
  ID3DX11EffectVariable* variable = FindVariable(name);
  // A variable of another kind does not convert to a valid matrix, so both null and invalid give
  // null.
  ID3DX11EffectMatrixVariable* matrix = variable ? variable->AsMatrix() : nullptr;
  return matrix && matrix->IsValid() ? matrix : nullptr;
}

ID3DX11EffectShaderResourceVariable* Shader::FindResource(const char* name)
{
  ID3DX11EffectVariable* variable = FindVariable(name);
  ID3DX11EffectShaderResourceVariable* resource = variable ? variable->AsShaderResource() : nullptr;
  return resource && resource->IsValid() ? resource : nullptr;
}

const Shader::TransformVariables& Shader::GetTransformVariables()
{
  // The flag is set even when names are missing, so misses are not searched again. Without an
  // effect nothing is stored, so a call made after a successful load still resolves them.
  if (!mTransformVariablesFound && mFX)
  {
    mTransformVariables.world = FindMatrix("gWorld");
    mTransformVariables.worldViewProj = FindMatrix("gWorldViewProj");
    mTransformVariables.worldInvTranspose = FindMatrix("gWorldInvTranspose");
    mTransformVariables.eyePosition = FindVariable("gEyePosW");
    mTransformVariablesFound = true;
  }
  return mTransformVariables;
}

const Shader::LightVariables& Shader::GetLightVariables()
{
  if (!mLightVariablesFound && mFX)
  {
    mLightVariables.globalAmbient = FindVariable("gGlobalAmbient");
    mLightVariables.lightComponents = FindVariable("gLightComponents");
    mLightVariables.numLights = FindVariable("gNumLights");
    mLightVariablesFound = true;
  }
  return mLightVariables;
}

bool Shader::WriteMatrix(ID3DX11EffectMatrixVariable* variable, const float* matrix4x4)
{
  return variable && matrix4x4 && SUCCEEDED(variable->SetMatrix(matrix4x4));
}

bool Shader::WriteRawValue(ID3DX11EffectVariable* variable, const void* data, unsigned byteCount)
{
  return variable && data && SUCCEEDED(variable->SetRawValue(data, 0, byteCount));
}

bool Shader::WriteResource(ID3DX11EffectShaderResourceVariable* variable, ID3D11ShaderResourceView* view)
{
  // Only the variable is checked; a null view is passed on and written as well.
  return variable && SUCCEEDED(variable->SetResource(view));
}

bool Shader::SetMatrix(const char* name, const float* matrix4x4) { return WriteMatrix(FindMatrix(name), matrix4x4); }

bool Shader::SetRawValue(const char* name, const void* data, unsigned byteCount)
{
  return WriteRawValue(FindVariable(name), data, byteCount);
}

bool Shader::SetResource(const char* name, ID3D11ShaderResourceView* view)
{
  return WriteResource(FindResource(name), view);
}

unsigned Shader::GetPassCount() const
{
  // No effect, no technique or an invalid technique all give 0 passes.
  if (!mFX || !mTechnique || !mTechnique->IsValid())
    return 0;
  D3DX11_TECHNIQUE_DESC desc{};
  if (FAILED(mTechnique->GetDesc(&desc)))
    return 0;
  return desc.Passes;
}

bool Shader::ApplyPass(ID3DX11EffectPass* pass, ID3D11DeviceContext* context)
{
  // The pass is not checked here; DrawPasses only hands it entries that LoadEffect already
  // checked.
  return SUCCEEDED(pass->Apply(0, context));
}
