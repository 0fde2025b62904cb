/*
 * Builds effects on OpenGL: each pass's stages are compiled and linked into a plain program, and
 * reflecting it yields the effect's variables, uniform blocks and per-pass lists of uniforms,
 * samplers and blocks. Plain uniforms keep their bytes in their own value, block members in a CPU
 * copy of their block. Setters record changes in per-variable generations, block dirty flags and
 * the effect-wide mSharedChanges and mSpecializationChanges counters. Apply uses these counters to
 * upload only what changed, to pick the plain program or lazily built merged and specialised
 * forms, and to extend an open batch. Bad names and indices yield shared invalid objects.
 */
#include "platform/d3d11/Effect.h"

#include "platform/PlatformLog.h"
#include "platform/d3d11/GLDevice.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <numeric>
#include <regex>
#include <sstream>
#include <typeinfo>

namespace d3d11
{

namespace
{
// A GL type reduced to what the value code needs: the variable kind, the component count and the
// base type letter.
struct TypeInfo
{
  D3DX11_EFFECT_VARIABLE_KIND kind;
  UINT components;  // per element for scalars/vectors; rows (= columns) for matrices
  char base;        // 'f' float, 'i' int, 'u' unsigned, 'b' bool, 's' sampler
};

// Returns false for types it does not describe. For example, GL_FLOAT_VEC3 gives a vector of 3
// floats and GL_FLOAT_MAT3 a matrix of 3 rows; the only texture type recognised is the 2D sampler.
bool Describe(GLenum type, TypeInfo* t)
{
  switch (type)
  {
    case GL_FLOAT:
      *t = {D3DX11_EFFECT_VARIABLE_SCALAR, 1, 'f'};
      return true;
    case GL_FLOAT_VEC2:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 2, 'f'};
      return true;
    case GL_FLOAT_VEC3:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 3, 'f'};
      return true;
    case GL_FLOAT_VEC4:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 4, 'f'};
      return true;
    case GL_INT:
      *t = {D3DX11_EFFECT_VARIABLE_SCALAR, 1, 'i'};
      return true;
    case GL_INT_VEC2:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 2, 'i'};
      return true;
    case GL_INT_VEC3:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 3, 'i'};
      return true;
    case GL_INT_VEC4:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 4, 'i'};
      return true;
    case GL_UNSIGNED_INT:
      *t = {D3DX11_EFFECT_VARIABLE_SCALAR, 1, 'u'};
      return true;
    case GL_UNSIGNED_INT_VEC2:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 2, 'u'};
      return true;
    case GL_UNSIGNED_INT_VEC3:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 3, 'u'};
      return true;
    case GL_UNSIGNED_INT_VEC4:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 4, 'u'};
      return true;
    case GL_BOOL:
      *t = {D3DX11_EFFECT_VARIABLE_SCALAR, 1, 'b'};
      return true;
    case GL_BOOL_VEC2:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 2, 'b'};
      return true;
    case GL_BOOL_VEC3:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 3, 'b'};
      return true;
    case GL_BOOL_VEC4:
      *t = {D3DX11_EFFECT_VARIABLE_VECTOR, 4, 'b'};
      return true;
    case GL_FLOAT_MAT2:
      *t = {D3DX11_EFFECT_VARIABLE_MATRIX, 2, 'f'};
      return true;
    case GL_FLOAT_MAT3:
      *t = {D3DX11_EFFECT_VARIABLE_MATRIX, 3, 'f'};
      return true;
    case GL_FLOAT_MAT4:
      *t = {D3DX11_EFFECT_VARIABLE_MATRIX, 4, 'f'};
      return true;
    case GL_SAMPLER_2D:
      *t = {D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE, 1, 's'};
      return true;
    default:
      return false;
  }
}

// Maps a GLSL type word from a declaration to its GL enum. Sampler types are absent, so a declared
// sampler never becomes a plain variable through this path.
bool TypeFromName(const std::string& name, GLenum* type)
{
  static const std::pair<const char*, GLenum> table[] = {{"float", GL_FLOAT},
                                                         {"vec2", GL_FLOAT_VEC2},
                                                         {"vec3", GL_FLOAT_VEC3},
                                                         {"vec4", GL_FLOAT_VEC4},
                                                         {"int", GL_INT},
                                                         {"ivec2", GL_INT_VEC2},
                                                         {"ivec3", GL_INT_VEC3},
                                                         {"ivec4", GL_INT_VEC4},
                                                         {"uint", GL_UNSIGNED_INT},
                                                         {"uvec2", GL_UNSIGNED_INT_VEC2},
                                                         {"uvec3", GL_UNSIGNED_INT_VEC3},
                                                         {"uvec4", GL_UNSIGNED_INT_VEC4},
                                                         {"bool", GL_BOOL},
                                                         {"bvec2", GL_BOOL_VEC2},
                                                         {"bvec3", GL_BOOL_VEC3},
                                                         {"bvec4", GL_BOOL_VEC4},
                                                         {"mat2", GL_FLOAT_MAT2},
                                                         {"mat3", GL_FLOAT_MAT3},
                                                         {"mat4", GL_FLOAT_MAT4}};
  for (const auto& [text, value] : table)
    if (name == text)
    {
      *type = value;
      return true;
    }
  return false;
}

// Bytes of one element in the std140-like value layout.
UINT ElementBytes(const TypeInfo& t)
{
  // For example, a mat3 takes 3 rows of 16 bytes, 48 in all, and a vec3 takes 12 bytes.
  return t.kind == D3DX11_EFFECT_VARIABLE_MATRIX ? t.components * 16 : t.components * 4;
}

// A uniform outside any block; its value keeps array elements on 16-byte rows
// as a block would (matrix rows are 16 bytes already).
EffectVariableData PlainVariable(const std::string& name, GLenum type, const TypeInfo& t, int arraySize)
{
  EffectVariableData d;
  d.name = name;
  d.kind = t.kind;
  d.glType = type;
  // elements is 0 for a non-array. For example, float[4] has a 4-byte element on a 16-byte stride,
  // 64 bytes in all; a single vec3 takes 12 bytes; mat4[2] takes 128 bytes.
  d.elements = arraySize > 1 ? static_cast<UINT>(arraySize) : 0;
  UINT element = ElementBytes(t);
  UINT stride = t.kind == D3DX11_EFFECT_VARIABLE_MATRIX ? element : std::max(element, 16u);
  d.size = d.elements ? stride * d.elements : element;
  d.value.assign(d.size, 0);
  return d;
}

std::string StripArray(const std::string& name)
{
  // GL reports an array as its first element, so "[0]" is removed: "lights[0]" becomes "lights".
  // Names of 3 characters or fewer are returned unchanged.
  if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0)
    return name.substr(0, name.size() - 3);
  return name;
}

// For example, "light.color" gives "light" and "mats[2].x" gives "mats"; the whole name comes back
// when it has neither character.
std::string TopLevel(const std::string& name) { return name.substr(0, name.find_first_of(".[")); }

// GL log lines "0:12(5): error: text" become file-line messages.
void AddLog(const std::string& log, bool failed, const std::string& where, std::vector<fx::Message>& messages)
{
  static const std::regex located(R"(^\s*\d+:(\d+)\(\d+\):\s*(error|warning)\s*:?\s*(.*)$)");
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
  {
    // Blank lines add no message.
    if (line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    std::smatch m;
    if (std::regex_match(line, m, located))
      messages.push_back({std::stoi(m[1]), m[2] == "error", where + m[3].str()});
    else
      messages.push_back({0, failed, where + line});
  }
}

// Raw access: any value but a texture, within its bytes.
HRESULT CheckRaw(const EffectVariableData* d, const void* data, UINT byteOffset, UINT byteCount)
{
  // Textures have no bytes to read or write. Offset and count are added in 64 bits, so a large
  // offset cannot wrap past the check; for example, with a size of 64, offset 60 and count 8 fail.
  if (!d || d->kind == D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE)
    return E_FAIL;
  if (!data || static_cast<std::uint64_t>(byteOffset) + byteCount > d->size)
    return E_INVALIDARG;
  return S_OK;
}

// Per-draw values are mostly matrices and vectors of known size: a copy of a
// fixed size is a few inline moves instead of a call to the general copy.
void CopyValue(std::uint8_t* target, const void* data, UINT byteCount)
{
  switch (byteCount)
  {
    case 64:
      std::memcpy(target, data, 64);
      break;
    case 16:
      std::memcpy(target, data, 16);
      break;
    case 12:
      std::memcpy(target, data, 12);
      break;
    default:
      std::memcpy(target, data, byteCount);
  }
}

// Scalars and vectors: the values read and written component by component.
bool ComponentType(const EffectVariableData* d, TypeInfo* t)
{
  return d && Describe(d->glType, t) && t->kind != D3DX11_EFFECT_VARIABLE_MATRIX &&
         t->kind != D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE;
}

// Row r of an N x N matrix value lives at r * stride; a column-major block
// member holds the transpose so GLSL sees the same matrix.
struct MatrixLayout
{
  UINT n;
  UINT stride;
  bool transpose;
};

bool MatrixLayoutOf(const EffectVariableData* d, MatrixLayout* m)
{
  TypeInfo t{};
  // Outside a block a matrix sits on 16-byte rows with no transpose. A block member uses the
  // stride GL reported and is transposed unless GL laid it out row-major.
  if (!d || !Describe(d->glType, &t) || t.kind != D3DX11_EFFECT_VARIABLE_MATRIX)
    return false;
  *m = {t.components, d->block >= 0 ? d->matrixStride : 16u, d->block >= 0 && !d->rowMajor};
  return true;
}

// Passes a shader's or program's info log to AddLog; GL reads the two with
// getters of the same shape.
void AddInfoLog(GLuint object, PFNGLGETSHADERIVPROC getiv, PFNGLGETSHADERINFOLOGPROC getLog, bool failed,
                const std::string& where, std::vector<fx::Message>& messages)
{
  GLint length = 0;
  getiv(object, GL_INFO_LOG_LENGTH, &length);
  // A length of 0 or 1 means an empty log, since 1 is only the terminating zero.
  if (length <= 1)
    return;
  std::string log(static_cast<size_t>(length), '\0');
  getLog(object, length, nullptr, log.data());
  // The string is cut at the first zero, which drops the terminator GL writes into the buffer.
  log.resize(std::strlen(log.c_str()));
  AddLog(log, failed, where, messages);
}

GLenum AddressMode(fx::SamplerInfo::Address a)
{
  switch (a)
  {
    case fx::SamplerInfo::Wrap:
      return GL_REPEAT;
    case fx::SamplerInfo::Mirror:
      return GL_MIRRORED_REPEAT;
    // Every other address mode clamps to the edge.
    default:
      return GL_CLAMP_TO_EDGE;
  }
}

// Descriptions start cleared, so a failed call never leaves stale fields.
template <typename Desc>
HRESULT ClearDesc(Desc* desc, bool valid)
{
  if (!desc)
    return E_INVALIDARG;
  *desc = {};
  return valid ? S_OK : E_FAIL;
}
}  // namespace

// ---------------------------------------------------------------- compiling
namespace
{
bool CompileText(const std::string& text, const fx::Stage& stage, GLuint* shader, std::vector<fx::Message>& messages)
{
  // Any stage not marked as vertex is compiled as a fragment shader.
  GLuint made = glCreateShader(stage.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* str = text.c_str();
  glShaderSource(made, 1, &str, nullptr);
  glCompileShader(made);
  GLint ok = GL_FALSE;
  glGetShaderiv(made, GL_COMPILE_STATUS, &ok);
  // The log goes to messages even on success, so warnings are kept too.
  AddInfoLog(made, glGetShaderiv, glGetShaderInfoLog, ok != GL_TRUE, "stage " + stage.name + ": ", messages);
  if (ok != GL_TRUE)
  {
    glDeleteShader(made);
    messages.push_back({stage.source.firstLine - 1, true, "stage " + stage.name + " does not compile"});
    return false;
  }
  *shader = made;
  return true;
}
}  // namespace

bool CompileStage(const fx::EffectSource& source, const fx::Stage& stage, GLuint* shader,
                  std::vector<fx::Message>& messages)
{
  // The caller owns the returned shader and must delete it.
  return CompileText(source.AssembleStage(stage), stage, shader, messages);
}

bool LinkProgram(GLuint vertex, GLuint fragment, GLuint* program, const std::string& passName,
                 std::vector<fx::Message>& messages)
{
  GLuint made = glCreateProgram();
  glAttachShader(made, vertex);
  glAttachShader(made, fragment);
  glLinkProgram(made);
  // Detaching right after the link lets a later glDeleteShader free the shader while the program
  // lives on.
  glDetachShader(made, vertex);
  glDetachShader(made, fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(made, GL_LINK_STATUS, &ok);
  AddInfoLog(made, glGetProgramiv, glGetProgramInfoLog, ok != GL_TRUE, "pass " + passName + ": ", messages);
  if (ok != GL_TRUE)
  {
    // On failure the program is deleted and *program is left untouched.
    glDeleteProgram(made);
    messages.push_back({0, true, "pass " + passName + " does not link"});
    return false;
  }
  *program = made;
  return true;
}

// ------------------------------------------------------------------- effect
Effect::Effect(GLDevice* device) : mDevice(device) { mDevice->AddRef(); }

Effect::~Effect()
{
  // Everything GL is released with the device's context current. The techniques, and with them the
  // passes and their programs, are cleared before the device reference is dropped.
  mDevice->MakeCurrent();
  for (EffectVariableData& v : mVariables)
    ReleaseCOM(v.resource);
  for (EffectBlock& b : mBlocks)
    glDeleteBuffers(1, &b.buffer);
  if (!mSamplerObjects.empty())
    glDeleteSamplers(static_cast<GLsizei>(mSamplerObjects.size()), mSamplerObjects.data());
  mTechniques.clear();
  mDevice->Release();
}

// Linear search by exact name; -1 when absent.
int Effect::FindVariable(std::string_view name) const
{
  for (size_t i = 0; i < mVariables.size(); ++i)
    if (mVariables[i].name == name)
      return static_cast<int>(i);
  return -1;
}

int Effect::FindBlock(std::string_view name) const
{
  for (size_t i = 0; i < mBlocks.size(); ++i)
    if (mBlocks[i].name == name)
      return static_cast<int>(i);
  return -1;
}

bool Effect::Build(const fx::EffectSource& source, std::vector<fx::Message>& messages)
{
  mDevice->MakeCurrent();
  // Texture slots follow the order the file declares its samplers in.
  std::vector<std::string> slots = source.TextureSlots();
  // Each declared sampler becomes a texture variable whose slot is its position in TextureSlots,
  // so these variables come first in mVariables with slots 0, 1, 2 and so on.
  for (size_t i = 0; i < slots.size(); ++i)
  {
    EffectVariableData v;
    v.name = slots[i];
    v.kind = D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE;
    v.glType = GL_SAMPLER_2D;
    v.slot = static_cast<int>(i);
    mVariables.push_back(v);
  }
  // Compiled stages are shared by name across passes and deleted once every pass is linked.
  std::map<std::string, GLuint> shaders;
  bool ok = true;
  for (const fx::TechniqueInfo& t : source.techniques)
  {
    auto technique = std::make_unique<EffectTechnique>(this, t.name);
    for (const fx::PassInfo& p : t.passes)
    {
      auto pass = std::make_unique<EffectPass>(this, p);
      // BuildPass runs for every pass even after a failure, so messages collect every error, and
      // ok stays false once any pass fails.
      ok = BuildPass(source, *pass, shaders, messages) && ok;
      technique->mPasses.push_back(std::move(pass));
    }
    mTechniques.push_back(std::move(technique));
  }
  for (auto& [name, shader] : shaders)
    glDeleteShader(shader);
  // A failed build returns before the declared uniforms, samplers, block buffers and variable
  // objects are made.
  if (!ok)
    return false;

  // Declared uniforms GL dropped as unused stay variables: writes are kept
  // and simply never reach a program.
  for (const fx::DeclaredUniform& u : source.DeclaredUniforms())
  {
    GLenum type = 0;
    // Names reflected already, and type words with no GL mapping, are skipped.
    if (FindVariable(u.name) >= 0 || !TypeFromName(u.type, &type))
      continue;
    TypeInfo t{};
    Describe(type, &t);
    mVariables.push_back(PlainVariable(u.name, type, t, u.arraySize));
  }

  // One sampler object per texture slot, as the file's @sampler lines say.
  for (const EffectVariableData& v : mVariables)
  {
    // Only texture variables have a slot. The vector grows to the highest slot, and any slot in
    // between without a variable keeps 0.
    if (v.slot < 0)
      continue;
    if (mSamplerObjects.size() <= static_cast<size_t>(v.slot))
      mSamplerObjects.resize(static_cast<size_t>(v.slot) + 1, 0);
    fx::SamplerInfo settings;
    // A sampler without a @sampler line gets the default SamplerInfo.
    if (const fx::SamplerInfo* given = source.FindSampler(v.name))
      settings = *given;
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    GLint filter = settings.pointFilter ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(settings.address)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(settings.address)));
    mSamplerObjects[static_cast<size_t>(v.slot)] = sampler;
  }
  // Blocks get their GL buffer here; Apply uploads the data while a block is dirty.
  for (EffectBlock& b : mBlocks)
    glGenBuffers(1, &b.buffer);
  // One variable object per variable, in the same order as mVariables, so lookups by name or index
  // return the same objects every time.
  for (size_t i = 0; i < mVariables.size(); ++i)
    mVariableObjects.push_back(std::make_unique<EffectVariable>(this, static_cast<int>(i)));

  // What the merged and specialised forms need, once every variable is known;
  // the forms themselves are made when first drawn with.
  mSource = source;
  for (const fx::DeclaredUniform& u : source.SpecializedUniforms(messages))
  {
    // mSpecialized and mSpecializedTypes stay aligned entry by entry: BuildForm reads the types in
    // the same order that SpecializationKey writes the values.
    mSpecialized.push_back(FindVariable(u.name));
    mSpecializedTypes.push_back(u);
    if (mSpecialized.back() >= 0)
      mVariables[static_cast<size_t>(mSpecialized.back())].specialized = true;
  }
  // The first pass with per-draw values lays out the record.
  bool perDrawLaidOut = false;
  for (auto& technique : mTechniques)
    for (auto& pass : technique->mPasses)
    {
      // Every pass gets its per-draw value list, but only the first non-empty list fills
      // mPerDrawCopies and mPerDrawStride.
      const fx::Stage* fragment = source.FindStage(pass->mInfo.fragment);
      if (fragment)
        pass->mPerDrawValues = source.PerDrawValues(*fragment, messages);
      if (pass->mPerDrawValues.empty() || perDrawLaidOut)
        continue;
      perDrawLaidOut = true;
      for (const fx::PerDrawValue& v : pass->mPerDrawValues)
      {
        const int variable = FindVariable(v.name);
        if (variable < 0)
          continue;
        EffectVariableData& d = mVariables[static_cast<size_t>(variable)];
        d.perDraw = true;
        // Each copy points into the variable's value, so PackPerDraw always copies the current
        // bytes; these pointers hold only while neither mVariables nor the values are reallocated.
        // texel * 4 turns a texel into a float index, so texel 3 starts at float 12.
        mPerDrawCopies.push_back({d.value.data(), v.texel * 4, static_cast<UINT>(d.value.size())});
      }
      // The stride is the texel where the last value ends; for example, a last value at texel 8
      // spanning 4 texels gives 12.
      mPerDrawStride = pass->mPerDrawValues.back().texel + pass->mPerDrawValues.back().texels;
    }
  return true;
}

std::string Effect::SpecializationKey() const
{
  std::string key;
  for (int v : mSpecialized)
  {
    const std::vector<std::uint8_t>& value = mVariables[static_cast<size_t>(v)].value;
    key.append(reinterpret_cast<const char*>(value.data()), value.size());
  }
  return key;
}

// Compares the current values with a stored key without building a new string; a key of any other
// length does not match.
bool Effect::SpecializationIs(const std::string& key) const
{
  size_t at = 0;
  for (int v : mSpecialized)
  {
    const std::vector<std::uint8_t>& value = mVariables[static_cast<size_t>(v)].value;
    if (at + value.size() > key.size() || std::memcmp(key.data() + at, value.data(), value.size()) != 0)
      return false;
    at += value.size();
  }
  return at == key.size();
}

bool Effect::BuildForm(EffectPass& pass, const std::string& key, bool merged, PassForm& form)
{
  // The key's bytes are the int components of the @specialize values, in order.
  std::vector<fx::Constant> constants;
  size_t at = 0;
  for (const fx::DeclaredUniform& u : mSpecializedTypes)
  {
    // An int reads one component; any other type reads as many as the last digit of its name, so
    // ivec3 reads 3 ints. Components past the end of the key read as 0.
    const size_t n = u.type == "int" ? 1 : static_cast<size_t>(u.type.back() - '0');
    std::string value = u.type + "(";
    for (size_t i = 0; i < n; ++i)
    {
      std::int32_t k = 0;
      if (at + 4 <= key.size())
        std::memcpy(&k, key.data() + at, 4);
      at += 4;
      value += (i ? ", " : "") + std::to_string(k);
    }
    // Each constant becomes text such as "ivec2(1, 4)" for AssembleForm to put into the stage
    // source.
    constants.push_back({u.type, u.name, value + ")"});
  }
  static const std::vector<fx::PerDrawValue> none;
  // A specialised form gets no per-draw values and reads its uniforms the way the plain program
  // does.
  const std::vector<fx::PerDrawValue>& values = merged ? pass.mPerDrawValues : none;

  mDevice->MakeCurrent();
  const fx::Stage* stages[2] = {mSource.FindStage(pass.mInfo.vertex), mSource.FindStage(pass.mInfo.fragment)};
  GLuint shaders[2] = {0, 0};
  // Compile and link messages go to a local list that is dropped; only the log line below reports
  // the failure.
  std::vector<fx::Message> failures;
  bool ok = stages[0] && stages[1];
  for (int i = 0; ok && i < 2; ++i)
    ok = CompileText(mSource.AssembleForm(*stages[i], values, mPerDrawStride, constants), *stages[i], &shaders[i],
                     failures);
  GLuint program = 0;
  ok = ok && LinkProgram(shaders[0], shaders[1], &program, pass.mInfo.name, failures);
  for (GLuint shader : shaders)
    if (shader)
      glDeleteShader(shader);
  if (!ok)
  {
    // The pass still draws through its own program.
    PlatformLog(2, "Effect " + mSource.fileName + ", pass " + pass.mInfo.name + ": a " +
                       (merged ? "merged" : "specialised") + " form cannot be made; drawing without it");
    return false;
  }
  form.program = std::make_shared<GLProgram>();
  form.program->device = mDevice;
  form.program->name = program;
  // The form is built from the same stages, so the plain program's vertex inputs are copied rather
  // than reflected again.
  form.program->inputs = pass.mPlain.program->inputs;

  // The plain program's uniforms, samplers and blocks, where this one still has them.
  glUseProgram(program);
  for (const PassUniform& u : pass.mPlain.uniforms)
  {
    GLint location = glGetUniformLocation(program, mVariables[static_cast<size_t>(u.variable)].name.c_str());
    if (location >= 0)
      form.uniforms.push_back({u.variable, location, UINT_MAX});
  }
  for (int v : pass.mSamplers)
  {
    const EffectVariableData& d = mVariables[static_cast<size_t>(v)];
    glUniform1i(glGetUniformLocation(program, d.name.c_str()), d.slot);
  }
  if (merged)
    glUniform1i(glGetUniformLocation(program, "brivel_perDraw"), static_cast<GLint>(GLContext::kPerDrawSlot));
  for (int b : pass.mBlocks)
  {
    GLuint index = glGetUniformBlockIndex(program, mBlocks[static_cast<size_t>(b)].name.c_str());
    // Each block keeps its index in mBlocks as its binding point, as in the plain program, so
    // Apply's glBindBufferBase serves every form.
    if (index != GL_INVALID_INDEX)
      glUniformBlockBinding(program, index, static_cast<GLuint>(b));
  }
  // Building happens between draws: the context's program goes back.
  if (GLContext* gl = mDevice->Context())
    gl->RestoreProgram();
  else
    glUseProgram(0);
  return true;
}

void Effect::PackPerDraw(float* record) const
{
  // The record follows the layout of the first pass with per-draw values; each copy writes a
  // value's current bytes at its float offset.
  for (const PerDrawCopy& copy : mPerDrawCopies)
    CopyValue(reinterpret_cast<std::uint8_t*>(record + copy.firstFloat), copy.value, copy.bytes);
}

bool Effect::BuildPass(const fx::EffectSource& source, EffectPass& pass, std::map<std::string, GLuint>& shaders,
                       std::vector<fx::Message>& messages)
{
  // Stages compiled for an earlier pass are taken from shaders. A stage that is missing or fails
  // to compile fails the pass before linking.
  GLuint stages[2] = {0, 0};
  const std::string names[2] = {pass.mInfo.vertex, pass.mInfo.fragment};
  for (int i = 0; i < 2; ++i)
  {
    auto found = shaders.find(names[i]);
    if (found != shaders.end())
    {
      stages[i] = found->second;
      continue;
    }
    const fx::Stage* stage = source.FindStage(names[i]);
    if (!stage || !CompileStage(source, *stage, &stages[i], messages))
      return false;
    shaders[names[i]] = stages[i];
  }
  GLuint program = 0;
  if (!LinkProgram(stages[0], stages[1], &program, pass.mInfo.name, messages))
    return false;
  pass.mPlain.program = std::make_shared<GLProgram>();
  pass.mPlain.program->device = mDevice;
  pass.mPlain.program->name = program;
  Reflect(pass, messages);
  return true;
}

void Effect::Reflect(EffectPass& pass, std::vector<fx::Message>& messages)
{
  GLuint program = pass.mPlain.program->name;
  GLint count = 0;
  // Vertex inputs: the pass's input signature, one name a line.
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
  for (GLint i = 0; i < count; ++i)
  {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    // Built-in gl_ attributes are not inputs of the effect.
    if (std::strncmp(name, "gl_", 3) == 0)
      continue;
    pass.mPlain.program->inputs.push_back(name);
    // For example, inputs position, normal and uv give three lines.
    pass.mSignature += std::string(name) + "\n";
  }

  // The program is current during reflection so glUniform1i can point sampler uniforms at their
  // slots.
  glUseProgram(program);
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  // Each property of every uniform in one query: a light block alone has
  // hundreds of members, and the driver looks a uniform up on every query.
  const size_t uniforms = static_cast<size_t>(std::max(count, 0));
  std::vector<GLuint> indices(uniforms);
  std::iota(indices.begin(), indices.end(), 0u);
  const GLenum properties[] = {GL_UNIFORM_BLOCK_INDEX, GL_UNIFORM_OFFSET, GL_UNIFORM_ARRAY_STRIDE,
                               GL_UNIFORM_MATRIX_STRIDE, GL_UNIFORM_IS_ROW_MAJOR};
  // values[p][i] is property p of uniform i, in the order of properties.
  std::vector<GLint> values[std::size(properties)];
  for (size_t p = 0; p < std::size(properties); ++p)
  {
    values[p].assign(uniforms, 0);
    if (count > 0)
      glGetActiveUniformsiv(program, count, indices.data(), properties[p], values[p].data());
  }
  // A block's name and size, asked once per block.
  std::map<GLint, std::pair<std::string, GLint>> blocksSeen;
  for (GLint i = 0; i < count; ++i)
  {
    char raw[256];
    GLint size = 0;
    GLenum type = 0;
    const auto at = static_cast<size_t>(i);
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof raw, nullptr, &size, &type, raw);
    const GLint blockIndex = values[0][at], offset = values[1][at], arrayStride = values[2][at],
                matrixStride = values[3][at], rowMajor = values[4][at];
    std::string reflected = StripArray(raw);
    std::string name = TopLevel(reflected);
    TypeInfo t{};
    bool known = Describe(type, &t);

    if (blockIndex < 0)
    {
      // A uniform outside a block must be a described scalar, vector, matrix or 2D sampler reached
      // by its plain name. Anything like "light.color" or a struct array element is reported and
      // skipped.
      if (!known || reflected != name)
      {
        messages.push_back({0, false,
                            "uniform \"" + std::string(raw) +
                                "\" is not reachable from the engine (declare structs and arrays of "
                                "them inside a uniform block)"});
        continue;
      }
      int v = FindVariable(name);
      if (v < 0)
      {
        // size is GL's array length, so float x[4] gives a 4-element variable.
        EffectVariableData d = PlainVariable(name, type, t, size);
        if (d.kind == D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE)
        {
          // A sampler the declaration scan missed takes the next free slot.
          int next = 0;
          for (const EffectVariableData& other : mVariables)
            next = std::max(next, other.slot + 1);
          d.slot = next;
        }
        mVariables.push_back(d);
        v = static_cast<int>(mVariables.size()) - 1;
      }
      else if (mVariables[static_cast<size_t>(v)].glType != type)
      {
        // The variable keeps its first type, and this pass neither uploads nor samples it.
        messages.push_back({0, false, "uniform \"" + name + "\" has different types in different passes"});
        continue;
      }
      GLint location = glGetUniformLocation(program, raw);
      EffectVariableData& d = mVariables[static_cast<size_t>(v)];
      if (d.kind == D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE)
      {
        // The uniform is pointed at its slot once here; at Apply, SetTextureSlot binds the texture
        // to that slot.
        glUniform1i(location, d.slot);
        pass.mSamplers.push_back(v);
      }
      else
        pass.mPlain.uniforms.push_back({v, location, UINT_MAX});
      continue;
    }

    // A member of a uniform block: its bytes live in the effect's copy of the block.
    auto seen = blocksSeen.find(blockIndex);
    if (seen == blocksSeen.end())
    {
      char name[256];
      glGetActiveUniformBlockName(program, static_cast<GLuint>(blockIndex), sizeof name, nullptr, name);
      GLint dataSize = 0;
      glGetActiveUniformBlockiv(program, static_cast<GLuint>(blockIndex), GL_UNIFORM_BLOCK_DATA_SIZE, &dataSize);
      seen = blocksSeen.emplace(blockIndex, std::make_pair(std::string(name), dataSize)).first;
    }
    const char* blockName = seen->second.first.c_str();
    const GLint blockSize = seen->second.second;
    // Blocks are matched by name across passes, so the same block in two passes shares one CPU
    // copy and one buffer; the copy grows to the largest size any pass reports.
    int b = FindBlock(blockName);
    if (b < 0)
    {
      mBlocks.push_back({blockName, {}, 0, true});
      b = static_cast<int>(mBlocks.size()) - 1;
    }
    EffectBlock& block = mBlocks[static_cast<size_t>(b)];
    if (block.data.size() < static_cast<size_t>(blockSize))
      block.data.resize(static_cast<size_t>(blockSize), 0);
    // The binding point is the block's index in mBlocks.
    glUniformBlockBinding(program, static_cast<GLuint>(blockIndex), static_cast<GLuint>(b));
    if (std::find(pass.mBlocks.begin(), pass.mBlocks.end(), b) == pass.mBlocks.end())
      pass.mBlocks.push_back(b);

    // A matrix covers its rows times GL's matrix stride, a known scalar or vector 4 bytes per
    // component, anything else 16 bytes; each further array element adds the array stride. For
    // example, vec4 lights[8] with stride 16 gives 16 + 16 * 7 = 128.
    UINT extent = known && t.kind == D3DX11_EFFECT_VARIABLE_MATRIX ? t.components * static_cast<UINT>(matrixStride)
                                                                   : (known ? t.components * 4u : 16u);
    if (size > 1)
      extent += static_cast<UINT>(arrayStride) * static_cast<UINT>(size - 1);
    UINT start = static_cast<UINT>(offset);
    int v = FindVariable(name);
    if (v < 0)
    {
      EffectVariableData d;
      d.name = name;
      d.block = b;
      d.blockOffset = start;
      d.size = extent;
      // Only a described, non-sampler member reached by its own name gets a typed kind; struct
      // members are raw bytes.
      bool plain = known && reflected == name && t.kind != D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE;
      d.kind = plain ? t.kind : D3DX11_EFFECT_VARIABLE_RAW;
      d.glType = plain ? type : 0;
      d.elements = plain && size > 1 ? static_cast<UINT>(size) : 0;
      d.rowMajor = rowMajor != 0;
      d.matrixStride = matrixStride > 0 ? static_cast<UINT>(matrixStride) : 16u;
      mVariables.push_back(d);
    }
    else
    {
      // Members of an array of structs arrive one by one: widen the range.
      EffectVariableData& d = mVariables[static_cast<size_t>(v)];
      // A member with the same top-level name in another block is skipped.
      if (d.block != b)
        continue;
      // The range becomes the union of the old and new ranges; for example, bytes 0 to 16 and 32
      // to 48 give offset 0 and size 48.
      UINT end = std::max(d.blockOffset + d.size, start + extent);
      d.blockOffset = std::min(d.blockOffset, start);
      d.size = end - d.blockOffset;
      // Once a name is seen to cover struct members, it can be written only raw.
      if (reflected != name)
      {
        d.kind = D3DX11_EFFECT_VARIABLE_RAW;
        d.glType = 0;
      }
    }
  }
  glUseProgram(0);
}

HRESULT Effect::QueryInterface(REFIID riid, void** object)
{
  return QuerySelf(static_cast<ID3DX11Effect*>(this), riid, {IID_IUnknown}, object);
}

HRESULT Effect::GetDesc(D3DX11_EFFECT_DESC* desc)
{
  HRESULT hr = ClearDesc(desc, true);
  if (FAILED(hr))
    return hr;
  desc->ConstantBuffers = static_cast<UINT>(mBlocks.size());
  desc->GlobalVariables = static_cast<UINT>(mVariables.size());
  desc->Techniques = static_cast<UINT>(mTechniques.size());
  return S_OK;
}

HRESULT Effect::GetDevice(ID3D11Device** device)
{
  if (!device)
    return E_INVALIDARG;
  // The caller gets a reference of its own.
  mDevice->AddRef();
  *device = mDevice;
  return S_OK;
}

ID3DX11EffectVariable* Effect::GetVariableByName(LPCSTR name)
{
  int v = name ? FindVariable(name) : -1;
  // Unknown names give the shared invalid variable. Its IsValid is FALSE, and any As or Set call
  // on it fails, so callers can chain calls without null checks.
  if (v < 0)
    return EffectVariable::Invalid()->AsVariable();
  return mVariableObjects[static_cast<size_t>(v)]->AsVariable();
}

ID3DX11EffectVariable* Effect::GetVariableByIndex(UINT index)
{
  if (index >= mVariableObjects.size())
    return EffectVariable::Invalid()->AsVariable();
  return mVariableObjects[index]->AsVariable();
}

ID3DX11EffectTechnique* Effect::GetTechniqueByIndex(UINT index)
{
  if (index >= mTechniques.size())
    return EffectTechnique::Invalid();
  return mTechniques[index].get();
}

ID3DX11EffectTechnique* Effect::GetTechniqueByName(LPCSTR name)
{
  for (auto& t : mTechniques)
    if (name && t->mName == name)
      return t.get();
  return EffectTechnique::Invalid();
}

// --------------------------------------------------------------- techniques
EffectTechnique* EffectTechnique::Invalid()
{
  // One static technique with no effect: its GetDesc fails, and it has no passes.
  static EffectTechnique invalid(nullptr, "");
  return &invalid;
}

HRESULT EffectTechnique::GetDesc(D3DX11_TECHNIQUE_DESC* desc)
{
  HRESULT hr = ClearDesc(desc, mEffect != nullptr);
  if (FAILED(hr))
    return hr;
  desc->Name = mName.c_str();
  desc->Passes = static_cast<UINT>(mPasses.size());
  return S_OK;
}

ID3DX11EffectPass* EffectTechnique::GetPassByIndex(UINT index)
{
  if (index >= mPasses.size())
    return EffectPass::Invalid();
  return mPasses[index].get();
}

ID3DX11EffectPass* EffectTechnique::GetPassByName(LPCSTR name)
{
  for (auto& p : mPasses)
    if (name && p->mInfo.name == name)
      return p.get();
  return EffectPass::Invalid();
}

// -------------------------------------------------------------------- passes
EffectPass* EffectPass::Invalid()
{
  // One static pass with no effect; its Apply and GetDesc fail.
  static EffectPass invalid(nullptr, fx::PassInfo{});
  return &invalid;
}

HRESULT EffectPass::GetDesc(D3DX11_PASS_DESC* desc)
{
  HRESULT hr = ClearDesc(desc, mEffect != nullptr);
  if (FAILED(hr))
    return hr;
  desc->Name = mInfo.name.c_str();
  desc->pIAInputSignature = reinterpret_cast<const BYTE*>(mSignature.c_str());
  // An effect without vertex inputs still hands out a non-empty signature.
  desc->IAInputSignatureSize = mSignature.empty() ? 1 : mSignature.size();
  desc->SampleMask = 0xFFFFFFFF;
  return S_OK;
}

namespace
{
// GL names one setter per vector width; pick it by the component count.
template <typename T>
void UploadVectors(GLint location, GLsizei count, UINT components, const void* values,
                   const std::array<void (*)(GLint, GLsizei, const T*), 4>& setters)
{
  // The count is clamped to 1..4; for example, components 3 picks the third setter, such as
  // glUniform3fv.
  setters[std::clamp(components, 1u, 4u) - 1](location, count, static_cast<const T*>(values));
}

void Upload(const EffectVariableData& d, GLint location)
{
  TypeInfo t{};
  if (!Describe(d.glType, &t) || location < 0)
    return;
  // count is the array length, or 1 for a single value. stride is each element's share of the
  // value: float[4] of 64 bytes has stride 16.
  GLsizei count = d.elements ? static_cast<GLsizei>(d.elements) : 1;
  UINT element = ElementBytes(t);
  UINT stride = d.elements ? d.size / d.elements : element;
  if (t.kind == D3DX11_EFFECT_VARIABLE_MATRIX)
  {
    // A 4 x 4 value is already its rows of four floats back to back.
    if (t.components == 4)
    {
      // The value is row-major, so GL_TRUE lets GL transpose it on upload.
      glUniformMatrix4fv(location, count, GL_TRUE, reinterpret_cast<const GLfloat*>(d.value.data()));
      return;
    }
    // Rows of four floats to N x N rows, handed over row-major.
    std::vector<float> m;
    for (GLsizei e = 0; e < count; ++e)
      for (UINT r = 0; r < t.components; ++r)
        for (UINT c = 0; c < t.components; ++c)
        {
          float f = 0;
          // For example, a mat3 takes the first three floats of each 16-byte row and skips the
          // fourth.
          std::memcpy(&f, d.value.data() + e * stride + r * 16 + c * 4, 4);
          m.push_back(f);
        }
    if (t.components == 2)
      glUniformMatrix2fv(location, count, GL_TRUE, m.data());
    else if (t.components == 3)
      glUniformMatrix3fv(location, count, GL_TRUE, m.data());
    else
      glUniformMatrix4fv(location, count, GL_TRUE, m.data());
    return;
  }
  // A single value is handed over in place; array elements sit on 16-byte
  // rows and are packed first.
  std::vector<std::uint8_t> tight;
  const void* p = d.value.data();
  // For example, float[4] has stride 16 and element size 4, so the four floats are gathered into
  // 16 tight bytes.
  if (stride != element)
  {
    for (GLsizei e = 0; e < count; ++e)
      tight.insert(tight.end(), d.value.begin() + e * stride, d.value.begin() + e * stride + element);
    p = tight.data();
  }
  switch (t.base)
  {
    case 'f':
      UploadVectors<GLfloat>(location, count, t.components, p,
                             {glUniform1fv, glUniform2fv, glUniform3fv, glUniform4fv});
      break;
    case 'u':
      UploadVectors<GLuint>(location, count, t.components, p,
                            {glUniform1uiv, glUniform2uiv, glUniform3uiv, glUniform4uiv});
      break;
    default:
      // Ints and bools both go through the int setters.
      UploadVectors<GLint>(location, count, t.components, p, {glUniform1iv, glUniform2iv, glUniform3iv, glUniform4iv});
      break;
  }
}
}  // namespace

void EffectPass::UploadUniforms(const PassForm& form)
{
  // The form comes in as const, but its uploaded marks are updated in place.
  for (PassUniform& u : const_cast<PassForm&>(form).uniforms)
  {
    const EffectVariableData& d = mEffect->mVariables[static_cast<size_t>(u.variable)];
    // Only variables whose generation moved since this form last sent them are uploaded. Each form
    // keeps its own marks, so a switch to another form uploads that form's own stale values.
    if (u.uploaded == d.generation)
      continue;
    Upload(d, u.location);
    u.uploaded = d.generation;
  }
}

PassVariant& EffectPass::CurrentVariant()
{
  // Without @specialize values, every pass uses its generic variant.
  if (mEffect->mSpecialized.empty())
    return mGeneric;
  // While no @specialize value changed, the variant is the one chosen last.
  if (mVariantChosen && mVariantChanges == mEffect->mSpecializationChanges)
    return *mVariantChosen;
  mVariantChanges = mEffect->mSpecializationChanges;
  mVariantChosen = &FindVariant();
  return *mVariantChosen;
}

PassVariant& EffectPass::FindVariant()
{
  // A key met for the first time adds a variant; ChooseForm builds its forms when they are first
  // needed.
  for (auto& variant : mVariants)
    if (mEffect->SpecializationIs(variant->key))
      return *variant;
  const std::string key = mEffect->SpecializationKey();
  // A value that keeps changing must not compile without end.
  constexpr size_t kMaxVariants = 16;
  // Beyond 16 keys the generic variant is used, and its non-merged form is mPlain.
  if (mVariants.size() >= kMaxVariants)
    return mGeneric;
  mVariants.push_back(std::make_unique<PassVariant>());
  mVariants.back()->key = key;
  return *mVariants.back();
}

const PassForm* EffectPass::ChooseForm(bool wantMerged, bool* merged)
{
  PassVariant& variant = CurrentVariant();
  const bool generic = &variant == &mGeneric;
  *merged = false;
  if (wantMerged)
  {
    // Each form is tried once per variant; a failed build leaves a null program, and later calls
    // fall back without trying again.
    if (!variant.mergedTried)
    {
      variant.mergedTried = true;
      mEffect->BuildForm(*this, variant.key, true, variant.merged);
    }
    *merged = variant.merged.program != nullptr;
    if (*merged)
      return &variant.merged;
  }
  // The generic variant's non-merged form is the plain program itself.
  if (generic)
    return &mPlain;
  if (!variant.plainTried)
  {
    variant.plainTried = true;
    mEffect->BuildForm(*this, variant.key, false, variant.plain);
  }
  return variant.plain.program ? &variant.plain : &mPlain;
}

bool EffectPass::ExtendsOpenBatch(GLContext* gl, const PassForm* form) const
{
  // The batch is still open, so nothing else touched GL since this pass
  // opened it (every such call draws the batch first): what its first draw
  // uploaded and bound holds unless a value of the effect changed since.
  return gl->OpenBatchPass() == this && mBatchForm == form && mBatchSharedChanges == mEffect->mSharedChanges;
}

HRESULT EffectPass::Apply(UINT flags, ID3D11DeviceContext* context)
{
  (void)flags;
  // The exact class is the usual case and needs no search of the hierarchy.
  auto* gl = context && typeid(*context) == typeid(GLContext) ? static_cast<GLContext*>(context)
                                                              : dynamic_cast<GLContext*>(context);
  if (!mEffect || !mPlain.program || !gl)
    return E_FAIL;
  bool merged = false;
  // The merged form is wanted only when the pass has per-draw values and the context batches.
  const PassForm* form = ChooseForm(!mPerDrawValues.empty() && gl->BatchingEnabled(), &merged);
  // Extending an open batch skips every GL call: program, uniforms, blocks, samplers and raster
  // state.
  if (merged && ExtendsOpenBatch(gl, form))
  {
    // Everything the batch's first draw set up is still in place.
    gl->ArmBatch(this);
    return S_OK;
  }
  gl->FlushBatch();
  gl->UseProgram(form->program);
  UploadUniforms(*form);
  for (int b : mBlocks)
  {
    EffectBlock& block = mEffect->mBlocks[static_cast<size_t>(b)];
    // A dirty block is uploaded whole; a clean one is only bound again to its binding point.
    if (block.dirty)
    {
      glBindBuffer(GL_UNIFORM_BUFFER, block.buffer);
      glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(block.data.size()), block.data.data(), GL_DYNAMIC_DRAW);
      glBindBuffer(GL_UNIFORM_BUFFER, 0);
      block.dirty = false;
    }
    glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(b), block.buffer);
  }
  for (int s : mSamplers)
  {
    const EffectVariableData& d = mEffect->mVariables[static_cast<size_t>(s)];
    // A slot beyond the sampler objects binds sampler 0.
    GLuint sampler = static_cast<size_t>(d.slot) < mEffect->mSamplerObjects.size()
                         ? mEffect->mSamplerObjects[static_cast<size_t>(d.slot)]
                         : 0;
    gl->SetTextureSlot(static_cast<UINT>(d.slot), d.resource, sampler);
  }
  // Cull modes map to 0 for none, 1 for back and 2 for any other mode.
  int cull = mInfo.cull == fx::PassInfo::CullNone ? 0 : mInfo.cull == fx::PassInfo::CullBack ? 1 : 2;
  gl->SetRasterState(cull, mInfo.wireframe);
  // The Keep settings leave the context's blend and depth state as the earlier pass set it.
  if (mInfo.blend != fx::PassInfo::BlendKeep)
    gl->SetPassBlend(mInfo.blend == fx::PassInfo::BlendOff ? 0 : mInfo.blend == fx::PassInfo::BlendAlpha ? 1 : 2);
  if (mInfo.depth != fx::PassInfo::DepthKeep)
    gl->SetPassDepth(mInfo.depth == fx::PassInfo::DepthOn ? 0 : mInfo.depth == fx::PassInfo::DepthOff ? 1 : 2);
  // The form and the shared change count are kept so that this pass's next Apply can extend the
  // batch.
  if (merged)
  {
    mBatchForm = form;
    mBatchSharedChanges = mEffect->mSharedChanges;
    gl->ArmBatch(this);
  }
  return S_OK;
}

// ----------------------------------------------------------------- variables
EffectVariable* EffectVariable::Invalid()
{
  static EffectVariable invalid(nullptr, -1);
  return &invalid;
}

EffectVariableData* EffectVariable::Data()
{
  if (!mEffect || mIndex < 0)
    return nullptr;
  return &mEffect->mVariables[static_cast<size_t>(mIndex)];
}

BOOL EffectVariable::IsValid() { return Data() ? TRUE : FALSE; }

HRESULT EffectVariable::GetDesc(D3DX11_EFFECT_VARIABLE_DESC* desc)
{
  EffectVariableData* d = Data();
  HRESULT hr = ClearDesc(desc, d != nullptr);
  if (FAILED(hr))
    return hr;
  desc->Name = d->name.c_str();
  desc->Kind = d->kind;
  desc->Elements = d->elements;
  desc->SizeInBytes = d->size;
  return S_OK;
}

ID3DX11EffectScalarVariable* EffectVariable::AsScalar()
{
  EffectVariableData* d = Data();
  // A kind mismatch gives the invalid variable; for example, AsMatrix on a vec4.
  return d && d->kind == D3DX11_EFFECT_VARIABLE_SCALAR ? this : Invalid();
}

ID3DX11EffectVectorVariable* EffectVariable::AsVector()
{
  EffectVariableData* d = Data();
  return d && d->kind == D3DX11_EFFECT_VARIABLE_VECTOR ? this : Invalid();
}

ID3DX11EffectMatrixVariable* EffectVariable::AsMatrix()
{
  EffectVariableData* d = Data();
  return d && d->kind == D3DX11_EFFECT_VARIABLE_MATRIX ? this : Invalid();
}

ID3DX11EffectShaderResourceVariable* EffectVariable::AsShaderResource()
{
  EffectVariableData* d = Data();
  return d && d->kind == D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE ? this : Invalid();
}

HRESULT EffectVariable::SetRawValue(const void* data, UINT byteOffset, UINT byteCount)
{
  EffectVariableData* d = Data();
  HRESULT hr = CheckRaw(d, data, byteOffset, byteCount);
  if (FAILED(hr))
    return hr;
  // Writing the value already held leaves it clean: the same lights and
  // tints go to every draw, and uploading them again costs the driver a copy.
  if (d->block >= 0)
  {
    EffectBlock& block = mEffect->mBlocks[static_cast<size_t>(d->block)];
    std::uint8_t* target = block.data.data() + d->blockOffset + byteOffset;
    // An unchanged write neither dirties the block nor raises mSharedChanges, so an open batch can
    // go on.
    if (std::memcmp(target, data, byteCount) != 0)
    {
      std::memcpy(target, data, byteCount);
      block.dirty = true;
      ++mEffect->mSharedChanges;
    }
  }
  else
    StoreValue(*d, data, byteOffset, byteCount);
  return S_OK;
}

void EffectVariable::StoreValue(EffectVariableData& d, const void* data, UINT byteOffset, UINT byteCount)
{
  std::uint8_t* target = d.value.data() + byteOffset;
  // Per-draw values skip the comparison and mSharedChanges, because PackPerDraw puts them into
  // each draw's record, so a batch goes on while they change.
  if (d.perDraw)
  {
    // Changes with nearly every draw, and goes in the draw's own record.
    CopyValue(target, data, byteCount);
    ++d.generation;
    return;
  }
  if (std::memcmp(target, data, byteCount) == 0)
    return;
  CopyValue(target, data, byteCount);
  ++d.generation;
  // A changed shared value raises mSharedChanges, which ends an open batch; a @specialize value
  // also makes CurrentVariant choose again.
  ++mEffect->mSharedChanges;
  if (d.specialized)
    ++mEffect->mSpecializationChanges;
}

HRESULT EffectVariable::GetRawValue(void* data, UINT byteOffset, UINT byteCount)
{
  EffectVariableData* d = Data();
  HRESULT hr = CheckRaw(d, data, byteOffset, byteCount);
  if (FAILED(hr))
    return hr;
  if (d->block >= 0)
    std::memcpy(data, mEffect->mBlocks[static_cast<size_t>(d->block)].data.data() + d->blockOffset + byteOffset,
                byteCount);
  else
    std::memcpy(data, d->value.data() + byteOffset, byteCount);
  return S_OK;
}

HRESULT EffectVariable::WriteComponents(const void* values, bool fromFloat, UINT count)
{
  TypeInfo t{};
  if (!values || !ComponentType(Data(), &t))
    return E_FAIL;
  // At most the variable's component count is written, starting at byte 0. For example,
  // SetFloatVector on a vec3 writes 3 components, and only the first element of an array is
  // reached.
  UINT n = std::min(count, t.components);
  std::uint8_t bytes[16] = {};
  for (UINT i = 0; i < n; ++i)
  {
    float f = 0;
    int k = 0;
    if (fromFloat)
      std::memcpy(&f, static_cast<const std::uint8_t*>(values) + i * 4, 4);
    else
      std::memcpy(&k, static_cast<const std::uint8_t*>(values) + i * 4, 4);
    if (t.base == 'f')
    {
      float out = fromFloat ? f : static_cast<float>(k);
      std::memcpy(bytes + i * 4, &out, 4);
    }
    else
    {
      // Float to int truncates toward zero, so 2.7 becomes 2; a bool stores 1 for any nonzero
      // value.
      int out = fromFloat ? static_cast<int>(f) : k;
      if (t.base == 'b')
        out = out != 0;
      std::memcpy(bytes + i * 4, &out, 4);
    }
  }
  return SetRawValue(bytes, 0, n * 4);
}

HRESULT EffectVariable::ReadComponents(void* values, bool toFloat, UINT count)
{
  TypeInfo t{};
  if (!values || !ComponentType(Data(), &t))
    return E_FAIL;
  UINT n = std::min(count, t.components);
  std::uint8_t bytes[16] = {};
  HRESULT hr = GetRawValue(bytes, 0, n * 4);
  if (FAILED(hr))
    return hr;
  for (UINT i = 0; i < n; ++i)
  {
    float f = 0;
    int k = 0;
    std::memcpy(&f, bytes + i * 4, 4);
    std::memcpy(&k, bytes + i * 4, 4);
    if (toFloat)
    {
      float out = t.base == 'f' ? f : static_cast<float>(k);
      std::memcpy(static_cast<std::uint8_t*>(values) + i * 4, &out, 4);
    }
    else
    {
      // Float to int truncates toward zero; ints and bools come back as stored.
      int out = t.base == 'f' ? static_cast<int>(f) : k;
      std::memcpy(static_cast<std::uint8_t*>(values) + i * 4, &out, 4);
    }
  }
  return S_OK;
}

HRESULT EffectVariable::SetFloat(float value) { return WriteComponents(&value, true, 1); }
HRESULT EffectVariable::GetFloat(float* value) { return ReadComponents(value, true, 1); }
HRESULT EffectVariable::SetInt(int value) { return WriteComponents(&value, false, 1); }
HRESULT EffectVariable::GetInt(int* value) { return ReadComponents(value, false, 1); }
HRESULT EffectVariable::SetBool(BOOL value)
{
  int v = value ? 1 : 0;
  return WriteComponents(&v, false, 1);
}
HRESULT EffectVariable::SetFloatVector(const float* values) { return WriteComponents(values, true, 4); }
HRESULT EffectVariable::GetFloatVector(float* values) { return ReadComponents(values, true, 4); }
HRESULT EffectVariable::SetIntVector(const int* values) { return WriteComponents(values, false, 4); }

HRESULT EffectVariable::SetMatrix(const float* values)
{
  // The usual case, a 4 x 4 uniform outside any block: the rows as given.
  EffectVariableData* d = Data();
  // This path goes straight to StoreValue and skips CheckRaw and MatrixLayoutOf.
  if (d && values && d->block < 0 && d->glType == GL_FLOAT_MAT4)
  {
    StoreValue(*d, values, 0, 64);
    return S_OK;
  }
  MatrixLayout m{};
  if (!values || !MatrixLayoutOf(d, &m))
    return E_FAIL;
  auto [n, stride, transpose] = m;
  // The usual case, a 4 x 4 value on 16-byte rows as given: the bytes as they are.
  if (n == 4 && stride == 16 && !transpose)
    return SetRawValue(values, 0, 64);
  // Every draw sets its matrices: the usual 16-byte rows fit on the stack.
  std::array<std::uint8_t, 4 * 16> local{};
  std::vector<std::uint8_t> wide;
  std::uint8_t* bytes = local.data();
  // Only a row stride above 16 (more than 64 bytes) needs heap memory.
  if (n * stride > local.size())
  {
    wide.assign(n * stride, 0);
    bytes = wide.data();
  }
  for (UINT r = 0; r < n; ++r)
    for (UINT c = 0; c < n; ++c)
    {
      // Transposing reads the given rows by column; for example, element (0,1) comes from
      // values[4].
      float f = transpose ? values[c * 4 + r] : values[r * 4 + c];
      std::memcpy(bytes + r * stride + c * 4, &f, 4);
    }
  return SetRawValue(bytes, 0, n * stride);
}

HRESULT EffectVariable::GetMatrix(float* values)
{
  MatrixLayout m{};
  if (!values || !MatrixLayoutOf(Data(), &m))
    return E_FAIL;
  auto [n, stride, transpose] = m;
  std::vector<std::uint8_t> bytes(n * stride, 0);
  HRESULT hr = GetRawValue(bytes.data(), 0, static_cast<UINT>(bytes.size()));
  if (FAILED(hr))
    return hr;
  for (int i = 0; i < 16; ++i)
    values[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  for (UINT r = 0; r < n; ++r)
    for (UINT c = 0; c < n; ++c)
    {
      float f = 0;
      std::memcpy(&f, bytes.data() + r * stride + c * 4, 4);
      values[transpose ? c * 4 + r : r * 4 + c] = f;
    }
  return S_OK;
}

HRESULT EffectVariable::SetMatrixTranspose(const float* values)
{
  if (!values)
    return E_FAIL;
  float t[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      t[r * 4 + c] = values[c * 4 + r];
  // SetMatrix then stores the transposed copy.
  return SetMatrix(t);
}

HRESULT EffectVariable::SetResource(ID3D11ShaderResourceView* view)
{
  EffectVariableData* d = Data();
  if (!d || d->kind != D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE)
    return E_FAIL;
  // Most draws hand over the view held already.
  if (view == d->resource)
    return S_OK;
  // The new view is referenced before the old one is released; the variable holds one reference,
  // which ~Effect releases.
  if (view)
    view->AddRef();
  ReleaseCOM(d->resource);
  d->resource = view;
  // A new texture raises mSharedChanges, which ends any batch open on the effect's passes.
  ++mEffect->mSharedChanges;
  return S_OK;
}

HRESULT EffectVariable::GetResource(ID3D11ShaderResourceView** view)
{
  EffectVariableData* d = Data();
  if (!view)
    return E_INVALIDARG;
  *view = nullptr;
  if (!d || d->kind != D3DX11_EFFECT_VARIABLE_SHADER_RESOURCE)
    return E_FAIL;
  *view = d->resource;
  if (*view)
    (*view)->AddRef();
  return S_OK;
}

}  // namespace d3d11
