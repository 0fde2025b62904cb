#include "script/EngineExt.h"

#include <string>

#include "core/Config.h"
#include "core/Engine.h"
#include "core/Log.h"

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
