#pragma once

#include "objects/Color.h"
#include "objects/QuarnString.h"
#include "render/CMeshRenderer.h"

// Draws a text string as one textured quad per character, cut from the 64 x 64
// cells of the font atlas. All font renderers share the dynamic "TextMesh"; each
// rebuilds it in its own Draw, just before it is drawn.
class CFontRenderer : public CMeshRenderer
{
public:
  static const char* ClassName() { return "CFontRenderer"; }

  static constexpr const char* kFontAtlas = "Assets/EditorAssets/EditorFont.png";
  static constexpr unsigned kCellPixels = 64;

  CFontRenderer();
  ~CFontRenderer() override;

  void Initialize() override;
  void SetDefaults() override;
  void Update() override;
  void Free() override;
  void Draw() override;
  void Refresh() override;
  Component* Clone() override;
  XMFLOAT2 GetExtent() override;
  void UpdateShaderVariables(CCamera* camera) override;
  virtual void CopyFrom(const CFontRenderer& other);
  using CMeshRenderer::CopyFrom;

  // Rebuilds the shared text mesh from `text` and uploads it.
  void BuildTextMesh();
  // The CPU half of BuildTextMesh: fills `mesh` (emptied first) for an atlas of the
  // given pixel size and updates the text extent. Stops at the mesh's capacity.
  void FillTextMesh(Mesh& mesh, float atlasWidth, float atlasHeight, unsigned maxVertices = Mesh::kTextMeshVertices);

  Color font_Color{1.0f, 1.0f, 1.0f, 1.0f};
  float font_Size = 1.0f;
  float character_Spacing = 0.0f;
  float line_Spacing = 0.0f;
  int tab_Space = 1;
  XMFLOAT3 anchor_Point{0.0f, 0.0f, 0.0f};
  QuarnString text;

  // Working values of the last build.
  unsigned mLineCount = 0;
  unsigned mColumn = 0;
  Color mCurrentColor{1.0f, 1.0f, 1.0f, 1.0f};
  float mTextWidth = 0.0f;
  float mTextHeight = 0.0f;

private:
  bool mCutLogged = false;
};

// Registers the class and its editable members with the component registry.
void RegisterCFontRenderer();
