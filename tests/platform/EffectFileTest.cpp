// The effect file format: parsing, its messages and the GLSL it assembles.

#include "TestScratch.h"
#include "platform/d3d11/D3DX11.h"
#include "platform/d3d11/EffectFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
const char* kMinimal =
    "// comment\n"
    "@shared\n"
    "uniform mat4 gWorldViewProj;\n"
    "uniform sampler2D second;\n"
    "@vertex VS\n"
    "in vec3 POSITION;\n"
    "void main() { gl_Position = vec4(POSITION, 1.0) * gWorldViewProj; }\n"
    "@fragment PS\n"
    "uniform sampler2D first;\n"
    "out vec4 c;\n"
    "void main() { c = texture(second, vec2(0.0)) + texture(first, vec2(0.0)); }\n"
    "@sampler first filter=point address=wrap\n"
    "@technique T\n"
    "@pass P0 vertex=VS fragment=PS cull=none fill=wireframe blend=additive depth=off\n"
    "@pass P1 vertex=VS fragment=PS\n";

// If the path does not open, the stream copies nothing and the result is empty. An empty text
// parses to a "no technique" error, as the error cases show, so a missing asset fails the
// sample-effects test.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(EffectFile, ParsesStagesTechniquesPassesAndStates)
{
  fx::EffectSource fx = fx::ParseEffect(kMinimal, "m.fx");
  // ASSERT stops the test at the first error, and the streamed text shows every message the parser
  // produced.
  ASSERT_FALSE(fx.HasErrors()) << fx.MessagesText();
  // Warnings are also absent: both stages are used by a pass, and "first" names a sampler2D
  // uniform.
  EXPECT_TRUE(fx.messages.empty()) << fx.MessagesText();
  ASSERT_EQ(fx.stages.size(), 2u);
  EXPECT_TRUE(fx.stages[0].vertex);
  EXPECT_FALSE(fx.stages[1].vertex);
  EXPECT_EQ(fx.stages[0].source.firstLine, 6);
  ASSERT_EQ(fx.techniques.size(), 1u);
  ASSERT_EQ(fx.techniques[0].passes.size(), 2u);
  const fx::PassInfo& p0 = fx.techniques[0].passes[0];
  EXPECT_EQ(p0.cull, fx::PassInfo::CullNone);
  EXPECT_TRUE(p0.wireframe);
  EXPECT_EQ(p0.blend, fx::PassInfo::BlendAdditive);
  EXPECT_EQ(p0.depth, fx::PassInfo::DepthOff);
  const fx::PassInfo& p1 = fx.techniques[0].passes[1];
  // P1 sets no states, so it takes the defaults: back culling, solid fill, BlendKeep and
  // DepthKeep.
  EXPECT_EQ(p1.cull, fx::PassInfo::CullBack);
  EXPECT_FALSE(p1.wireframe);
  EXPECT_EQ(p1.blend, fx::PassInfo::BlendKeep);
  EXPECT_EQ(p1.depth, fx::PassInfo::DepthKeep);
  ASSERT_NE(fx.FindSampler("first"), nullptr);
  EXPECT_TRUE(fx.FindSampler("first")->pointFilter);
  EXPECT_EQ(fx.FindSampler("first")->address, fx::SamplerInfo::Wrap);
  // Texture slots follow declaration order in the file.
  EXPECT_EQ(fx.TextureSlots(), (std::vector<std::string>{"second", "first"}));
}

TEST(EffectFile, AssembledVertexStageKeepsFileLinesAndConvertsClipSpace)
{
  fx::EffectSource fx = fx::ParseEffect(kMinimal, "m.fx");
  std::string vs = fx.AssembleStage(fx.stages[0]);
  // An rfind anchored at position 0 checks that the text starts with this string, so the version
  // line must come first.
  EXPECT_EQ(vs.rfind("#version 330 core\n", 0), 0u);
  EXPECT_NE(vs.find("#line 3\n"), std::string::npos);
  EXPECT_NE(vs.find("#line 6\n"), std::string::npos);
  // Depth is remapped from the 0..w range to -w..w: z = 0 gives -w, and z = w gives w.
  EXPECT_NE(vs.find("gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;"), std::string::npos);
  EXPECT_NE(vs.find("gl_Position.y = -gl_Position.y;"), std::string::npos);
  std::string ps = fx.AssembleStage(fx.stages[1]);
  // Only the vertex stage gets the clip-space lines; the fragment stage never mentions
  // gl_Position.
  EXPECT_EQ(ps.find("gl_Position"), std::string::npos);
}

TEST(EffectFile, ReportsProblemsWithTheirLines)
{
  struct Case
  {
    const char* text;
    // The file line the message must carry. Problems that belong to the whole file, such as a
    // technique without a pass or an empty text, are reported at 0.
    int line;
    bool error;
    const char* says;
  };
  const std::string stages = "@vertex VS\nvoid main(){}\n@fragment PS\nvoid main(){}\n";  // lines 1-4
  // Stages are looked up by name and by kind. "vertex=PS" fails because PS is a fragment stage,
  // even though the name exists.
  const Case cases[] = {
      {"@vertex VS\n@frobnicate\n@technique T\n@pass P vertex=VS fragment=VS\n", 2, true, "unknown directive"},
      {"@pass P vertex=VS fragment=PS\n", 1, true, "outside a technique"},
      {"@technique T\n@pass P vertex=VS\n", 2, true, "needs vertex= and fragment="},
      {"@technique T\n@pass P vertex=VS fragment=PS cull=sideways\n", 2, true, "unknown pass setting"},
      {"float x;\n@technique T\n", 1, true, "text outside a GLSL section"},
      {"@technique T\n@pass P vertex=NO fragment=PS\n", 2, true, "no vertex stage \"NO\""},
      {"@technique T\n@pass P vertex=PS fragment=PS\n", 2, true, "no vertex stage \"PS\""},
      {"@vertex VS\n@technique T\n", 0, true, "has no pass"},
      {"@sampler s filter=fuzzy\n@technique T\n", 1, true, "unknown sampler setting"},
      {"", 0, true, "no technique"},
  };
  for (const Case& c : cases)
  {
    fx::EffectSource fx = fx::ParseEffect(c.text, "bad.fx");
    EXPECT_TRUE(fx.HasErrors()) << c.text;
    bool found = false;
    for (const fx::Message& m : fx.messages)
      found = found || (m.line == c.line && m.error == c.error && m.text.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << c.text << "\n" << fx.MessagesText();
  }
  // Warnings alone leave the effect usable.
  fx::EffectSource warned = fx::ParseEffect(
      stages + "@vertex Unused\nvoid main(){}\n@sampler nothing\n@technique T\n@pass P vertex=VS fragment=PS\n",
      "w.fx");
  // Warnings alone never set HasErrors.
  EXPECT_FALSE(warned.HasErrors()) << warned.MessagesText();
  std::string text = warned.MessagesText();
  // Each message is formatted as "file(line): severity: text", using the name passed to
  // ParseEffect.
  EXPECT_NE(text.find("w.fx(5): warning: stage \"Unused\" is used by no pass"), std::string::npos) << text;
  EXPECT_NE(text.find("warning: @sampler \"nothing\" names no sampler2D uniform"), std::string::npos) << text;
}

TEST(EffectFile, DeclaredUniformsAreListedInFileOrder)
{
  fx::EffectSource fx = fx::ParseEffect(
      "@shared\nuniform vec3 gEyePosW;\nuniform float w[4];\nuniform sampler2D t;\n"
      "layout(std140) uniform B { vec4 inBlock; };\n"
      "@vertex VS\nuniform mat4 m;\nvoid main(){}\n@fragment PS\nvoid main(){}\n@technique T\n"
      "@pass P vertex=VS fragment=PS\n",
      "d.fx");
  std::vector<fx::DeclaredUniform> u = fx.DeclaredUniforms();
  // Only three are listed: the sampler2D "t" and the block member "inBlock" are left out.
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0].name, "gEyePosW");
  EXPECT_EQ(u[0].type, "vec3");
  EXPECT_EQ(u[1].name, "w");
  // For "w[4]", the array length is kept apart from the name.
  EXPECT_EQ(u[1].arraySize, 4);
  EXPECT_EQ(u[2].name, "m");
}

TEST(EffectFile, SampleGameEffectsParseCleanly)
{
  for (const char* name : {"QuarnColor.fx", "PostProcessShader.fx", "debug.fx"})
  {
    std::string path = std::string(BRIVEL_SOURCE_DIR) + "/Assets/Shaders/" + name;
    fx::EffectSource fx = fx::ParseEffect(ReadFile(path), name);
    // The shipped effects must parse without any message, warnings included.
    EXPECT_TRUE(fx.messages.empty()) << fx.MessagesText();
    ASSERT_FALSE(fx.techniques.empty()) << name;
    EXPECT_FALSE(fx.techniques[0].passes.empty()) << name;
  }
}

TEST(EffectFile, CompileWithoutContextChecksTheFormatAndReportsMessages)
{
  // No GL context is current in this test: only the format is checked.
  std::string dir = TestScratchDir() + "/";
  std::string good = dir + "compile_good.fx";
  std::string bad = dir + "compile_bad.fx";
  // This is kMinimal plus a stage that no pass uses, so the compile succeeds but produces a
  // warning.
  std::ofstream(good) << kMinimal << "@vertex Spare\nvoid main(){}\n";
  std::ofstream(bad) << "@technique T\n@pass P vertex=VS\n";

  ID3D10Blob* code = nullptr;
  ID3D10Blob* errors = nullptr;
  HRESULT hr =
      D3DX11CompileFromFile(good.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0, nullptr, &code, &errors, nullptr);
  // A file with warnings still compiles to S_OK, and the warnings are returned in the errors blob.
  EXPECT_EQ(hr, S_OK);
  ASSERT_NE(code, nullptr);
  ASSERT_NE(errors, nullptr);  // the unused stage is a warning, still reported
  EXPECT_NE(std::string(static_cast<char*>(errors->GetBufferPointer())).find("warning"), std::string::npos);
  // Both blobs are released before the pointers are reused by the next call.
  code->Release();
  errors->Release();

  hr = D3DX11CompileFromFile(bad.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0, nullptr, &code, &errors, nullptr);
  // On a format error, no code blob is returned; only the messages are, each prefixed with the
  // file name that was passed in.
  EXPECT_EQ(hr, D3DX11_ERR_INVALID_DATA);
  EXPECT_EQ(code, nullptr);
  ASSERT_NE(errors, nullptr);
  EXPECT_NE(std::string(static_cast<char*>(errors->GetBufferPointer())).find("compile_bad.fx(2): error"),
            std::string::npos);
  errors->Release();

  std::wstring missing = L"no/such/file.fx";
  HRESULT reported = S_OK;
  hr = D3DX11CompileFromFileW(missing.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0, nullptr, &code, &errors,
                              &reported);
  // A missing file is reported both as the return value and through the last out-parameter.
  EXPECT_EQ(hr, D3D11_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reported, hr);
  if (errors)
    errors->Release();
  // The "fx_4_0" profile is refused with E_INVALIDARG before the file is parsed.
  EXPECT_EQ(
      D3DX11CompileFromFile(good.c_str(), nullptr, nullptr, nullptr, "fx_4_0", 0, 0, nullptr, &code, nullptr, nullptr),
      E_INVALIDARG);
}

TEST(EffectFile, PerDrawAndSpecialisedUniformsMustBeUsableInTheirForms)
{
  // Each case: the declarations and a @shared function, then the two directives.
  struct Case
  {
    const char* shared;
    const char* directives;
    // The number of @perdraw and @specialize names expected to be accepted.
    size_t perDraw, specialised;
    const char* why;
  };
  // Case 2: gWorld is read by a @shared function, so it cannot be per-draw, but counts is still
  // taken. Case 3: an array is refused for per-draw, and an int read in @shared is refused for
  // specialisation. Case 4: an undeclared name and a float are refused.
  const Case cases[] = {
      {"uniform mat4 gWorld;\nuniform vec4 tint;\nuniform ivec4 counts;\n",
       "@perdraw gWorld tint\n@specialize counts\n", 2, 1, "matrix, vector and integer vector are taken"},
      {"uniform mat4 gWorld;\nuniform ivec4 counts;\nvec4 F(vec4 p) { return p * gWorld; }\n",
       "@perdraw gWorld\n@specialize counts\n", 0, 1, "read by a @shared function"},
      {"uniform vec4 tints[4];\nuniform int n;\nint G() { return n; }\n", "@perdraw tints\n@specialize n\n", 0, 0,
       "an array, and an int read in @shared"},
      {"uniform vec4 tint;\nuniform float f;\n", "@perdraw missing\n@specialize f\n", 0, 0, "undeclared, and a float"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.why);
    const std::string text = std::string("@shared\n") + c.shared +
                             "@vertex VS\nin vec3 POSITION;\nvoid main() { gl_Position = vec4(POSITION, 1.0); }\n"
                             "@fragment PS\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n" +
                             c.directives + "@technique T\n@pass P vertex=VS fragment=PS\n";
    fx::EffectSource fx = fx::ParseEffect(text, "d.fx");
    ASSERT_FALSE(fx.HasErrors()) << fx.MessagesText();
    std::vector<fx::Message> messages;
    // The fragment stage is passed in, so each value can record whether that stage reads it.
    EXPECT_EQ(fx.PerDrawValues(fx.stages[1], messages).size(), c.perDraw);
    EXPECT_EQ(fx.SpecializedUniforms(messages).size(), c.specialised);
    // Each directive that yields nothing adds one message. In case 2, no per-draw value and one
    // specialised uniform give 1 message.
    const size_t refused = (c.perDraw == 0 ? 1u : 0u) + (c.specialised == 0 ? 1u : 0u);
    EXPECT_EQ(messages.size(), refused);
  }
}

TEST(EffectFile, MergedFormReadsPerDrawValuesAndConstantsInPlaceOfUniforms)
{
  const char* text =
      "@shared\n"
      "uniform mat4 gWorld;\n"
      "uniform vec4 tint;\n"
      "uniform ivec4 counts;\n"
      "@vertex VS\n"
      "in vec3 POSITION;\n"
      "void main() { gl_Position = vec4(POSITION, 1.0) * gWorld; }\n"
      "@fragment PS\n"
      "out vec4 o;\n"
      "void main() { o = tint * float(counts.w); }\n"
      "@perdraw gWorld tint\n"
      "@specialize counts\n"
      "@technique T\n"
      "@pass P vertex=VS fragment=PS\n";
  fx::EffectSource fx = fx::ParseEffect(text, "m.fx");
  ASSERT_FALSE(fx.HasErrors()) << fx.MessagesText();
  std::vector<fx::Message> messages;
  const std::vector<fx::PerDrawValue> values = fx.PerDrawValues(fx.stages[1], messages);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].texel, 0u);
  // A mat4 takes four texels, so gWorld covers texels 0 to 3 and tint starts at texel 4.
  EXPECT_EQ(values[0].texels, 4u);
  EXPECT_FALSE(values[0].usedByFragment);
  EXPECT_EQ(values[1].texel, 4u);
  EXPECT_TRUE(values[1].usedByFragment);
  // Each constant is given as a type, a name and the GLSL expression that replaces the uniform's
  // value.
  const std::vector<fx::Constant> constants = {{"ivec4", "counts", "ivec4(0, 0, 0, 2)"}};

  // 5 is the number of texels per draw (4 for gWorld plus 1 for tint), so each instance's values
  // start 5 texels after the previous instance's.
  const std::string vertex = fx.AssembleForm(fx.stages[0], values, 5, constants);
  // The uniform's name is redirected by a define, so the stage's own code stays unchanged.
  EXPECT_NE(vertex.find("#define gWorld brivel_d_gWorld"), std::string::npos) << vertex;
  EXPECT_NE(vertex.find("gl_InstanceID * 5"), std::string::npos) << vertex;
  // tint is read by the fragment stage, so the vertex stage copies it into a varying.
  EXPECT_NE(vertex.find("brivel_f_tint = brivel_d_tint;"), std::string::npos) << vertex;
  // A specialised uniform becomes a compile-time constant holding the given value.
  EXPECT_NE(vertex.find("const ivec4 brivel_c_counts = ivec4(0, 0, 0, 2);"), std::string::npos) << vertex;
  const std::string fragment = fx.AssembleForm(fx.stages[1], values, 5, constants);
  // The varying is flat, so every fragment of a draw gets the value unchanged, without
  // interpolation.
  EXPECT_NE(fragment.find("flat in vec4 brivel_f_tint;"), std::string::npos) << fragment;
  // gWorld is not read by the fragment stage, so no varying is made for it.
  EXPECT_EQ(fragment.find("brivel_f_gWorld"), std::string::npos) << fragment;
  // Without per-draw values or constants the stage is the plain one.
  EXPECT_EQ(fx.AssembleForm(fx.stages[0], {}, 0, {}), fx.AssembleStage(fx.stages[0]));
}
