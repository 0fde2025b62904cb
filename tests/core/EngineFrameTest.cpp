#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "core/Config.h"
#include "core/DeferredCallQueue.h"
#include "core/Engine.h"
#include "core/FrameController.h"
#include "core/TaskManager.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "platform/win32/Win32.h"

namespace
{
void SetFlag(void* flag) { *static_cast<bool*>(flag) = true; }

// Start-up in the build directory (no Config.ini values, no input file, no
// start map), then one frame that removes the quit message.
TEST(EngineFrame, StartUpThenAQuitFrameStillRunsToItsEnd)
{
  ResetConfigToDefaults();
  gConfigWidth = 640;
  gConfigHeight = 360;
  ::testing::internal::CaptureStdout();
  Engine* engine = Engine::GetInstance();
  const std::size_t statesBefore = GSM::GetInstance()->mStates.size();
  engine->Initialize();
  const std::string startUp = ::testing::internal::GetCapturedStdout();

  EXPECT_NE(startUp.find(" ######  ######  ### #"), std::string::npos);  // the banner
  EXPECT_TRUE(engine->mIsRunning);
  EXPECT_FLOAT_EQ(engine->mAspectRatio, 16.0f / 9.0f);
  EXPECT_EQ(engine->mWidth, 640u);
  ASSERT_NE(engine->mHwnd, nullptr);
  // The window the renderer draws into is the size asked for, not a pixel less.
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(win32::GetSDLWindow(engine->mHwnd), &drawableWidth, &drawableHeight);
  EXPECT_EQ(drawableWidth, 640);
  EXPECT_EQ(drawableHeight, 360);
  EXPECT_EQ(engine->WindowWidth, 640u);
  EXPECT_EQ(engine->WindowHeight, 360u);
  EXPECT_EQ(engine->ResolutionWidth, 640u);
  EXPECT_EQ(engine->ResolutionHeight, 360u);
  ASSERT_NE(engine->mFrameController, nullptr);
  EXPECT_TRUE(engine->mFrameController->mFrameCap);
  EXPECT_EQ(engine->mFrameController->mTargetFps, 60.0f);
  EXPECT_NE(engine->mPhysicEngine, nullptr);
  EXPECT_TRUE(TaskManager::GetInstance()->IsIdle());
  ASSERT_EQ(GSM::GetInstance()->mStates.size(), statesBefore + 1);  // the empty first state
  EXPECT_TRUE(GSM::GetInstance()->GetTopState()->active);

  win32::ClearMessageQueue();
  PostQuitMessage(0);
  bool deferredRan = false;
  DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindCall, &deferredRan, &SetFlag});
  engine->RunFrame();
  EXPECT_FALSE(engine->mIsRunning);
  EXPECT_TRUE(deferredRan);
  // Timed to its cap on a clock of whole milliseconds: 17 ms or more.
  const float deltaMs = engine->mFrameController->mDeltaTime * 1000.0f;
  EXPECT_GE(deltaMs, 16.99f);
  EXPECT_NEAR(deltaMs, std::round(deltaMs), 1e-3f);

  // Leave the singletons as other tests expect them.
  GSM::GetInstance()->RemoveState(GSM::GetInstance()->GetTopState());
  DestroyWindow(engine->mHwnd);
  engine->mHwnd = nullptr;
  engine->mRenderer = nullptr;  // its window is gone
  win32::ClearMessageQueue();
  ResetConfigToDefaults();
}
}  // namespace
