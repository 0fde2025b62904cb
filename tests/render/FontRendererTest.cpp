/*
 * Tests how CFontRenderer::FillTextMesh turns a string into glyph quads in a Mesh, and how
 * CopyFrom copies text settings. Each test sets fields on one default font, and the Build helper
 * fills the mesh and reduces each six-vertex quad to a bottom-left position, a top-left texture
 * coordinate and a colour. The cases cover quad layout, escapes for newline, tab and colour, size
 * and spacing, characters outside the atlas, and cutting text that is too long for the mesh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "render/CFontRenderer.h"
#include "render/Mesh.h"

namespace
{

// The atlas the engine ships: 64 cells across, 2 down.
constexpr float kAtlasW = 4096.0f, kAtlasH = 128.0f;
// One cell's size in texture coordinates is 64/4096 = 1/64 across and 64/128 = 0.5 down, so cell n
// of row r starts at u = n * kSw, v = r * kSh.
constexpr float kSw = 64.0f / kAtlasW, kSh = 64.0f / kAtlasH;

struct Glyph
{
  float x, y;  // bottom-left corner
  float u, v;  // top-left texture coordinate
  Color color;
};

class FontRendererTest : public ::testing::Test
{
protected:
  void SetUp() override { font.SetDefaults(); }

  // Each run of six vertices is read as one quad. Vertex 0 is the bottom-left corner and vertex 1
  // the top-left, as the layout test's corner order shows. The loop stops before a partial quad
  // even if the size check fails.
  std::vector<Glyph> Build(const std::string& s)
  {
    font.text.FromStr(s);
    font.FillTextMesh(mesh, kAtlasW, kAtlasH);
    std::vector<Glyph> glyphs;
    EXPECT_EQ(mesh.mVertices.size() % 6, 0u);
    for (size_t i = 0; i + 5 < mesh.mVertices.size(); i += 6)
    {
      const Vertex& bl = mesh.mVertices[i];
      const Vertex& tl = mesh.mVertices[i + 1];
      glyphs.push_back({bl.mPosition.x, bl.mPosition.y, tl.mTextureCoords.x, tl.mTextureCoords.y, bl.mColor});
    }
    return glyphs;
  }

  CFontRenderer font;
  Mesh mesh{"TextMesh", true};
};

TEST_F(FontRendererTest, QuadLayoutOfOneGlyph)
{
  font.font_Size = 2.0f;
  font.font_Color = Color(0.2f, 0.4f, 0.6f, 1.0f);
  Build("A");  // code 65: cell 33 of row 0

  ASSERT_EQ(mesh.mVertices.size(), 6u);
  ASSERT_EQ(mesh.mIndices.size(), 6u);
  // Cell 33 of row 0 gives u = 33/64 and v = 0.
  const float u = 33 * kSw, v = 0.0f;
  // The quad is two triangles, (bottom-left, top-left, bottom-right) and (bottom-right, top-left,
  // top-right), spanning 0 to 2 at font size 2. Texture v grows downward, so the bottom corners
  // use v + kSh.
  struct Expect
  {
    float x, y, u, v;
  } corners[6] = {
      {0, 0, u, v + kSh},       {0, 2, u, v}, {2, 0, u + kSw, v + kSh},
      {2, 0, u + kSw, v + kSh}, {0, 2, u, v}, {2, 2, u + kSw, v},
  };
  for (int i = 0; i < 6; ++i)
  {
    const Vertex& vx = mesh.mVertices[i];
    EXPECT_FLOAT_EQ(vx.mPosition.x, corners[i].x) << i;
    EXPECT_FLOAT_EQ(vx.mPosition.y, corners[i].y) << i;
    EXPECT_FLOAT_EQ(vx.mPosition.z, 0.0f) << i;
    EXPECT_FLOAT_EQ(vx.mTextureCoords.x, corners[i].u) << i;
    EXPECT_FLOAT_EQ(vx.mTextureCoords.y, corners[i].v) << i;
    EXPECT_FLOAT_EQ(vx.mNormal.z, -1.0f) << i;
    EXPECT_FLOAT_EQ(vx.mColor.g, 0.4f) << i;
    // Indices run 0 to 5, one per vertex, with no vertex shared between the triangles.
    EXPECT_EQ(mesh.mIndices[i], i);
  }
  EXPECT_EQ(mesh.mVertexCount, 6u);
  EXPECT_EQ(mesh.mIndexCount, 6u);
}

TEST_F(FontRendererTest, EscapesPlaceAndColourGlyphs)
{
  font.tab_Space = 4;
  struct Case
  {
    const char* text;
    std::vector<std::pair<float, float>> positions;
    float width, height;
  } cases[] = {
      {"hello", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 5, 1},
      {"a\\nb", {{0, 0}, {0, -1}}, 1, 2},
      {"\\Tx", {{4, 0}}, 5, 1},
      {"ab\\ncde\\n\\nf", {{0, 0}, {1, 0}, {0, -1}, {1, -1}, {2, -1}, {0, -3}}, 3, 4},
      {"\\q", {{0, 0}, {1, 0}}, 2, 1},  // unknown escape: both characters drawn
      {"a\\", {{0, 0}, {1, 0}}, 2, 1},  // trailing backslash drawn
      {"\\W\\R\\G\\B\\F", {}, 0, 1},    // colour escapes draw nothing
      {"", {}, 0, 1},
  };
  // With the defaults each glyph advances one unit and each line one unit down. A tab of 4 puts x
  // at column 4 (width 5), and the two newlines after "cde" put f at y = -3 (height 4).
  for (const Case& c : cases)
  {
    const std::vector<Glyph> glyphs = Build(c.text);
    ASSERT_EQ(glyphs.size(), c.positions.size()) << c.text;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
      EXPECT_FLOAT_EQ(glyphs[i].x, c.positions[i].first) << c.text << " #" << i;
      EXPECT_FLOAT_EQ(glyphs[i].y, c.positions[i].second) << c.text << " #" << i;
    }
    EXPECT_FLOAT_EQ(font.mTextWidth, c.width) << c.text;
    EXPECT_FLOAT_EQ(font.mTextHeight, c.height) << c.text;
  }

  // The unknown escape draws the backslash's own cell (code 92: cell 60) then q (code 113: cell 81).
  const std::vector<Glyph> q = Build("\\q");
  EXPECT_FLOAT_EQ(q[0].u, 60 * kSw);
  EXPECT_FLOAT_EQ(q[0].v, 0.0f);
  // Code 113 lies past the first 64 cells: 113 - 64 = 49 is cell 49, which is 81 & 63 = 17 here
  // because 81 is used as the code's cell index, on row 1, so v = kSh.
  EXPECT_FLOAT_EQ(q[1].u, (81 & 63) * kSw);
  EXPECT_FLOAT_EQ(q[1].v, kSh);
}

TEST_F(FontRendererTest, ColourEscapesSwitchTheCurrentColour)
{
  font.font_Color = Color(0.5f, 0.5f, 0.5f, 1.0f);
  // Each escape changes the colour of the glyphs after it. \F returns to font_Color, as the grey
  // expected for f shows.
  const std::vector<Glyph> g = Build("a\\Rb\\Gc\\Bd\\We\\Ff");
  ASSERT_EQ(g.size(), 6u);
  const Color expected[6] = {{0.5f, 0.5f, 0.5f, 1}, {1, 0, 0, 1}, {0, 1, 0, 1},
                             {0, 0, 1, 1},          {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}};
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_FLOAT_EQ(g[i].color.r, expected[i].r) << i;
    EXPECT_FLOAT_EQ(g[i].color.g, expected[i].g) << i;
    EXPECT_FLOAT_EQ(g[i].color.b, expected[i].b) << i;
  }
  // Colour escapes take no column.
  EXPECT_FLOAT_EQ(g[5].x, 5.0f);
}

TEST_F(FontRendererTest, SizeAndSpacingScaleTheLayout)
{
  font.font_Size = 2.0f;
  font.character_Spacing = 0.5f;
  font.line_Spacing = 1.0f;
  const std::vector<Glyph> g = Build("ab\\nc");
  ASSERT_EQ(g.size(), 3u);
  // Size 2 plus spacing 0.5 gives an advance of 2.5, so the width is two advances (5). Size 2 plus
  // line spacing 1 gives a line step of 3, so the height is two lines (6).
  EXPECT_FLOAT_EQ(g[1].x, 2.5f);
  EXPECT_FLOAT_EQ(g[2].y, -3.0f);
  EXPECT_FLOAT_EQ(font.mTextWidth, 5.0f);
  EXPECT_FLOAT_EQ(font.mTextHeight, 6.0f);
}

TEST_F(FontRendererTest, CharactersOutsideTheAtlasDrawTheBlankCell)
{
  // The explicit length keeps all three bytes: 'x', a tab and the byte 0xC3. Both of the last two
  // map to u = v = 0.
  const std::vector<Glyph> g = Build(std::string("x\t\xC3", 3));
  ASSERT_EQ(g.size(), 3u);
  for (int i = 1; i < 3; ++i)
  {
    EXPECT_FLOAT_EQ(g[i].u, 0.0f);
    EXPECT_FLOAT_EQ(g[i].v, 0.0f);
  }
}

// The shared text mesh holds 30000 vertices: a longer text keeps the first 5000
// glyphs and says once that it was cut.
TEST_F(FontRendererTest, OverlongTextIsCutAtTheMeshCapacityAndLoggedOnce)
{
  // The console flag is switched on for this test and restored at the end.
  const bool console = gConsoleEnabled;
  gConsoleEnabled = true;
  ResetLogForTests();

  // 5003 glyphs would need 30018 vertices. Only 5000 fit, and the width of 5000 shows the cut
  // glyphs add nothing to the width.
  const std::string longText(5003, 'x');
  Build(longText);
  EXPECT_EQ(mesh.mVertices.size(), Mesh::kTextMeshVertices);
  EXPECT_EQ(mesh.mIndices.size(), Mesh::kTextMeshVertices);
  EXPECT_FLOAT_EQ(font.mTextWidth, 5000.0f);
  Build(longText);  // rebuilt next frame: no second line

  size_t cutLines = 0;
  for (const auto& record : GetLogHistory())
    if (record.line.find("cut") != std::string::npos)
      ++cutLines;
  EXPECT_EQ(cutLines, 1u);

  // 5000 glyphs times 6 is exactly 30000 vertices.
  Build(std::string(5000, 'x'));  // fits exactly
  EXPECT_EQ(mesh.mVertices.size(), Mesh::kTextMeshVertices);
  gConsoleEnabled = console;
}

TEST_F(FontRendererTest, CopyFromTakesTextSettings)
{
  font.text.FromStr("score");
  font.font_Size = 3.0f;
  font.tab_Space = 2;
  font.anchor_Point = {1.0f, 2.0f, 3.0f};
  font.blendState = 1;
  CFontRenderer other;
  other.SetDefaults();
  // The copy takes the text and each setting checked below, while myType stays "CFontRenderer".
  other.CopyFrom(font);
  EXPECT_EQ(other.text.Str(), "score");
  EXPECT_FLOAT_EQ(other.font_Size, 3.0f);
  EXPECT_EQ(other.tab_Space, 2);
  EXPECT_FLOAT_EQ(other.anchor_Point.z, 3.0f);
  EXPECT_EQ(other.blendState, 1);
  EXPECT_EQ(other.myType, "CFontRenderer");
}

}  // namespace
