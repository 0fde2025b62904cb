#pragma once
// The one game window and device of a test program, shared by the suites that
// read frames back (headless Mesa through SDL's offscreen driver): a 4:3 window
// of 800 x 600 around the 16:9 resolution 800 x 450.
//
// PreparePixelRenderer opens the window and starts the renderer the first time;
// every call then starts the asset registry afresh with the sample game's
// effects and built-in meshes, because tests that ran from another folder may
// have registered effects and textures that resolved to nothing. Call it from
// a suite's SetUpTestSuite with the repository root as the working directory
// and no state on the stack.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "objects/GSM.h"
#include "platform/d3d11/D3D11.h"
#include "platform/win32/Win32.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "tests/render/TestWindow.h"
#include "services/AssetManager.h"

namespace pixeltest
{
// True when the renderer has a device and the registry holds the sample effects.
inline bool PreparePixelRenderer()
{
  static bool sTried = false;
  win32::SetMessageBoxesSuppressed(true);
  Engine* engine = Engine::GetInstance();
  Renderer* renderer = Renderer::getInstance();
  AssetManager* assets = AssetManager::GetInstance();

  SetEngineWindowSizes(engine);
  engine->mRenderer = renderer;

  // Nothing of a previous frame may point into the registry about to go.
  renderer->mMeshRenderers.clear();
  renderer->mLights.clear();
  renderer->mCameras.clear();
  renderer->mDebugMeshes.clear();
  renderer->mDebugLines.clear();
  renderer->mActiveCamera = nullptr;
  assets->ResetForTests();

  if (!renderer->HasDevice())
  {
    if (sTried)
      return false;
    sTried = true;
    HWND hwnd = OpenWindow(L"BrivelPixelTest");
    if (!hwnd)
      return false;
    engine->mHwnd = hwnd;
    renderer->Init(hwnd);
  }
  else
  {
    // The steps of start-up that take effects from the registry.
    renderer->OnResize();
    renderer->LoadEffects();
    renderer->BuildInputLayout();
    const float one = 1.0f;
    if (Shader* post = renderer->mPostProcessShader.Get())
    {
      post->SetRawValue("BlueCamValue", &one, sizeof(one));
      post->SetRawValue("RedCamValue", &one, sizeof(one));
    }
  }
  assets->Init();
  return renderer->HasDevice();
}

struct Pixel
{
  int r, g, b;
};

// Base of the suites that read frames back: they run from the repository root,
// where the game finds its effects and images, and go back afterwards.
class PixelSuite : public ::testing::Test
{
protected:
  // Reads the window's back buffer and keeps it for At().
  void ReadBack()
  {
    UINT width = 0, height = 0;
    ASSERT_TRUE(SUCCEEDED(Renderer::getInstance()->mSwapChain->ReadBackBuffer(mPixels, &width, &height)));
    ASSERT_EQ(width, kWindowWidth);
    ASSERT_EQ(height, kWindowHeight);
  }
  Pixel At(unsigned x, unsigned y) const
  {
    const std::uint8_t* p = &mPixels[(y * kWindowWidth + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Writes the frame last read into the build folder.
  void SavePNG(const char* name) const
  {
    std::string path = std::string(BRIVEL_BINARY_DIR) + "/" + name;
    EXPECT_TRUE(d3d11::WritePNG(path.c_str(), kWindowWidth, kWindowHeight, mPixels)) << path;
  }

  static void SetUpTestSuite()
  {
    char cwd[4096];
    sOldDirectory = getcwd(cwd, sizeof(cwd)) ? cwd : "";
    ASSERT_EQ(chdir(BRIVEL_SOURCE_DIR), 0);
    PreparePixelRenderer();
  }

  static void TearDownTestSuite()
  {
    if (!sOldDirectory.empty())
    {
      EXPECT_EQ(chdir(sOldDirectory.c_str()), 0);
    }
  }

  std::vector<std::uint8_t> mPixels;

private:
  static inline std::string sOldDirectory;
};
}  // namespace pixeltest
