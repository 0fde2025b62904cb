// Renders the font atlas the font renderer cuts its glyphs from:
// 64 x 64-pixel cells, cell g = character code - 32 at column (g & 63), row (g >> 6),
// so codes 32..127 fill a 64 x 2 grid (4096 x 128 pixels). Glyphs are white with
// their coverage in alpha on a transparent background; the text colour is applied
// when drawing. Code 127 (DEL) stays blank.
//
// Not part of the engine build. Build and run from the repository root:
//   g++ -O2 -std=c++17 -isystem /usr/include/stb tools/make_font_atlas.cpp -o /tmp/make_font_atlas
//   /tmp/make_font_atlas /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf Assets/EditorAssets/EditorFont.png
// (the font is Debian's fonts-dejavu-core).

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <vector>

namespace
{

constexpr int kCell = 64;
constexpr int kColumns = 64;
constexpr int kRows = 2;
constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr float kPixelHeight = 58.0f;

bool ReadFile(const char* path, std::vector<unsigned char>& out)
{
  FILE* f = std::fopen(path, "rb");
  if (!f)
    return false;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return !out.empty();
}

// Draws one glyph into its cell: centred on its advance, baseline placed so the
// font's ascent and descent fit the cell.
void DrawGlyph(const stbtt_fontinfo& font, float scale, int baseline, int code, std::vector<unsigned char>& rgba,
               int atlasWidth)
{
  const int g = code - kFirstCode;
  const int cellX = (g & 63) * kCell;
  const int cellY = (g >> 6) * kCell;

  int advance = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&font, code, &advance, &lsb);
  int x0, y0, x1, y1;
  stbtt_GetCodepointBitmapBox(&font, code, scale, scale, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0)
    return;  // blank glyph (space)

  std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
  stbtt_MakeCodepointBitmap(&font, coverage.data(), w, h, w, scale, scale, code);

  const int penX = (kCell - static_cast<int>(advance * scale + 0.5f)) / 2;
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      const int px = penX + x0 + x, py = baseline + y0 + y;
      if (px < 0 || px >= kCell || py < 0 || py >= kCell)
        continue;
      unsigned char* texel = &rgba[(static_cast<size_t>(cellY + py) * atlasWidth + cellX + px) * 4];
      texel[0] = texel[1] = texel[2] = 255;
      texel[3] = coverage[static_cast<size_t>(y) * w + x];
    }
  }
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s font.ttf atlas.png\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> ttf;
  if (!ReadFile(argv[1], ttf))
  {
    std::fprintf(stderr, "cannot read font %s\n", argv[1]);
    return 1;
  }
  stbtt_fontinfo font;
  if (!stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
  {
    std::fprintf(stderr, "not a usable font: %s\n", argv[1]);
    return 1;
  }

  const float scale = stbtt_ScaleForPixelHeight(&font, kPixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  const int fontHeight = static_cast<int>((ascent - descent) * scale + 0.5f);
  const int baseline = (kCell - fontHeight) / 2 + static_cast<int>(ascent * scale + 0.5f);

  const int width = kColumns * kCell, height = kRows * kCell;
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      unsigned char* texel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      texel[0] = texel[1] = texel[2] = 255;  // white under zero alpha: no dark fringes when filtered
    }
  for (int code = kFirstCode; code <= kLastCode; ++code)
    DrawGlyph(font, scale, baseline, code, rgba, width);

  // Unfiltered rows: the file comes out smaller here, and loading it skips
  // undoing a filter on every row of the 2 MB image.
  stbi_write_force_png_filter = 0;
  if (!stbi_write_png(argv[2], width, height, 4, rgba.data(), width * 4))
  {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("wrote %s (%d x %d)\n", argv[2], width, height);
  return 0;
}
