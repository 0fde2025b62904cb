// Image information and textures from image files, good and broken.

#include "TestScratch.h"
#include "platform/d3d11/D3DX11.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace
{
std::string FixturePath(const std::string& name) { return TestScratchDir() + "/image_fixtures_" + name; }

std::vector<unsigned char> Pixels(int w, int h)
{
  std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < p.size(); ++i)
    p[i] = static_cast<unsigned char>(i * 37);
  return p;
}

// Writes one small image of each format with its own size.
struct Fixture
{
  const char* name;
  int w, h;
  D3DX11_IMAGE_FILE_FORMAT format;
};
const Fixture kFixtures[] = {
    {"a.png", 3, 2, D3DX11_IFF_PNG},
    {"b.bmp", 5, 4, D3DX11_IFF_BMP},
    {"c.tga", 7, 1, D3DX11_IFF_TGA},
    {"d.jpg", 2, 9, D3DX11_IFF_JPG},
};

void WriteFixtures()
{
  for (const Fixture& f : kFixtures)
  {
    std::string path = FixturePath(f.name);
    std::vector<unsigned char> p = Pixels(f.w, f.h);
    std::string n = f.name;
    if (n.ends_with(".png"))
      stbi_write_png(path.c_str(), f.w, f.h, 4, p.data(), f.w * 4);
    else if (n.ends_with(".bmp"))
      stbi_write_bmp(path.c_str(), f.w, f.h, 4, p.data());
    else if (n.ends_with(".tga"))
      stbi_write_tga(path.c_str(), f.w, f.h, 4, p.data());
    else
      stbi_write_jpg(path.c_str(), f.w, f.h, 4, p.data(), 90);
  }
}

std::vector<char> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

TEST(D3DX11Image, InfoGivesTheSizeOfEveryFormat)
{
  WriteFixtures();
  for (const Fixture& f : kFixtures)
  {
    D3DX11_IMAGE_INFO info{};
    HRESULT reported = E_FAIL;
    EXPECT_EQ(D3DX11GetImageInfoFromFile(FixturePath(f.name).c_str(), nullptr, &info, &reported), S_OK) << f.name;
    EXPECT_EQ(reported, S_OK);
    EXPECT_EQ(info.Width, static_cast<UINT>(f.w)) << f.name;
    EXPECT_EQ(info.Height, static_cast<UINT>(f.h)) << f.name;
    EXPECT_EQ(info.ImageFileFormat, f.format) << f.name;
    // The engine widens paths byte by byte; the wide form finds the same file.
    std::string narrow = FixturePath(f.name);
    std::wstring wide(narrow.begin(), narrow.end());
    D3DX11_IMAGE_INFO wideInfo{};
    EXPECT_EQ(D3DX11GetImageInfoFromFileW(wide.c_str(), nullptr, &wideInfo, nullptr), S_OK);
    EXPECT_EQ(wideInfo.Width, info.Width);
  }
}

TEST(D3DX11Image, BrokenFilesFailWithACode)
{
  WriteFixtures();
  std::vector<char> png = ReadBytes(FixturePath("a.png"));
  ASSERT_GT(png.size(), 60u);
  WriteBytes(FixturePath("empty.png"), {});
  WriteBytes(FixturePath("truncated.png"), std::vector<char>(png.begin(), png.begin() + 40));
  std::vector<char> corrupt = png;
  for (size_t i = 33; i < corrupt.size() - 12; ++i)
    corrupt[i] = static_cast<char>(0x5A);
  WriteBytes(FixturePath("corrupt.png"), corrupt);
  WriteBytes(FixturePath("text.png"), std::vector<char>{'h', 'e', 'l', 'l', 'o'});
  std::vector<char> bmp = ReadBytes(FixturePath("b.bmp"));
  WriteBytes(FixturePath("truncated.bmp"), std::vector<char>(bmp.begin(), bmp.begin() + 20));
  // A header claiming a huge image must be refused before anything is decoded.
  std::vector<unsigned char> row(16385 * 4, 255);
  stbi_write_png(FixturePath("wide.png").c_str(), 16385, 1, 4, row.data(), 16385 * 4);
  // A Huffman table declaring more codes than a table holds: the decoder
  // would write past its tables (fuzzing finds; one is cut short and the
  // decoder reads the missing bytes as zeros, one opens with padding and is
  // named as another format, which the decoder tries after JPEG).
  WriteBytes(
      FixturePath("huffman_padded.tga"),
      {'\xFF', '\xFF', '\xFF', '\xD8', '\xFF', '\xC4', '\x00', '\x13', '\x00', '\xFF', '\xFF', '\x00', '\x00', '\x00',
       '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\xFF', '\xD9'});
  WriteBytes(FixturePath("huffman_short.jpg"),
             {'\xFF', '\xD8', '\xFF', '\xC4', '\xFB', '\x00', '\x00', '\x00', '\x00', '\xFF', '\x00', '\x00', '\x00',
              '\x00', '\x00', '\x00', '\x00', '\x00', '\x48'});
  WriteBytes(FixturePath("huffman.jpg"),
             {'\xFF', '\xD8', '\xFF', '\xC4', '\x00', '\x13', '\x00', '\xFF', '\xFF', '\x00', '\x00', '\x00', '\x00',
              '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\xFF', '\xD9'});

  struct Case
  {
    const char* name;
    HRESULT expected;
  };
  const Case cases[] = {
      {"missing.png", D3D11_ERROR_FILE_NOT_FOUND},
      {"empty.png", D3DX11_ERR_INVALID_DATA},
      {"truncated.png", D3DX11_ERR_INVALID_DATA},
      {"corrupt.png", D3DX11_ERR_INVALID_DATA},
      {"text.png", D3DX11_ERR_INVALID_DATA},
      {"truncated.bmp", D3DX11_ERR_INVALID_DATA},
      {"wide.png", E_INVALIDARG},
      {"huffman.jpg", D3DX11_ERR_INVALID_DATA},
      {"huffman_short.jpg", D3DX11_ERR_INVALID_DATA},
      {"huffman_padded.tga", D3DX11_ERR_INVALID_DATA},
  };
  for (const Case& c : cases)
  {
    D3DX11_IMAGE_INFO info{};
    info.Width = 99;
    EXPECT_EQ(D3DX11GetImageInfoFromFile(FixturePath(c.name).c_str(), nullptr, &info, nullptr), c.expected) << c.name;
    EXPECT_EQ(info.Width, 99u) << c.name << ": a failed read leaves the record alone";
  }
  D3DX11_IMAGE_INFO info{};
  EXPECT_EQ(D3DX11GetImageInfoFromFile(static_cast<LPCSTR>(nullptr), nullptr, &info, nullptr), E_INVALIDARG);
}

// Variants of each format as common tools write them (ImageMagick 6's
// convert, libjpeg-turbo's cjpeg; the top-down BMP is made by hand, as neither
// writes one): what the decoder takes, and what it refuses.
TEST(D3DX11Image, VariantsOtherToolsWrite)
{
  struct Case
  {
    const char* name;
    UINT width, height;  // 0 and 0 for a file that is refused
  };
  const Case cases[] = {
      {"imagemagick_1bit.bmp", 5, 3},
      {"imagemagick_4bit.bmp", 5, 3},
      {"imagemagick_8bit.bmp", 20, 20},
      {"imagemagick_16bit_565.bmp", 5, 3},
      {"imagemagick_16bit_argb1555.bmp", 5, 3},
      {"imagemagick_24bit_os2_header.bmp", 5, 3},
      {"imagemagick_32bit_alpha.bmp", 5, 3},
      {"imagemagick_8bit_rle8.bmp", 0, 0},
      {"top_down_24bit.bmp", 5, 3},
      {"imagemagick_16bit_interlaced.png", 20, 20},
      {"imagemagick_progressive.jpg", 20, 20},
      {"imagemagick_cmyk.jpg", 20, 20},
      {"cjpeg_arithmetic.jpg", 0, 0},
      {"imagemagick_32bit_rle.tga", 5, 3},
      {"imagemagick_palette_rle.tga", 20, 20},
  };
  for (const Case& c : cases)
  {
    const std::string path = std::string(BRIVEL_SOURCE_DIR) + "/fuzz/corpus/texture/" + c.name;
    D3DX11_IMAGE_INFO info{};
    const HRESULT hr = D3DX11GetImageInfoFromFile(path.c_str(), nullptr, &info, nullptr);
    EXPECT_EQ(hr, c.width ? S_OK : D3DX11_ERR_INVALID_DATA) << c.name;
    EXPECT_EQ(info.Width, c.width) << c.name;
    EXPECT_EQ(info.Height, c.height) << c.name;
  }
}

// A BMP may store its rows top row first, marked by a negative height. Made
// here from the one stb's writer stores bottom row first: the same image,
// rows reversed, the height negated.
TEST(D3DX11Image, ATopDownBmpLoadsWithItsSize)
{
  WriteFixtures();
  const std::vector<char> bottomUp = ReadBytes(FixturePath("b.bmp"));
  ASSERT_GT(bottomUp.size(), 54u);
  std::int32_t height = 0;
  std::memcpy(&height, bottomUp.data() + 22, 4);
  std::uint32_t offset = 0;
  std::memcpy(&offset, bottomUp.data() + 10, 4);
  ASSERT_EQ(height, 4);
  const std::size_t row = (bottomUp.size() - offset) / 4;
  std::vector<char> topDown(bottomUp.begin(), bottomUp.begin() + offset);
  for (int y = 3; y >= 0; --y)
    topDown.insert(topDown.end(), bottomUp.begin() + offset + y * row, bottomUp.begin() + offset + (y + 1) * row);
  const struct
  {
    std::int32_t height;
    HRESULT expected;
    UINT width;
  } cases[] = {{-4, S_OK, 5}, {0, D3DX11_ERR_INVALID_DATA, 0}, {INT32_MIN, D3DX11_ERR_INVALID_DATA, 0}};
  for (const auto& c : cases)
  {
    std::memcpy(topDown.data() + 22, &c.height, 4);
    D3DX11_IMAGE_INFO info{};
    EXPECT_EQ(D3DX11GetImageInfoFromMemory(topDown.data(), topDown.size(), nullptr, &info, nullptr, "t.bmp"),
              c.expected)
        << c.height;
    EXPECT_EQ(info.Width, c.width) << c.height;
    EXPECT_EQ(info.Height, c.width ? 4u : 0u) << c.height;
  }
}
