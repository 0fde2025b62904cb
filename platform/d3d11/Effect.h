#pragma once
// The effect behind ID3DX11Effect (layer-internal): variables with values,
// techniques and passes with linked GL programs.

#include "platform/d3d11/D3DX11Effect.h"
#include "platform/d3d11/EffectFile.h"
#include "platform/d3d11/GLDevice.h"

#include <map>
#include <memory>
#include <string_view>

namespace d3d11
{

class Effect;

struct EffectBlock
{
  std::string name;
  std::vector<std::uint8_t> data;
  GLuint buffer = 0;
  bool dirty = true;
};

struct EffectVariableData
{
  std::string name;
  D3DX11_EFFECT_VARIABLE_KIND kind = D3DX11_EFFECT_VARIABLE_INVALID;
  GLenum glType = 0;
  UINT elements = 0;  // 0 when not an array
  UINT size = 0;      // bytes of the value
  int block = -1;     // effect block holding it, or -1 for a plain uniform
  UINT blockOffset = 0;
  bool rowMajor = true;  // matrices in a block declared column-major are turned over
  UINT matrixStride = 16;
  std::vector<std::uint8_t> value;  // plain uniforms only
  UINT generation = 0;
  int slot = -1;  // texture slot of a sampler2D
  // A per-draw value changes with nearly every draw: it is written without
  // first comparing it with the value held.
  bool perDraw = false;
  bool specialized = false;  // one of the effect's @specialize values
  ID3D11ShaderResourceView* resource = nullptr;
};

class EffectVariable final : public ID3DX11EffectScalarVariable,
                             public ID3DX11EffectVectorVariable,
                             public ID3DX11EffectMatrixVariable,
                             public ID3DX11EffectShaderResourceVariable
{
public:
  EffectVariable(Effect* effect, int index) : mEffect(effect), mIndex(index) {}
  ID3DX11EffectVariable* AsVariable() { return static_cast<ID3DX11EffectScalarVariable*>(this); }

  BOOL IsValid() override;
  HRESULT GetDesc(D3DX11_EFFECT_VARIABLE_DESC* desc) override;
  ID3DX11EffectScalarVariable* AsScalar() override;
  ID3DX11EffectVectorVariable* AsVector() override;
  ID3DX11EffectMatrixVariable* AsMatrix() override;
  ID3DX11EffectShaderResourceVariable* AsShaderResource() override;
  HRESULT SetRawValue(const void* data, UINT byteOffset, UINT byteCount) override;
  HRESULT GetRawValue(void* data, UINT byteOffset, UINT byteCount) override;
  HRESULT SetFloat(float value) override;
  HRESULT GetFloat(float* value) override;
  HRESULT SetInt(int value) override;
  HRESULT GetInt(int* value) override;
  HRESULT SetBool(BOOL value) override;
  HRESULT SetFloatVector(const float* values) override;
  HRESULT GetFloatVector(float* values) override;
  HRESULT SetIntVector(const int* values) override;
  HRESULT SetMatrix(const float* values) override;
  HRESULT GetMatrix(float* values) override;
  HRESULT SetMatrixTranspose(const float* values) override;
  HRESULT SetResource(ID3D11ShaderResourceView* view) override;
  HRESULT GetResource(ID3D11ShaderResourceView** view) override;

  // The invalid variable every failed lookup returns.
  static EffectVariable* Invalid();

private:
  EffectVariableData* Data();
  // Writes a plain uniform's value; counts the change where it is one.
  void StoreValue(EffectVariableData& d, const void* data, UINT byteOffset, UINT byteCount);
  HRESULT WriteComponents(const void* values, bool fromFloat, UINT count);
  HRESULT ReadComponents(void* values, bool toFloat, UINT count);

  Effect* mEffect;
  int mIndex;
};

struct PassUniform
{
  int variable;
  GLint location;
  UINT uploaded;  // generation last handed to the program
};

// One linked program of a pass and the uniforms it reads.
struct PassForm
{
  std::shared_ptr<GLProgram> program;
  std::vector<PassUniform> uniforms;
};

// The forms of a pass for one set of values of the effect's @specialize
// uniforms (all of them constants there), made when first drawn with.
struct PassVariant
{
  std::string key;  // the values' bytes; empty for the generic forms
  PassForm plain;   // empty in the generic variant: the pass's own program
  PassForm merged;  // the merged form: the per-draw values from a texel buffer
  bool plainTried = false;
  bool mergedTried = false;
};

class EffectPass final : public ID3DX11EffectPass
{
public:
  EffectPass(Effect* effect, fx::PassInfo settings) : mEffect(effect), mInfo(std::move(settings)) {}
  BOOL IsValid() override { return mEffect != nullptr; }
  HRESULT GetDesc(D3DX11_PASS_DESC* desc) override;
  HRESULT Apply(UINT flags, ID3D11DeviceContext* context) override;
  static EffectPass* Invalid();

  Effect* mEffect;
  fx::PassInfo mInfo;
  PassForm mPlain;             // the pass as written: reflected, gives the signature
  std::vector<int> mBlocks;    // effect blocks the program reads
  std::vector<int> mSamplers;  // sampler variables the program reads
  std::string mSignature;
  // Draws through a merged form that differ only in per-draw values are
  // drawn together (GLContext::FlushBatch); specialised forms compile away
  // work the @specialize values make useless.
  std::vector<fx::PerDrawValue> mPerDrawValues;
  PassVariant mGeneric;
  std::vector<std::unique_ptr<PassVariant>> mVariants;
  const PassForm* mBatchForm = nullptr;  // the form of the batch this pass opened last
  UINT mBatchSharedChanges = 0;          // the effect's mSharedChanges when it opened it
  // The variant last chosen and the effect's mSpecializationChanges then.
  PassVariant* mVariantChosen = nullptr;
  UINT mVariantChanges = 0;

private:
  PassVariant& CurrentVariant();
  PassVariant& FindVariant();
  const PassForm* ChooseForm(bool wantMerged, bool* merged);
  bool ExtendsOpenBatch(GLContext* gl, const PassForm* form) const;
  void UploadUniforms(const PassForm& form);
};

class EffectTechnique final : public ID3DX11EffectTechnique
{
public:
  EffectTechnique(Effect* effect, std::string name) : mEffect(effect), mName(std::move(name)) {}
  BOOL IsValid() override { return mEffect != nullptr; }
  HRESULT GetDesc(D3DX11_TECHNIQUE_DESC* desc) override;
  ID3DX11EffectPass* GetPassByIndex(UINT index) override;
  ID3DX11EffectPass* GetPassByName(LPCSTR name) override;
  static EffectTechnique* Invalid();

  Effect* mEffect;
  std::string mName;
  std::vector<std::unique_ptr<EffectPass>> mPasses;
};

class Effect final : public RefCounted<ID3DX11Effect>
{
public:
  explicit Effect(GLDevice* device);
  ~Effect() override;
  // Links every pass; false with the GL messages in `messages` when one fails.
  bool Build(const fx::EffectSource& source, std::vector<fx::Message>& messages);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  BOOL IsValid() override { return TRUE; }
  HRESULT GetDesc(D3DX11_EFFECT_DESC* desc) override;
  HRESULT GetDevice(ID3D11Device** device) override;
  ID3DX11EffectVariable* GetVariableByName(LPCSTR name) override;
  ID3DX11EffectVariable* GetVariableByIndex(UINT index) override;
  ID3DX11EffectTechnique* GetTechniqueByIndex(UINT index) override;
  ID3DX11EffectTechnique* GetTechniqueByName(LPCSTR name) override;

  GLDevice* mDevice;
  std::vector<EffectVariableData> mVariables;
  std::vector<std::unique_ptr<EffectVariable>> mVariableObjects;
  std::vector<EffectBlock> mBlocks;
  std::vector<std::unique_ptr<EffectTechnique>> mTechniques;
  std::vector<GLuint> mSamplerObjects;  // by texture slot
  // The texels a draw's record of per-draw values takes.
  UINT mPerDrawStride = 0;
  // Each per-draw value as a copy into a record: where its bytes are held
  // (values keep their storage once the effect is built), where they go.
  struct PerDrawCopy
  {
    const std::uint8_t* value;
    UINT firstFloat;
    UINT bytes;
  };
  std::vector<PerDrawCopy> mPerDrawCopies;
  // Counts of changes, so that a draw can tell in one comparison that nothing
  // it depends on moved: every change of a value that is not a per-draw one
  // (plain uniforms, block members, shader resources), and every change of an
  // @specialize value.
  UINT mSharedChanges = 0;
  UINT mSpecializationChanges = 0;
  // The @specialize variables and their declarations; the source forms are made from.
  std::vector<int> mSpecialized;
  std::vector<fx::DeclaredUniform> mSpecializedTypes;
  fx::EffectSource mSource;

  // The bytes of the @specialize values as they are now.
  std::string SpecializationKey() const;
  bool SpecializationIs(const std::string& key) const;
  // Links one form of a pass for a variant; false when it cannot be made.
  bool BuildForm(EffectPass& pass, const std::string& key, bool merged, PassForm& form);

  // Copies the per-draw values as they are now into one record.
  void PackPerDraw(float* record) const;

private:
  bool BuildPass(const fx::EffectSource& source, EffectPass& pass, std::map<std::string, GLuint>& shaders,
                 std::vector<fx::Message>& messages);
  void Reflect(EffectPass& pass, std::vector<fx::Message>& messages);

  // Views, so a look-up by a C string builds no std::string.
  int FindVariable(std::string_view name) const;
  int FindBlock(std::string_view name) const;
};

// Compiles one stage; the GL log's lines become messages with file lines.
bool CompileStage(const fx::EffectSource& source, const fx::Stage& stage, GLuint* shader,
                  std::vector<fx::Message>& messages);
// Links a program from two compiled stages.
bool LinkProgram(GLuint vertex, GLuint fragment, GLuint* program, const std::string& passName,
                 std::vector<fx::Message>& messages);

}  // namespace d3d11
