/*
 * Turns the text string into quads on the shared text mesh. Draw forwards the font colour to the
 * material, rebuilds the mesh through BuildTextMesh and FillTextMesh, then sets the blend mode.
 * FillTextMesh walks the characters once. A backslash and a known letter act as an escape for a
 * new line, a tab or a colour; every other character becomes two triangles cut from one atlas
 * cell, and the walk stops at the mesh's vertex capacity. GetExtent scales the size it records by
 * the object's scale, and UpdateShaderVariables shifts the text by anchor_Point inside the
 * object's world matrix.
 */
#include "render/CFontRenderer.h"

#include <string>

#include "core/Log.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GameObject.h"
#include "render/Renderer.h"
#include "services/AssetManager.h"

namespace
{

constexpr unsigned kVerticesPerGlyph = 6;

// Returns true for a letter it knows, so the caller skips both characters; any other letter leaves
// the backslash to be drawn as a glyph. A colour set here lasts until the next colour escape or
// the next build.
bool ApplyEscape(char letter, CFontRenderer& font)
{
  switch (letter)
  {
    case 'n':
      ++font.mLineCount;
      font.mColumn = 0;
      return true;
    case 'T':
      font.mColumn += static_cast<unsigned>(font.tab_Space);
      return true;
    case 'W':
      font.mCurrentColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
      return true;
    case 'R':
      font.mCurrentColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
      return true;
    case 'G':
      font.mCurrentColor = Color(0.0f, 1.0f, 0.0f, 1.0f);
      return true;
    case 'B':
      font.mCurrentColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
      return true;
    case 'F':
      font.mCurrentColor = font.font_Color;
      return true;
    default:
      return false;
  }
}

// Atlas cell of a character: codes 32..127 map onto the atlas; anything else
// (control characters, bytes above 127) would address cells outside it and is
// drawn as the blank cell 0.
int GlyphCell(char c)
{
  // Casting through signed char makes bytes above 127 negative, so they also take the blank cell;
  // e.g. 'A' (65) becomes cell 33.
  const int code = static_cast<signed char>(c);
  if (code < 32)
    return 0;
  return code - 32;
}

Vertex MakeVertex(float x, float y, float u, float v, const Color& color)
{
  Vertex vertex;
  vertex.mPosition = XMFLOAT3(x, y, 0.0f);
  vertex.mColor = color;
  vertex.mTextureCoords = XMFLOAT2(u, v);
  vertex.mNormal = XMFLOAT3(0.0f, 0.0f, -1.0f);
  return vertex;
}

}  // namespace

CFontRenderer::CFontRenderer() = default;

CFontRenderer::~CFontRenderer() = default;

void CFontRenderer::SetDefaults()
{
  font_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
  font_Size = 1.0f;
  character_Spacing = 0.0f;
  line_Spacing = 0.0f;
  tab_Space = 1;
  anchor_Point = XMFLOAT3(0.0f, 0.0f, 0.0f);
  text.FromStr("hello");
  myType = ClassName();
  blendState = 0;
}

void CFontRenderer::Initialize()
{
  AssetManager* assets = AssetManager::GetInstance();
  // A second Initialize gives back the handle it already holds before taking a new one.
  if (mMesh.mId != 0)
    assets->Release(mMesh);
  mMesh = assets->GetMesh("TextMesh");
  mMaterial.SetTexture(kFontAtlas);
}

void CFontRenderer::Update() {}

void CFontRenderer::Free() {}

void CFontRenderer::Refresh() { Update(); }

void CFontRenderer::Draw()
{
  // The mesh is shared by every font renderer, so it is rebuilt here, right before this renderer's
  // own draw, and not in Update.
  mMaterial.ForwardMessage("ChangeColor", &font_Color);
  BuildTextMesh();
  Renderer::getInstance()->SetBlendMode(blendState);
}

Component* CFontRenderer::Clone() { return CloneComponent(*this); }

void CFontRenderer::CopyFrom(const CFontRenderer& other)
{
  if (&other == this)
    return;
  font_Size = other.font_Size;
  font_Color = other.font_Color;
  character_Spacing = other.character_Spacing;
  line_Spacing = other.line_Spacing;
  text = other.text;
  tab_Space = other.tab_Space;
  anchor_Point = other.anchor_Point;
  CMeshRenderer::CopyFrom(other);  // mesh handle, material, blendState, enabled, myType
}

XMFLOAT2 CFontRenderer::GetExtent()
{
  const XMFLOAT2 scale = CMeshRenderer::GetExtent();
  return XMFLOAT2(scale.x * mTextWidth, scale.y * mTextHeight);
}

void CFontRenderer::UpdateShaderVariables(CCamera* camera)
{
  XMFLOAT4X4 world;
  const XMFLOAT4X4 objectWorld = gameObject->transform->GetWorldMatrix();
  // Row-vector order applies the anchor first, in the object's local space, so the anchor is
  // scaled and rotated with the object; e.g. object scale 2 and anchor x 1 shift the text 2 units.
  XMStoreFloat4x4(&world, XMMatrixMultiply(XMMatrixTranslation(anchor_Point.x, anchor_Point.y, anchor_Point.z),
                                           XMLoadFloat4x4(&objectWorld)));
  SetTransformVariables(camera, world);
}

void CFontRenderer::BuildTextMesh()
{
  Mesh* mesh = mMesh.Get();
  if (!mesh)
    return;
  const float atlasWidth = static_cast<float>(mMaterial.GetTextureWidth(0));
  const float atlasHeight = static_cast<float>(mMaterial.GetTextureHeight(0));
  FillTextMesh(*mesh, atlasWidth, atlasHeight, Mesh::kTextMeshVertices);
  if (!mesh->mVertices.empty())
    mesh->Commit(Renderer::getInstance()->GetD3D11Device());
}

void CFontRenderer::FillTextMesh(Mesh& mesh, float atlasWidth, float atlasHeight, unsigned maxVertices)
{
  // One cell as a fraction of the atlas; a 4096-pixel-wide atlas gives 64 / 4096 = 1/64.
  const float sw = static_cast<float>(kCellPixels) / atlasWidth;
  const float sh = static_cast<float>(kCellPixels) / atlasHeight;
  mLineCount = 0;
  mColumn = 0;
  unsigned widest = 0;
  mCurrentColor = font_Color;

  mesh.Clear();
  const uint32_t length = text.Length();
  const char* chars = text.buffer;
  const float s = font_Size;
  bool cut = false;
  int base = 0;

  for (uint32_t i = 0; i < length; ++i)
  {
    // An escape needs a character after the backslash, so a trailing backslash is drawn as a
    // glyph.
    if (chars[i] == '\\' && i + 1 < length && ApplyEscape(chars[i + 1], *this))
    {
      ++i;
      continue;
    }
    // The shared mesh's buffers hold a fixed number of vertices: stop there.
    if (mesh.mVertexCount + kVerticesPerGlyph > maxVertices)
    {
      cut = true;
      break;
    }
    const int g = GlyphCell(chars[i]);
    // 64 cells per atlas row: the low six bits pick the column and the rest the row, so cell 33 is
    // column 33 of row 0 and cell 70 is column 6 of row 1.
    const float u = static_cast<float>(g & 63) * sw;
    const float v = static_cast<float>(g >> 6) * sh;
    const float x = (character_Spacing + s) * static_cast<float>(mColumn);
    const float y = -(line_Spacing + s) * static_cast<float>(mLineCount);
    ++mColumn;
    if (mColumn > widest)
      widest = mColumn;

    // Texture v grows downwards, so the bottom edge samples v + sh; the triangles are bottom-left,
    // top-left, bottom-right and bottom-right, top-left, top-right, each glyph with its own six
    // indexed vertices.
    const Vertex bottomLeft = MakeVertex(x, y, u, v + sh, mCurrentColor);
    const Vertex topLeft = MakeVertex(x, y + s, u, v, mCurrentColor);
    const Vertex bottomRight = MakeVertex(x + s, y, u + sw, v + sh, mCurrentColor);
    const Vertex topRight = MakeVertex(x + s, y + s, u + sw, v, mCurrentColor);
    mesh.AddVertex(bottomLeft);
    mesh.AddVertex(topLeft);
    mesh.AddVertex(bottomRight);
    mesh.AddVertex(bottomRight);
    mesh.AddVertex(topLeft);
    mesh.AddVertex(topRight);
    for (int k = 0; k < 6; ++k)
      mesh.AddIndex(base + k);
    base += 6;
  }

  // Logged once per run of cut builds: a build that fits clears mCutLogged, so the next cut logs
  // again.
  if (cut && !mCutLogged)
    Log(2, "CFontRenderer: text of " + std::to_string(length) + " characters cut to the " +
               std::to_string(maxVertices / kVerticesPerGlyph) + " glyphs the text mesh holds");
  mCutLogged = cut;

  // Height counts every line including the last, width the widest run of drawn glyphs; e.g. ab, a
  // newline escape, then cde at size 1 and no spacing give 3 wide and 2 high. A tab widens the
  // text only once a glyph follows it.
  mTextHeight = (line_Spacing + font_Size) * static_cast<float>(mLineCount + 1);
  mTextWidth = (character_Spacing + font_Size) * static_cast<float>(widest);
}

void RegisterCFontRenderer()
{
  static const ComponentProperty properties[] = {
      {"Color", "font_Color", COMPONENT_MEMBER_OFFSET(CFontRenderer, font_Color), sizeof(Color)},
      {"float", "font_Size", COMPONENT_MEMBER_OFFSET(CFontRenderer, font_Size), sizeof(float)},
      {"float", "character_Spacing", COMPONENT_MEMBER_OFFSET(CFontRenderer, character_Spacing), sizeof(float)},
      {"float", "line_Spacing", COMPONENT_MEMBER_OFFSET(CFontRenderer, line_Spacing), sizeof(float)},
      {"int", "tab_Space", COMPONENT_MEMBER_OFFSET(CFontRenderer, tab_Space), sizeof(int)},
      {"XMFLOAT3", "anchor_Point", COMPONENT_MEMBER_OFFSET(CFontRenderer, anchor_Point), sizeof(XMFLOAT3)},
      {"QuarnString", "text", COMPONENT_MEMBER_OFFSET(CFontRenderer, text), sizeof(QuarnString)},
  };
  RegisterComponentClass<CFontRenderer>(properties);
}
