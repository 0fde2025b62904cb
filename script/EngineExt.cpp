#include "script/EngineExt.h"

#include <string>

#include "core/Config.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "platform/win32/Win32.h"

bool EngineExt::IsFullScreen() { return Engine::GetInstance()->mIsFullscreen; }

void EngineExt::ToggleFullScreen()
{
  Engine* engine = Engine::GetInstance();
  engine->SetFullscreen(!engine->mIsFullscreen);
}

void EngineExt::ChangeResolution(unsigned width, unsigned height)
{
  if (width == 0 || height == 0)
  {
    Log(3, "ChangeResolution: " + std::to_string(width) + " x " + std::to_string(height) +
               " refused - the resolution stays as it is");
    return;
  }
  Engine* engine = Engine::GetInstance();
  engine->mAspectRatio = static_cast<float>(width) / static_cast<float>(height);
  // A window larger than the screen falls back to the screen less a pixel, as
  // a Config.ini size does; the buffers of a larger one could not be made.
  // (Full screen keeps to the display's modes itself.)
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (!engine->mIsFullscreen && screenWidth > 0 && screenHeight > 0)
  {
    const unsigned fitWidth = Engine::WindowedSize(width, screenWidth);
    const unsigned fitHeight = Engine::WindowedSize(height, screenHeight);
    if (fitWidth != width || fitHeight != height)
      Log(2, "ChangeResolution: " + std::to_string(width) + " x " + std::to_string(height) +
                 " is larger than the screen, using " + std::to_string(fitWidth) + " x " + std::to_string(fitHeight));
    width = fitWidth;
    height = fitHeight;
  }
  engine->mWidth = width;
  engine->mHeight = height;
  engine->SetFullscreen(engine->mIsFullscreen);
}

void EngineExt::UseDefaultResolution()
{
  // A negative configured size is as unusable as 0.
  const unsigned width = gConfigWidth > 0 ? static_cast<unsigned>(gConfigWidth) : 0u;
  const unsigned height = gConfigHeight > 0 ? static_cast<unsigned>(gConfigHeight) : 0u;
  ChangeResolution(width, height);
}

void EngineExt::SetResolutionState(unsigned state) { Engine::GetInstance()->mResolutionState = state; }

unsigned EngineExt::GetResolutionState() { return Engine::GetInstance()->mResolutionState; }
