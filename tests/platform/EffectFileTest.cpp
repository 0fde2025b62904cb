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
  ASSERT_FALSE(fx.HasErrors()) << fx.MessagesText();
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
  EXPECT_EQ(vs.rfind("#version 330 core\n", 0), 0u);
  EXPECT_NE(vs.find("#line 3\n"), std::string::npos);
  EXPECT_NE(vs.find("#line 6\n"), std::string::npos);
  EXPECT_NE(vs.find("gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;"), std::string::npos);
  EXPECT_NE(vs.find("gl_Position.y = -gl_Position.y;"), std::string::npos);
  std::string ps = fx.AssembleStage(fx.stages[1]);
  EXPECT_EQ(ps.find("gl_Position"), std::string::npos);
}

TEST(EffectFile, ReportsProblemsWithTheirLines)
{
  struct Case
  {
    const char* text;
    int line;
    bool error;
    const char* says;
  };
  const std::string stages = "@vertex VS\nvoid main(){}\n@fragment PS\nvoid main(){}\n";  // lines 1-4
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
  EXPECT_FALSE(warned.HasErrors()) << warned.MessagesText();
  std::string text = warned.MessagesText();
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
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0].name, "gEyePosW");
  EXPECT_EQ(u[0].type, "vec3");
  EXPECT_EQ(u[1].name, "w");
  EXPECT_EQ(u[1].arraySize, 4);
  EXPECT_EQ(u[2].name, "m");
}

TEST(EffectFile, SampleGameEffectsParseCleanly)
{
  for (const char* name : {"QuarnColor.fx", "PostProcessShader.fx", "debug.fx"})
  {
    std::string path = std::string(BRIVEL_SOURCE_DIR) + "/Assets/Shaders/" + name;
    fx::EffectSource fx = fx::ParseEffect(ReadFile(path), name);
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
  std::ofstream(good) << kMinimal << "@vertex Spare\nvoid main(){}\n";
  std::ofstream(bad) << "@technique T\n@pass P vertex=VS\n";

  ID3D10Blob* code = nullptr;
  ID3D10Blob* errors = nullptr;
  HRESULT hr = D3DX11CompileFromFile(good.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0, nullptr, &code,
                                     &errors, nullptr);
  EXPECT_EQ(hr, S_OK);
  ASSERT_NE(code, nullptr);
  ASSERT_NE(errors, nullptr);  // the unused stage is a warning, still reported
  EXPECT_NE(std::string(static_cast<char*>(errors->GetBufferPointer())).find("warning"), std::string::npos);
  code->Release();
  errors->Release();

  hr = D3DX11CompileFromFile(bad.c_str(), nullptr, nullptr, nullptr, "fx_5_0", 0, 0, nullptr, &code, &errors,
                             nullptr);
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
  EXPECT_EQ(hr, D3D11_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reported, hr);
  if (errors)
    errors->Release();
  EXPECT_EQ(D3DX11CompileFromFile(good.c_str(), nullptr, nullptr, nullptr, "fx_4_0", 0, 0, nullptr, &code, nullptr,
                                  nullptr),
            E_INVALIDARG);
}
