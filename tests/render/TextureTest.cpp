#include <gtest/gtest.h>

#include <string>

#include "services/AssetTestFolder.h"
#include "core/Engine.h"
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
