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
  enum Address { Clamp, Wrap, Mirror } address = Clamp;
};

struct PassInfo
{
  std::string name;
  std::string vertex;
  std::string fragment;
  enum Cull { CullBack, CullNone, CullFront } cull = CullBack;
  bool wireframe = false;
  enum Blend { BlendKeep, BlendOff, BlendAlpha, BlendAdditive } blend = BlendKeep;
  enum Depth { DepthKeep, DepthOn, DepthOff, DepthRead } depth = DepthKeep;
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

struct EffectSource
{
  std::string fileName;
  std::vector<SourceBlock> shared;
  std::vector<Stage> stages;
  std::vector<SamplerInfo> samplers;
  std::vector<TechniqueInfo> techniques;
  std::vector<Message> messages;

  bool HasErrors() const;
  const Stage* FindStage(const std::string& name) const;
  const SamplerInfo* FindSampler(const std::string& name) const;
  // The full GLSL of one stage: version line, shared blocks and the stage,
  // with #line marks so GL's messages carry the file's line numbers.
  std::string AssembleStage(const Stage& stage) const;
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
