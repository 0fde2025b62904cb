/*
 * Tests the Shader wrapper against effect text written into a scratch folder and against the
 * sample game's shader files. The fixture turns the console log on so its history can be counted,
 * suppresses message boxes and creates the folder; Write stores effect text there and returns the
 * wide path a Shader is built from. The tests cover a shader with no effect (every write false, no
 * pass drawn, one failure line), writes that reach declared variables only, drawing each pass of
 * technique 0, warnings that leave the effect usable, and cached variable handles that follow
 * LoadEffect. Tests that draw or compile first build a MeshTestDevice and stop if it is not ok.
 */
#include "TestScratch.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "platform/d3d11/D3DX11Effect.h"
#include "platform/win32/Win32.h"
#include "render/MeshTestDevice.h"
#include "render/Shader.h"
#include "LogCapture.h"

namespace
{
namespace fs = std::filesystem;

// Two passes in technique 0 and three in technique 1, so a draw that used the
// wrong technique shows in the pass count.
const char* const kTwoPassEffect = R"(// test effect
@shared
uniform mat4 gWorld;
uniform vec4 tintColor;
uniform float BlueCamValue;
uniform sampler2D diffuseTexture;
@vertex VS
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION, 1.0) * gWorld; }
@fragment PS
out vec4 fragColor;
void main() { fragColor = texture(diffuseTexture, vec2(0.0)) * tintColor * BlueCamValue; }
@technique First
@pass P0 vertex=VS fragment=PS
@pass P1 vertex=VS fragment=PS
@technique Second
@pass Q0 vertex=VS fragment=PS
@pass Q1 vertex=VS fragment=PS
@pass Q2 vertex=VS fragment=PS
)";

// The pass names a fragment stage no @fragment block declares, so the effect cannot be built and
// the compiler's messages are expected to mention NoSuchStage.
const char* const kBrokenEffect = R"(@vertex VS
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION, 1.0); }
@technique Main
@pass P0 vertex=VS fragment=NoSuchStage
)";

// Each char becomes one wchar_t of the same value; no encoding conversion is done.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class ShaderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Saved so TearDown can restore whatever setting was in force before this suite.
    mConsoleWas = gConsoleEnabled;
    gConsoleEnabled = true;  // the log keeps its history only while the console is on
    ResetLogForTests();
    // Every test here expects failures or warnings, and suppressing message boxes keeps them from
    // halting the run.
    win32::SetMessageBoxesSuppressed(true);
    mDir = fs::path(TestScratchDir()) / "shader-test-files";
    // create_directories does nothing when the folder exists, so runs share it and Write
    // overwrites files of the same name.
    fs::create_directories(mDir);
  }

  void TearDown() override
  {
    // Drops this test's records so later tests do not count them.
    ResetLogForTests();
    gConsoleEnabled = mConsoleWas;
  }

  std::wstring Write(const std::string& name, const std::string& text)
  {
    const fs::path path = mDir / name;
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // handed back for Shader to read.
    std::ofstream(path) << text;
    return Wide(path.string());
  }

  fs::path mDir;
  bool mConsoleWas = false;
};

// Even with no effect a shader carries these four attributes in this order; the types are compared
// as plain ints.
void ExpectDefaultAttributes(const Shader& shader)
{
  const char* names[] = {"ShaderNode", "diffuseTexture", "tintColor", "uvTransform"};
  const int types[] = {4, 2, 1, 3};
  ASSERT_EQ(shader.mShaderAttributes.size(), 4u);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(shader.mShaderAttributes[i].name, names[i]);
    EXPECT_EQ(shader.mShaderAttributes[i].type, types[i]);
  }
}
}  // namespace

TEST_F(ShaderTest, WithoutAnEffectEveryWriteAndDrawIsSkippedAndLoggedOnce)
{
  struct Case
  {
    const char* label;
    std::wstring path;
    const char* compilerText;  // expected in the log when the file was read
  } cases[] = {
      {"missing", Wide((mDir / "no-such-file.fx").string()), nullptr},
      {"empty path", std::wstring(), nullptr},
      {"broken", Write("broken.fx", kBrokenEffect), "NoSuchStage"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    // Cleared per case, so each count of 1 below belongs to this construction alone.
    ResetLogForTests();
    Shader shader(c.path);
    EXPECT_FALSE(shader.HasEffect());
    EXPECT_EQ(shader.mTechnique, nullptr);
    EXPECT_EQ(shader.mFilePath, c.path);
    ExpectDefaultAttributes(shader);

    // The identity matrix doubles as 16 bytes of data for SetRawValue, the size of tintColor's
    // vec4.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(shader.SetMatrix("gWorld", matrix));
    EXPECT_FALSE(shader.SetRawValue("tintColor", matrix, 16));
    EXPECT_FALSE(shader.SetResource("diffuseTexture", nullptr));
    EXPECT_EQ(shader.GetPassCount(), 0u);
    int draws = 0;
    // With no effect the callback is never run, even though the context is null.
    shader.DrawPasses(nullptr, [&] { ++draws; });
    EXPECT_EQ(draws, 0);

    // Exactly one failure line: the writes, the pass count and the draw above add none of their
    // own.
    EXPECT_EQ(CountLogLines("could not be made"), 1);
    EXPECT_EQ(CountLogLines("Shader("), 1) << "the compile failure is traced with \"Shader\"";
    // Only the broken file reaches the compiler; the missing and empty paths fail before any
    // compiler text exists.
    if (c.compilerText)
    {
      EXPECT_GE(CountLogLines(c.compilerText), 1) << "the compiler's messages are logged";
    }
  }
}

TEST_F(ShaderTest, WritesReachDeclaredVariablesOnlyAndDrawsEveryPassOfTechniqueZero)
{
  MeshTestDevice gpu;
  ASSERT_TRUE(gpu.ok());
  Shader shader(Write("two-pass.fx", kTwoPassEffect));
  ASSERT_TRUE(shader.HasEffect());
  ExpectDefaultAttributes(shader);

  // Scale 2, 3, 4 and translation 5, 6, 7 in the last row; all sixteen values are told apart, so a
  // transposed or partial write shows on readback.
  const float world[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
  const float tint[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const float blue = 0.75f;
  EXPECT_TRUE(shader.SetMatrix("gWorld", world));
  EXPECT_TRUE(shader.SetRawValue("tintColor", tint, 16));
  EXPECT_TRUE(shader.SetRawValue("BlueCamValue", &blue, 4));

  float readWorld[16] = {};
  float readTint[4] = {};
  float readBlue = 0;
  // Reads back through the effect itself, not through Shader, so the check is on what actually
  // landed in the variables.
  shader.mFX->GetVariableByName("gWorld")->AsMatrix()->GetMatrix(readWorld);
  shader.mFX->GetVariableByName("tintColor")->GetRawValue(readTint, 0, 16);
  shader.mFX->GetVariableByName("BlueCamValue")->GetRawValue(&readBlue, 0, 4);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(readWorld[i], world[i]);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(readTint[i], tint[i]);
  EXPECT_EQ(readBlue, blue);

  // Names the effect does not declare are ignored.
  EXPECT_FALSE(shader.SetMatrix("gWorldViewProj", world));
  EXPECT_FALSE(shader.SetRawValue("RedCamValue", &blue, 4));
  EXPECT_FALSE(shader.SetResource("normalMap", nullptr));

  // Technique First has two passes and Second three, so 2 here and two draws below show technique
  // 0 was used.
  EXPECT_EQ(shader.GetPassCount(), 2u);
  std::vector<unsigned> drawn;
  // Each call pushes the count of calls before it, so {0, 1} means exactly one call per pass.
  shader.DrawPasses(gpu.context, [&] { drawn.push_back(static_cast<unsigned>(drawn.size())); });
  EXPECT_EQ(drawn, (std::vector<unsigned>{0, 1}));
}

// The variables the engine writes into the sample game's effects, with the sizes it writes.
TEST_F(ShaderTest, SampleEffectsDeclareWhatTheEngineWrites)
{
  MeshTestDevice gpu;
  ASSERT_TRUE(gpu.ok());
  enum Kind
  {
    Matrix,
    Raw,
    Resource
  };
  struct Variable
  {
    const char* name;
    Kind kind;
    unsigned bytes;
  };
  struct Case
  {
    const char* file;
    std::vector<Variable> variables;
  } cases[] = {
      {"QuarnColor.fx",
       {{"gWorld", Matrix, 64},
        {"gWorldViewProj", Matrix, 64},
        {"gWorldInvTranspose", Matrix, 64},
        {"gEyePosW", Raw, 12},
        {"gGlobalAmbient", Raw, 16},
        {"gLightComponents", Raw, 8000},
        {"gNumLights", Raw, 16},
        {"tintColor", Raw, 16},
        {"uvTransform", Matrix, 64},
        {"diffuseTexture", Resource, 0}}},
      {"PostProcessShader.fx", {{"gWorldViewProj", Matrix, 64}, {"BlueCamValue", Raw, 4}, {"RedCamValue", Raw, 4}}},
      {"debug.fx", {{"gWorld", Matrix, 64}, {"gWorldViewProj", Matrix, 64}, {"gWorldInvTranspose", Matrix, 64}}},
  };
  // One zeroed buffer serves every raw write; 8000 bytes is the largest size, gLightComponents'
  // 100 records of 80 bytes, and smaller writes read from its start.
  const std::vector<unsigned char> bytes(8000, 0);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    // The files are read from the source tree, so these checks follow edits to the shipped
    // effects.
    const fs::path path = fs::path(BRIVEL_SOURCE_DIR) / "Assets" / "Shaders" / c.file;
    Shader shader(Wide(path.string()));
    ASSERT_TRUE(shader.HasEffect());
    EXPECT_GE(shader.GetPassCount(), 1u);
    for (const Variable& v : c.variables)
    {
      SCOPED_TRACE(v.name);
      switch (v.kind)
      {
        case Matrix:
          EXPECT_TRUE(shader.SetMatrix(v.name, identity));
          break;
        case Raw:
          EXPECT_TRUE(shader.SetRawValue(v.name, bytes.data(), v.bytes));
          break;
        case Resource:
          // Only the name matters here: a declared resource accepts a null view and reports
          // success.
          EXPECT_TRUE(shader.SetResource(v.name, nullptr));
          break;
      }
    }
  }
}

TEST_F(ShaderTest, WarningsAreLoggedAndTheEffectIsStillUsed)
{
  MeshTestDevice gpu;
  ASSERT_TRUE(gpu.ok());
  // Adds a fragment stage no pass uses; everything else is the two-pass effect, so two passes are
  // still expected.
  const std::string withUnusedStage =
      std::string(kTwoPassEffect) + "@fragment Unused\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  Shader shader(Write("warning.fx", withUnusedStage));
  EXPECT_TRUE(shader.HasEffect());
  EXPECT_EQ(shader.GetPassCount(), 2u);
  // The unused stage gives one warning line naming it, and no failure line, since the effect is
  // still made.
  EXPECT_EQ(CountLogLines("warning"), 1);
  EXPECT_EQ(CountLogLines("Unused"), 1);
  EXPECT_EQ(CountLogLines("could not be made"), 0);
}

// The per-draw transform and light writes go through variables found once:
// they follow the effect loaded, name nothing the effect lacks, and land where
// a write by name lands.
TEST_F(ShaderTest, TransformAndLightVariablesFollowTheLoadedEffect)
{
  MeshTestDevice gpu;
  ASSERT_TRUE(gpu.ok());
  const std::string allFour = R"(@shared
uniform mat4 gWorld;
uniform mat4 gWorldViewProj;
uniform mat4 gWorldInvTranspose;
uniform vec3 gEyePosW;
uniform vec4 gGlobalAmbient;
uniform ivec4 gNumLights;
@vertex VS
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION + gEyePosW, 1.0) * gWorld * gWorldViewProj * gWorldInvTranspose; }
@fragment PS
out vec4 fragColor;
void main() { fragColor = gGlobalAmbient * float(gNumLights.w); }
@technique Main
@pass P0 vertex=VS fragment=PS
)";
  // An empty file leaves the shader without an effect, and both variable sets then hold only null
  // handles.
  Shader shader(Write("missing-for-now.fx", ""));
  EXPECT_FALSE(shader.HasEffect());
  const Shader::TransformVariables none = shader.GetTransformVariables();
  EXPECT_TRUE(!none.world && !none.worldViewProj && !none.worldInvTranspose && !none.eyePosition);
  const Shader::LightVariables noLights = shader.GetLightVariables();
  EXPECT_TRUE(!noLights.globalAmbient && !noLights.lightComponents && !noLights.numLights);

  const float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
  const float eye[3] = {1.5f, -2.0f, 8.0f};
  const float ambient[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  // Four ints to match gNumLights' ivec4, 16 bytes as the engine writes.
  const int counts[4] = {1, 2, 3, 6};
  struct Case
  {
    const char* label;
    std::wstring path;
    bool all;  // whether the effect declares all four variables
  } cases[] = {
      {"gWorld only", Write("two-pass.fx", kTwoPassEffect), false},
      {"all four", Write("all-four.fx", allFour), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    // LoadEffect replaces the effect in the same Shader; the handles fetched next must belong to
    // the new effect, not the old one.
    shader.LoadEffect(c.path);
    ASSERT_TRUE(shader.HasEffect());
    const Shader::TransformVariables& v = shader.GetTransformVariables();
    EXPECT_TRUE(Shader::WriteMatrix(v.world, m));
    // The two-pass effect declares only gWorld among these, so writes through its other handles
    // return false instead of writing.
    EXPECT_EQ(Shader::WriteMatrix(v.worldViewProj, m), c.all);
    EXPECT_EQ(Shader::WriteMatrix(v.worldInvTranspose, m), c.all);
    EXPECT_EQ(Shader::WriteRawValue(v.eyePosition, eye, sizeof(eye)), c.all);
    const Shader::LightVariables& lights = shader.GetLightVariables();
    EXPECT_EQ(Shader::WriteRawValue(lights.globalAmbient, ambient, sizeof(ambient)), c.all);
    EXPECT_EQ(Shader::WriteRawValue(lights.numLights, counts, sizeof(counts)), c.all);
    // Neither effect declares gLightComponents, so that handle is null in both cases.
    EXPECT_EQ(lights.lightComponents, nullptr);

    float read[16] = {};
    // Reading by name finds the matrix written through the cached handle, so both routes reach the
    // same variable.
    shader.mFX->GetVariableByName("gWorld")->AsMatrix()->GetMatrix(read);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(read[i], m[i]);
    if (c.all)
    {
      float readEye[3] = {};
      shader.mFX->GetVariableByName("gEyePosW")->GetRawValue(readEye, 0, sizeof(readEye));
      EXPECT_EQ(std::vector<float>(readEye, readEye + 3), std::vector<float>(eye, eye + 3));
      float readAmbient[4] = {};
      int readCounts[4] = {};
      shader.mFX->GetVariableByName("gGlobalAmbient")->GetRawValue(readAmbient, 0, sizeof(readAmbient));
      shader.mFX->GetVariableByName("gNumLights")->GetRawValue(readCounts, 0, sizeof(readCounts));
      EXPECT_EQ(std::vector<float>(readAmbient, readAmbient + 4), std::vector<float>(ambient, ambient + 4));
      EXPECT_EQ(std::vector<int>(readCounts, readCounts + 4), std::vector<int>(counts, counts + 4));
    }
  }
}
