#pragma once
// Editor tests that need the game's renderer and the sample game's files:
// the suite runs from the repository root (where the game finds Assets/),
// with the pixel suites' window and device when the machine has one.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "render/Renderer.h"
#include "tests/render/PixelTestRenderer.h"

class EditorPixelTest : public EditorTest
{
protected:
  static void SetUpTestSuite()
  {
    char cwd[4096];
    sOldDirectory = getcwd(cwd, sizeof cwd) ? cwd : "";
    ASSERT_EQ(chdir(BRIVEL_SOURCE_DIR), 0);
    ClearStateStack();
    sHasDevice = pixeltest::PreparePixelRenderer();
  }
  static void TearDownTestSuite()
  {
    Renderer* renderer = Renderer::getInstance();
    renderer->mMeshRenderers.clear();
    renderer->mLights.clear();
    renderer->mCameras.clear();
    renderer->mActiveCamera = nullptr;
    if (!sOldDirectory.empty())
    {
      EXPECT_EQ(chdir(sOldDirectory.c_str()), 0);
    }
  }
  // The active state drawn as the engine's frame draws it, read back.
  static std::vector<std::uint8_t> DrawAndRead()
  {
    TopState()->Draw();
    Renderer* renderer = Renderer::getInstance();
    renderer->mMeshRenderers.clear();
    renderer->mLights.clear();
    std::vector<std::uint8_t> pixels;
    UINT width = 0, height = 0;
    EXPECT_TRUE(SUCCEEDED(renderer->mSwapChain->ReadBackBuffer(pixels, &width, &height)));
    return pixels;
  }
  static BaseState* TopState() { return GSM::GetInstance()->GetTopState(); }

  static inline bool sHasDevice = false;

private:
  static inline std::string sOldDirectory;
};
