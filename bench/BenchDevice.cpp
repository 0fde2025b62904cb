/*
 * Sets up the engine's window, renderer and sample assets once for the rendering benchmarks, and
 * reads the GL driver's draw count from the renderer's immediate context.
 */
#include "bench/BenchDevice.h"

#include <unistd.h>

#include <cstdlib>

#include "core/Engine.h"
#include "platform/d3d11/GLDevice.h"
#include "platform/win32/Win32.h"
#include "render/Renderer.h"
#include "services/AssetManager.h"
#include "tests/render/TestWindow.h"

namespace benchscene
{

bool PrepareEngineDevice()
{
  // The lambda runs only on the first call and its result is kept, so after a failure every later
  // call returns false without trying again.
  static const bool ready = [] {
    // The last argument 0 keeps any driver the environment has already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The sample assets are found from the game's root.
    if (chdir(BRIVEL_SOURCE_DIR) != 0)
      return false;
    win32::SetMessageBoxesSuppressed(true);
    HWND hwnd = pixeltest::OpenWindow(L"BrivelBench");
    if (!hwnd)
      return false;
    Engine* engine = Engine::GetInstance();
    pixeltest::SetEngineWindowSizes(engine);
    engine->mHwnd = hwnd;
    Renderer* renderer = Renderer::getInstance();
    engine->mRenderer = renderer;
    renderer->Init(hwnd);
    AssetManager::GetInstance()->Init();
    return renderer->HasDevice();
  }();
  return ready;
}

unsigned DriverDrawCount()
{
  Renderer* renderer = Renderer::getInstance();
  // Only a d3d11::GLContext counts draws; any other context, or no device, gives 0.
  auto* context = renderer->HasDevice() ? dynamic_cast<d3d11::GLContext*>(renderer->GetImmediateContext()) : nullptr;
  return context != nullptr ? context->GetDriverDrawCount() : 0;
}

}  // namespace benchscene
