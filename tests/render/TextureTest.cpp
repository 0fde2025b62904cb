#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/AssetTestFolder.h"
#include "core/Engine.h"
#include "core/GameFile.h"
#include "platform/d3d11/D3D11.h"
#include "render/Renderer.h"
#include "services/AssetHandle.h"
#include "services/AssetManager.h"
#include "services/Texture2D.h"

namespace
{
// The fallback image of the test folder; its size marks a texture showing it.
constexpr int kFallbackWidth = 6;
constexpr int kFallbackHeight = 4;

class TextureTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    manager->ResetForTests();
    ResetLogCapture();
    folder.WriteImage("Assets/Textures/Monster.png", kFallbackWidth, kFallbackHeight);
  }
  void TearDown() override { manager->ResetForTests(); }

  AssetManager* manager = AssetManager::GetInstance();
  AssetTestFolder folder;
};

// A test-owned renderer with a device stands in for the engine's while a test
// runs; the views go before their device, also when an assertion ends a test.
class TextureWithDeviceTest : public TextureTest
{
protected:
  void SetUp() override
  {
    TextureTest::SetUp();
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                 &renderer.md3dDevice, nullptr, &renderer.mImmediateContext)))
      GTEST_SKIP() << "no GL device here";
    previous = Engine::GetInstance()->mRenderer;
    Engine::GetInstance()->mRenderer = &renderer;
    installed = true;
  }
  void TearDown() override
  {
    manager->ResetForTests();
    if (installed)
      Engine::GetInstance()->mRenderer = previous;
    TextureTest::TearDown();
  }

  Renderer renderer;
  Renderer* previous = nullptr;
  bool installed = false;
};

TEST_F(TextureTest, ImageSizesOfEachFormat)
{
  struct Case
  {
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {
      {"wide.png", 7, 3}, {"tall.jpg", 2, 9},     {"pixel.bmp", 1, 1},
      {"odd.tga", 5, 11}, {"square.png", 16, 16}, {"grüße.png", 3, 4},
  };
  for (const Case& c : cases)
  {
    folder.WriteImage(std::string("Assets/Textures/") + c.name, c.width, c.height);
    AssetHandle<Texture2D> texture = manager->GetTexture(c.name);
    ASSERT_TRUE(texture.IsValid()) << c.name;
    EXPECT_EQ(texture->mWidth, static_cast<uint32_t>(c.width)) << c.name;
    EXPECT_EQ(texture->mHeight, static_cast<uint32_t>(c.height)) << c.name;
    EXPECT_EQ(texture->mName, c.name);  // the bare name, not the path
    EXPECT_EQ(texture->type, TypeTexture2D);
    EXPECT_FALSE(texture->mAutoUnload);
    EXPECT_EQ(texture->mUseCounter, 2u);
    EXPECT_EQ(texture->mFileID.path, std::string("Assets/Textures/") + c.name);
  }
  EXPECT_FALSE(LogContains("could not be loaded"));
}

TEST_F(TextureTest, UnusableImagesShowTheFallbackUnderTheirOwnName)
{
  folder.WriteImage("Assets/Textures/good.png", 8, 8);
  const std::string png = folder.Read("Assets/Textures/good.png");
  folder.Write("Assets/Textures/empty.png", "");
  folder.Write("Assets/Textures/garbage.png", "this is not an image at all, just text");
  folder.Write("Assets/Textures/truncated.png", png.substr(0, png.size() / 2));
  folder.Write("Assets/Textures/header-only.bmp", std::string("BM") + std::string(20, '\0'));

  struct Case
  {
    const char* name;
    bool logged;  // a file that exists but cannot be shown is reported
  };
  const Case cases[] = {
      {"missing.png", false}, {"also-missing.jpg", false}, {"empty.png", true},
      {"garbage.png", true},  {"truncated.png", true},     {"header-only.bmp", true},
  };
  uint32_t previousId = 0;
  for (const Case& c : cases)
  {
    AssetHandle<Texture2D> texture = manager->GetTexture(c.name);
    ASSERT_TRUE(texture.IsValid()) << c.name;
    EXPECT_EQ(texture->mName, c.name);
    EXPECT_EQ(texture->mWidth, static_cast<uint32_t>(kFallbackWidth)) << c.name;
    EXPECT_EQ(texture->mHeight, static_cast<uint32_t>(kFallbackHeight)) << c.name;
    EXPECT_GT(texture.mId, previousId) << c.name;  // each a distinct asset
    previousId = texture.mId;
    EXPECT_EQ(LogContains(std::string("Texture Assets/Textures/") + c.name + " could not be loaded"), c.logged)
        << c.name;
  }
  EXPECT_TRUE(LogContains("Warning: No file found for asset: missing.png"));
}

std::string LE16(std::uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string LE32(std::uint32_t v) { return LE16(v) + LE16(v >> 16); }

// The headers of an uncompressed 32-bit image as an image editor writes it.
std::string BmpHeader(std::uint32_t width, std::uint32_t height)
{
  const std::uint32_t pixels = width * height * 4;
  return "BM" + LE32(54 + pixels) + LE32(0) + LE32(54) + LE32(40) + LE32(width) + LE32(height) + LE16(1) + LE16(32) +
         LE32(0) + LE32(pixels) + LE32(2835) + LE32(2835) + LE32(0) + LE32(0);
}
std::string TgaHeader(std::uint32_t width, std::uint32_t height)
{
  return std::string("\0\0\x02", 3) + std::string(9, '\0') + LE16(width) + LE16(height) + "\x20\x28";
}

// A large image is as long as its headers and pixels; the pixels are left
// unwritten (a sparse file reads them as zeros), so gigabytes cost nothing.
void WriteLargeImage(const std::filesystem::path& path, const std::string& header, std::uintmax_t bytes)
{
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << header;
  std::filesystem::resize_file(path, bytes);
}

// An image may be as large as the largest texture the renderer takes, far
// past the limit of the engine's text files; only a file too large to be
// such an image is refused, with its line.
TEST_F(TextureTest, LargeImagesLoadUpToTheLargestTexture)
{
  constexpr std::uint32_t kWidth = 4096, kHeight = 4100;  // just past 64 MiB
  constexpr std::uintmax_t kPixels = std::uintmax_t(kWidth) * kHeight * 4;
  static_assert(kPixels > GameFile::kSizeLimit);
  struct Case
  {
    const char* name;
    std::string header;
    std::uintmax_t bytes;
    bool loads;
  };
  const Case cases[] = {
      {"atlas.bmp", BmpHeader(kWidth, kHeight), 54 + kPixels, true},
      {"atlas.tga", TgaHeader(kWidth, kHeight), 18 + kPixels, true},
      {"beyond.bmp", BmpHeader(16384, 16384), GameFile::kTextureSizeLimit + 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = folder.Root() / "Assets/Textures" / c.name;
    WriteLargeImage(file, c.header, c.bytes);
    AssetHandle<Texture2D> texture = manager->GetTexture(c.name);
    ASSERT_TRUE(texture.IsValid());
    EXPECT_EQ(texture->mWidth, c.loads ? kWidth : kFallbackWidth);
    EXPECT_EQ(texture->mHeight, c.loads ? kHeight : kFallbackHeight);
    EXPECT_EQ(LogContains(std::string("Texture Assets/Textures/") + c.name +
                          " could not be loaded (larger than 1040 MiB); showing Assets/Textures/Monster.png instead"),
              !c.loads);
    std::filesystem::remove(file);
  }
  EXPECT_EQ(CapturedLogLines().size(), 1u) << "only the refused file is told";
}

TEST_F(TextureTest, MissingFallbackLeavesAnEmptyTexture)
{
  std::filesystem::remove(folder.Root() / "Assets/Textures/Monster.png");
  AssetHandle<Texture2D> texture = manager->GetTexture("nothing.png");
  ASSERT_TRUE(texture.IsValid());
  EXPECT_EQ(texture->mWidth, 0u);
  EXPECT_EQ(texture->mHeight, 0u);
  EXPECT_EQ(texture->mTextureSRV, nullptr);
  EXPECT_EQ(manager->mAssetCount, 1u);
}
TEST_F(TextureWithDeviceTest, WithADeviceImagesTooLargeForItShowTheFallback)
{
  folder.WriteImage("Assets/Textures/fits.png", 5, 3);
  folder.WriteImage("Assets/Textures/huge.png", 40000, 1);
  {
    AssetHandle<Texture2D> fits = manager->GetTexture("fits.png");
    EXPECT_NE(fits->mTextureSRV, nullptr);
    EXPECT_EQ(fits->mWidth, 5u);
    AssetHandle<Texture2D> huge = manager->GetTexture("huge.png");
    EXPECT_NE(huge->mTextureSRV, nullptr);
    EXPECT_EQ(huge->mWidth, static_cast<uint32_t>(kFallbackWidth));
    EXPECT_EQ(huge->mHeight, static_cast<uint32_t>(kFallbackHeight));
    EXPECT_TRUE(LogContains("Texture Assets/Textures/huge.png could not be loaded"));
  }
}
// With a device each image is decoded once, for its view: the sizes, the
// fallback and the reports must be those of the load without one.
TEST_F(TextureWithDeviceTest, WithADeviceSizesAndFailuresAreThoseOfTheImage)
{
  folder.Write("Assets/Textures/garbage.png", "this is not an image at all, just text");
  struct Case
  {
    const char* name;
    int width;  // 0: not an image, the fallback shows
    int height;
  };
  const Case cases[] = {
      {"wide.png", 7, 3}, {"tall.jpg", 2, 9},    {"pixel.bmp", 1, 1},
      {"odd.tga", 5, 11}, {"garbage.png", 0, 0}, {"Monster.png", kFallbackWidth, kFallbackHeight},
  };
  {
    for (const Case& c : cases)
    {
      if (c.width > 0 && std::string(c.name) != "Monster.png")
        folder.WriteImage(std::string("Assets/Textures/") + c.name, c.width, c.height);
      AssetHandle<Texture2D> texture = manager->GetTexture(c.name);
      ASSERT_TRUE(texture.IsValid()) << c.name;
      EXPECT_NE(texture->mTextureSRV, nullptr) << c.name;
      EXPECT_EQ(texture->mWidth, static_cast<uint32_t>(c.width ? c.width : kFallbackWidth)) << c.name;
      EXPECT_EQ(texture->mHeight, static_cast<uint32_t>(c.height ? c.height : kFallbackHeight)) << c.name;
      EXPECT_EQ(LogContains(std::string("Texture Assets/Textures/") + c.name + " could not be loaded"), c.width == 0)
          << c.name;
    }
  }
}
}  // namespace
