// What the renderer's hooks switch in the layers below it.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "core/Log.h"
#include "render/Renderer.h"

namespace
{

TEST(RenderHooks, DebugCommandsSwitchTheRenderersDebugDrawing)
{
  LogCapture log;
  Renderer* renderer = Renderer::getInstance();
  const bool before = renderer->mDebugDraw;
  Log(0, "!DebugOn");
  EXPECT_TRUE(renderer->mDebugDraw);
  Log(0, "!DebugOff");
  EXPECT_FALSE(renderer->mDebugDraw);
  renderer->mDebugDraw = before;
}

}  // namespace
