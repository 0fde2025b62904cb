#pragma once
// Effects: techniques, passes and variables found by name, over the effect
// file format of this engine (GLSL 330 stages plus pass states; the format is
// described in EffectFile.h). Variables keep their values in the effect and a
// pass's Apply hands them to its GL program.
//
// Looking up a name the effect does not declare (or whose kind does not
// match, e.g. AsMatrix on a float) gives an invalid object: IsValid() is false
// and every write does nothing and returns E_FAIL. Lookups never return null.

#include "platform/d3d11/D3D11.h"

class ID3DX11EffectScalarVariable;
class ID3DX11EffectVectorVariable;
class ID3DX11EffectMatrixVariable;
class ID3DX11EffectShaderResourceVariable;

// What kind of value a variable holds.
enum D3DX11_EFFECT_VARIABLE_KIND : UINT
{
  D3DX11_EFFECT_VARIABLE_INVALID = 0,
  D3DX11_EFFECT_VARIABLE_SCALAR = 1,           // float, int, uint, bool
  D3DX11_EFFECT_VARIABLE_VECTOR = 2,           // vec2..4, ivec2..4, uvec2..4, bvec2..4
  D3DX11_EFFECT_VARIABLE_MATRIX = 3,           // mat2, mat3, mat4 (row-major values)
  D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE = 4,  // sampler2D
  D3DX11_EFFECT_VARIABLE_RAW = 5,              // a member of a uniform block (struct, array, ...)
};

struct D3DX11_EFFECT_VARIABLE_DESC
{
  LPCSTR Name;
  D3DX11_EFFECT_VARIABLE_KIND Kind;
  UINT Elements;     // array length, 0 when not an array
  UINT SizeInBytes;  // bytes SetRawValue may write (whole array)
};

class ID3DX11EffectVariable
{
public:
  virtual BOOL IsValid() = 0;
  virtual HRESULT GetDesc(D3DX11_EFFECT_VARIABLE_DESC* desc) = 0;
  virtual ID3DX11EffectScalarVariable* AsScalar() = 0;
  virtual ID3DX11EffectVectorVariable* AsVector() = 0;
  virtual ID3DX11EffectMatrixVariable* AsMatrix() = 0;
  virtual ID3DX11EffectShaderResourceVariable* AsShaderResource() = 0;
  // Copies byteCount bytes to byteOffset of the variable's value; a write
  // beyond the variable's size fails with E_INVALIDARG and changes nothing.
  // Values are laid out like a std140 uniform block: floats, ints and bools
  // take 4 bytes, vectors their components, matrices 16 floats row by row
  // (mat3: three rows of four), arrays 16 bytes per element.
  virtual HRESULT SetRawValue(const void* data, UINT byteOffset, UINT byteCount) = 0;
  virtual HRESULT GetRawValue(void* data, UINT byteOffset, UINT byteCount) = 0;

protected:
  virtual ~ID3DX11EffectVariable() = default;
};

class ID3DX11EffectScalarVariable : public ID3DX11EffectVariable
{
public:
  virtual HRESULT SetFloat(float value) = 0;
  virtual HRESULT GetFloat(float* value) = 0;
  virtual HRESULT SetInt(int value) = 0;
  virtual HRESULT GetInt(int* value) = 0;
  virtual HRESULT SetBool(BOOL value) = 0;
};

class ID3DX11EffectVectorVariable : public ID3DX11EffectVariable
{
public:
  // Four values; a shorter vector takes the first ones.
  virtual HRESULT SetFloatVector(const float* values) = 0;
  virtual HRESULT GetFloatVector(float* values) = 0;
  virtual HRESULT SetIntVector(const int* values) = 0;
};

class ID3DX11EffectMatrixVariable : public ID3DX11EffectVariable
{
public:
  // 16 floats, row by row, in the engine's row-vector convention.
  virtual HRESULT SetMatrix(const float* values) = 0;
  virtual HRESULT GetMatrix(float* values) = 0;
  virtual HRESULT SetMatrixTranspose(const float* values) = 0;
};

class ID3DX11EffectShaderResourceVariable : public ID3DX11EffectVariable
{
public:
  // The effect keeps its own reference to the view; null unbinds.
  virtual HRESULT SetResource(ID3D11ShaderResourceView* view) = 0;
  // Adds a reference to what it hands back (null when none is set).
  virtual HRESULT GetResource(ID3D11ShaderResourceView** view) = 0;
};

struct D3DX11_PASS_DESC
{
  LPCSTR Name;
  UINT Annotations;
  // The vertex inputs of the pass, for CreateInputLayout.
  const BYTE* pIAInputSignature;
  SIZE_T IAInputSignatureSize;
  UINT StencilRef;
  UINT SampleMask;
  FLOAT BlendFactor[4];
};

class ID3DX11EffectPass
{
public:
  virtual BOOL IsValid() = 0;
  virtual HRESULT GetDesc(D3DX11_PASS_DESC* desc) = 0;
  // Binds the pass's program, hands it every variable's value and texture and
  // sets the pass's states (those the file names; the rest stay as bound).
  virtual HRESULT Apply(UINT flags, ID3D11DeviceContext* context) = 0;

protected:
  virtual ~ID3DX11EffectPass() = default;
};

struct D3DX11_TECHNIQUE_DESC
{
  LPCSTR Name;
  UINT Passes;
  UINT Annotations;
};

class ID3DX11EffectTechnique
{
public:
  virtual BOOL IsValid() = 0;
  virtual HRESULT GetDesc(D3DX11_TECHNIQUE_DESC* desc) = 0;
  virtual ID3DX11EffectPass* GetPassByIndex(UINT index) = 0;
  virtual ID3DX11EffectPass* GetPassByName(LPCSTR name) = 0;

protected:
  virtual ~ID3DX11EffectTechnique() = default;
};

struct D3DX11_EFFECT_DESC
{
  UINT ConstantBuffers;
  UINT GlobalVariables;
  UINT InterfaceVariables;
  UINT Techniques;
  UINT Groups;
};

class ID3DX11Effect : public IUnknown
{
public:
  virtual BOOL IsValid() = 0;
  virtual HRESULT GetDesc(D3DX11_EFFECT_DESC* desc) = 0;
  virtual HRESULT GetDevice(ID3D11Device** device) = 0;
  virtual ID3DX11EffectVariable* GetVariableByName(LPCSTR name) = 0;
  virtual ID3DX11EffectVariable* GetVariableByIndex(UINT index) = 0;
  virtual ID3DX11EffectTechnique* GetTechniqueByIndex(UINT index) = 0;
  virtual ID3DX11EffectTechnique* GetTechniqueByName(LPCSTR name) = 0;
};

// Builds an effect from the code D3DX11CompileFromFile produced (its blob's
// bytes): links every pass's GL program on the device's context. Fails with
// E_INVALIDARG for null data or device and D3DX11_ERR_INVALID_DATA when the
// code does not parse or a program does not link (the GL log goes to the log).
HRESULT D3DX11CreateEffectFromMemory(const void* data, SIZE_T dataLength, UINT flags, ID3D11Device* device,
                                     ID3DX11Effect** effect);
