#pragma once
// The effect file format: text with GLSL 330 stages and techniques of passes.
//
//   // a comment line (outside the GLSL sections)
//   @shared                      GLSL put in front of every stage (uniforms, structs, functions)
//   @vertex VS                   a vertex stage named VS (GLSL; vertex inputs are named after
//                                their semantics: POSITION, COLOR, TEXCOORD_ONE, NORMAL)
//   @fragment PS                 a fragment stage named PS (GLSL)
//   @sampler diffuseTexture filter=linear address=wrap
//                                sampling of one sampler2D (filter linear|point, address wrap|clamp|mirror;
//                                default linear and clamp)
//   @technique Main
//   @pass P0 vertex=VS fragment=PS cull=none fill=solid
//                                a pass of the technique above; optional states: cull=none|back|front
//                                (default back: clockwise triangles on screen face the viewer),
//                                fill=solid|wireframe (default solid), blend=off|alpha|additive and
//                                depth=on|off|read (left as bound when not named)
//   @perdraw gWorld tintColor    plain uniforms (float, vec2-4, mat4) that change from one draw to the
//                                next: consecutive draws that differ in nothing else may be merged
//                                into one instanced draw. Use them in stage sections only, not in
//                                @shared functions.
//   @specialize gNumLights       int or ivec2-4 uniforms whose values decide how much work the stages do
//                                (a loop count, a number of textures): each set of values they take gets
//                                programs of its own in which they are constants, so work that cannot
//                                change a pixel is compiled away. Use them in stage sections only.
//
// A line whose first non-blank character is '@' is a directive; every other
// line belongs to the GLSL section above it. Directives and their keys are
// case-sensitive. The layer writes "#version 330 core" itself and, after the
// vertex stage's main, turns Direct3D clip space (depth 0..1, rows from the
// top) into GL's.

#include <string>
#include <vector>

namespace fx
{

struct SourceBlock
{
  std::string text;
  int firstLine = 0;  // line of the file where the text starts
};

struct Stage
{
  std::string name;
  bool vertex = true;
  SourceBlock source;
};

struct SamplerInfo
{
  std::string name;
  bool pointFilter = false;
  enum Address
  {
    Clamp,
    Wrap,
    Mirror
  } address = Clamp;
};

struct PassInfo
{
  std::string name;
  std::string vertex;
  std::string fragment;
  enum Cull
  {
    CullBack,
    CullNone,
    CullFront
  } cull = CullBack;
  bool wireframe = false;
  enum Blend
  {
    BlendKeep,
    BlendOff,
    BlendAlpha,
    BlendAdditive
  } blend = BlendKeep;
  enum Depth
  {
    DepthKeep,
    DepthOn,
    DepthOff,
    DepthRead
  } depth = DepthKeep;
  int line = 0;
};

struct TechniqueInfo
{
  std::string name;
  std::vector<PassInfo> passes;
};

struct Message
{
  int line = 0;
  bool error = true;
  std::string text;
};

struct DeclaredUniform
{
  std::string type;  // GLSL type name: float, vec3, mat4, ...
  std::string name;
  int arraySize = 0;  // 0 when not an array
};

// One per-draw value in the merged form of a pass: read from `texels` RGBA32F
// texels at `texel` of the draw's record.
struct PerDrawValue
{
  std::string type;
  std::string name;
  unsigned texel = 0;
  unsigned texels = 1;
  bool usedByFragment = false;
};

// A uniform turned into a constant of a specialised form.
struct Constant
{
  std::string type;
  std::string name;
  std::string value;  // GLSL text, e.g. ivec4(0, 0, 0, 0)
};

struct EffectSource
{
  std::string fileName;
  std::vector<SourceBlock> shared;
  std::vector<Stage> stages;
  std::vector<SamplerInfo> samplers;
  std::vector<TechniqueInfo> techniques;
  std::vector<std::string> perDraw;     // names given to @perdraw
  std::vector<std::string> specialize;  // names given to @specialize
  std::vector<Message> messages;

  bool HasErrors() const;
  const Stage* FindStage(const std::string& name) const;
  const SamplerInfo* FindSampler(const std::string& name) const;
  // The full GLSL of one stage: version line, shared blocks and the stage,
  // with #line marks so GL's messages carry the file's line numbers.
  std::string AssembleStage(const Stage& stage) const;
  // The per-draw values of the merged form, texels in @perdraw order; empty
  // (with a warning in `messages`) when the effect names none or one cannot
  // be merged. `fragment` is the fragment stage of the pass.
  std::vector<PerDrawValue> PerDrawValues(const Stage& fragment, std::vector<Message>& messages) const;
  // The @specialize uniforms (int, ivec2-4); empty with a warning when one cannot be.
  std::vector<DeclaredUniform> SpecializedUniforms(std::vector<Message>& messages) const;
  // A stage as AssembleStage makes it, with `constants` in place of their
  // uniforms and, when `values` is not empty, in the merged form: each
  // per-draw value comes from the texel buffer "brivel_perDraw" at
  // gl_InstanceID's record of `stride` texels (vertex stage) or from a flat
  // input the vertex stage fills (fragment stage).
  std::string AssembleForm(const Stage& stage, const std::vector<PerDrawValue>& values, unsigned stride,
                           const std::vector<Constant>& constants) const;
  // "file(line): error: text" / "file(line): warning: text", one per line.
  std::string MessagesText() const;
  // sampler2D uniforms in the order the file declares them; their index is
  // the texture slot they read (the slot PSSetShaderResources sets).
  std::vector<std::string> TextureSlots() const;
  // Plain uniforms outside blocks (scalars, vectors, matrices), in file
  // order: they are effect variables even where GL drops unused ones.
  std::vector<DeclaredUniform> DeclaredUniforms() const;
};

// Parses effect text; problems are listed in messages (never throws).
EffectSource ParseEffect(const std::string& text, const std::string& fileName);

}  // namespace fx
