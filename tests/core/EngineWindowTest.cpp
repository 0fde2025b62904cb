/*
 * Tests for the engine's window rules: fitting a 16:9 viewport, clamping a requested size to the
 * screen, the Ctrl+Alt+Del frame counter, and the handling of activation, size and close messages.
 * The pure rules run on fresh Engine values from MakeEngine. The window tests use the Engine
 * singleton, because the window procedure talks to it. GameWindowTest destroys that window and
 * clears the message queue both before and after each test, so every test starts without a window.
 * Key presses come from an injected key backend, which is detached again after use.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>
#include <vector>

#include "core/Engine.h"
#include "persistence/ISerializeable.h"
#include "platform/input/KeyState.h"
#include "platform/win32/Win32.h"
#include "services/InputManager.h"

namespace
{
Engine MakeEngine()
{
  // Value-initialised so every field starts at zero; only the aspect ratio that the viewport rule
  // needs is set.
  Engine engine{};
  engine.mAspectRatio = 16.0f / 9.0f;
  return engine;
}

TEST(EngineViewport, LargestSixteenByNineRectangleThatFits)
{
  // Window size in, largest 16:9 resolution out, rounded to the nearest pixel by these cases:
  // 1000x500 gives a width of 500*16/9 = 888.9, so 889x500, and 1024x768 gives a height of
  // 1024*9/16, so 1024x576.
  struct
  {
    unsigned width, height, resolutionWidth, resolutionHeight;
  } cases[] = {
      {1024, 768, 1024, 576}, {1000, 500, 889, 500}, {800, 600, 800, 450},
      {1366, 768, 1366, 768}, {1280, 720, 1280, 720}, {1, 1, 1, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    Engine engine = MakeEngine();
    engine.UpdateViewport(c.width, c.height);
    EXPECT_EQ(engine.WindowWidth, c.width);
    EXPECT_EQ(engine.WindowHeight, c.height);
    EXPECT_EQ(engine.ResolutionWidth, c.resolutionWidth);
    EXPECT_EQ(engine.ResolutionHeight, c.resolutionHeight);
  }
}

TEST(EngineViewport, HeightZeroKeepsTheStoredHeight)
{
  Engine engine = MakeEngine();
  engine.UpdateViewport(1024, 768);
  // A height of 0 keeps 768 from the call before, so a width of 800 gives 800x450.
  engine.UpdateViewport(800, 0);
  EXPECT_EQ(engine.WindowWidth, 800u);
  EXPECT_EQ(engine.WindowHeight, 768u);
  EXPECT_EQ(engine.ResolutionWidth, 800u);
  EXPECT_EQ(engine.ResolutionHeight, 450u);
}

TEST(EngineWindow, RequestedSizeIsClampedToTheScreen)
{
  struct
  {
    // requested is unsigned, so a negative config value arrives as a very large number and is
    // clamped like any oversized request; 0 means the full screen.
    unsigned requested;
    int screen;
    unsigned used;
  } cases[] = {
      {0, 1920, 1920}, {1280, 1920, 1280}, {1919, 1920, 1919}, {1920, 1920, 1920},
      {5000, 1920, 1920}, {0xFFFFFFFFu, 1080, 1080},  // a negative config value
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(Engine::ClampToScreen(c.requested, c.screen), c.used);
  }
}

class GameWindowTest : public ::testing::Test
{
protected:
  // SetUp calls TearDown so that a window left by an earlier test is destroyed before this one
  // starts.
  void SetUp() override { TearDown(); }
  void TearDown() override
  {
    Engine* engine = Engine::GetInstance();
    if (engine->mHwnd != nullptr)
      DestroyWindow(engine->mHwnd);
    engine->mHwnd = nullptr;
    engine->mIsFullscreen = false;
    engine->mIsMinimized = false;
    win32::ClearMessageQueue();
  }
  // The window procedure talks to the engine singleton, so the window is its.
  static Engine* CreateGameWindow(unsigned width, unsigned height)
  {
    Engine* engine = Engine::GetInstance();
    // An existing window is reused, and the sizes and the aspect ratio are set only when a new one
    // is made.
    if (engine->mHwnd == nullptr)
    {
      engine->mAspectRatio = 16.0f / 9.0f;
      engine->WindowWidth = engine->mWidth = width;
      engine->WindowHeight = engine->mHeight = height;
      engine->CreateGameWindow();
    }
    return engine;
  }
};

TEST_F(GameWindowTest, ZeroOrOversizedRequestGivesTheScreenLessOnePixel)
{
  // Both 0 and 100000 are expected to give a window one pixel smaller than the screen in each
  // direction, whereas ClampToScreen alone gives the full screen.
  Engine* engine = CreateGameWindow(0, 100000);
  ASSERT_NE(engine->mHwnd, nullptr);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(engine->WindowWidth, static_cast<unsigned>(screenWidth - 1));
  EXPECT_EQ(engine->WindowHeight, static_cast<unsigned>(screenHeight - 1));
  SDL_Window* window = win32::GetSDLWindow(engine->mHwnd);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, screenWidth - 1);
  EXPECT_EQ(h, screenHeight - 1);
  EXPECT_EQ(SDL_GetWindowTitle(window), std::string("Brivel"));
}

TEST_F(GameWindowTest, CtrlAltDelMinimisesOnTheSeventhFrameAfterActivation)
{
  Engine* engine = CreateGameWindow(640, 360);
  ASSERT_NE(engine->mHwnd, nullptr);
  InputManager* input = InputManager::GetInstance();
  if (input->players[0] == nullptr)
  {
    // The input settings are loaded only once per process; 17, 18 and 46 are the Windows
    // virtual-key codes for Ctrl, Alt and Delete.
    std::istringstream settings("Player: 0\nCtrl Key: 17 Button: 0\nAlt Key: 18 Button: 0\nDel Key: 46 Button: 0\n");
    input->LoadFrom(settings);
  }
  brivel::input::InjectedKeys keys;
  keys.Press(17);
  keys.Press(18);
  keys.Press(46);
  brivel::input::SetKeyBackend(&keys);
  engine->mIsMinimized = false;
  // Activation sets input active and resets the counter to 0, as the asserts check, so counting
  // starts from here.
  WndProc(engine->mHwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_TRUE(input->mIsActive);
  ASSERT_EQ(engine->mCtrlAltDelFrames, 0u);
  int minimisedAt = 0;
  // The loop stops at the first frame that minimises; the keys are held throughout, as in the
  // "held from activation" case of CounterRule.
  for (int frame = 1; frame <= 10 && minimisedAt == 0; ++frame)
  {
    input->Update();
    engine->ApplyCtrlAltDelRule();
    if (engine->mIsMinimized)
      minimisedAt = frame;
  }
  brivel::input::SetKeyBackend(nullptr);
  EXPECT_EQ(minimisedAt, 7);
}

TEST_F(GameWindowTest, FullScreenWindowMinimisesOnFocusLossAndReturnsOnFocusGain)
{
  Engine* engine = CreateGameWindow(640, 360);
  ASSERT_NE(engine->mHwnd, nullptr);
  ShowWindow(engine->mHwnd, SW_RESTORE);
  ASSERT_FALSE(engine->mIsMinimized);
  engine->mWidth = 640;
  engine->mHeight = 360;
  // Full screen switches the window to a popup style, and the stored 640x360 becomes the
  // resolution.
  engine->SetFullscreen(true);
  EXPECT_TRUE(GetWindowLongPtrW(engine->mHwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(engine->ResolutionWidth, 640u);
  EXPECT_EQ(engine->ResolutionHeight, 360u);

  WndProc(engine->mHwnd, WM_KILLFOCUS, 0, 0);
  EXPECT_TRUE(engine->mIsMinimized);
  EXPECT_TRUE(engine->mIsFullscreen);

  ShowWindow(engine->mHwnd, SW_RESTORE);
  EXPECT_FALSE(engine->mIsMinimized);
  // The style is set back to an overlapped window so the test can see WM_SETFOCUS put the popup
  // style back while full screen is still on.
  SetWindowLongPtrW(engine->mHwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  WndProc(engine->mHwnd, WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(GetWindowLongPtrW(engine->mHwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(engine->mIsFullscreen);

  engine->SetFullscreen(false);
  EXPECT_FALSE(engine->mIsFullscreen);
  // Leaving full screen restores exactly WS_OVERLAPPEDWINDOW | WS_VISIBLE and the 640x360 size.
  EXPECT_EQ(GetWindowLongPtrW(engine->mHwnd, GWL_STYLE), static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  EXPECT_EQ(engine->WindowWidth, 640u);
  EXPECT_EQ(engine->ResolutionHeight, 360u);
}

TEST(EngineCtrlAltDel, CounterRule)
{
  struct
  {
    const char* name;
    unsigned startCount;
    std::vector<bool> held;
    // minimise[i] is what StepCtrlAltDel returns for held[i] on frame i+1. The counter goes up on
    // every frame, held or not, and a held frame minimises once six frames have been counted
    // before it, so frame 7 is the first. A count of 40 minimises on the first held frame.
    std::vector<bool> minimise;
  } cases[] = {
      {"held from activation", 0, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 1, 1}},
      {"not held counts on", 0, {0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"long since activation", 40, {1}, {1}},
      {"released in between", 0, {1, 1, 1, 1, 1, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Engine engine = MakeEngine();
    engine.mCtrlAltDelFrames = c.startCount;
    for (std::size_t i = 0; i < c.held.size(); ++i)
      EXPECT_EQ(engine.StepCtrlAltDel(c.held[i]), c.minimise[i]) << "frame " << i + 1;
  }
}

TEST(EngineMessages, ActivationSetsInputAndResetsTheCounter)
{
  struct
  {
    WPARAM wParam;
    bool active;
    bool resets;
  } cases[] = {
      {WA_ACTIVE, true, true},
      {WA_CLICKACTIVE, true, true},
      {WA_INACTIVE, false, false},
      {WA_ACTIVE | (1u << 16), false, false},  // activated while minimised
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.wParam);
    Engine engine = MakeEngine();
    engine.mCtrlAltDelFrames = 9;
    // The flag starts as the opposite of the expected result, so the check proves that the message
    // set it.
    InputManager::GetInstance()->mIsActive = !c.active;
    engine.HandleMessage(nullptr, WM_ACTIVATE, c.wParam, 0);
    EXPECT_EQ(InputManager::GetInstance()->mIsActive, c.active);
    EXPECT_EQ(engine.mCtrlAltDelFrames, c.resets ? 0u : 9u);
  }
  InputManager::GetInstance()->mIsActive = false;
}

TEST(EngineMessages, MinimiseAndRestoreSizeMessages)
{
  Engine engine = MakeEngine();
  engine.UpdateViewport(1280, 720);
  engine.HandleMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(engine.mIsMinimized);
  // A second minimise message leaves the state as it was.
  engine.HandleMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(engine.mIsMinimized);
  EXPECT_EQ(engine.WindowWidth, 1280u);  // a minimised size leaves the viewport
  // MAKELPARAM puts the width 1000 in the low word and the height 500 in the high word; restoring
  // fits the viewport to 889x500.
  engine.HandleMessage(nullptr, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000, 500));
  EXPECT_FALSE(engine.mIsMinimized);
  EXPECT_EQ(engine.ResolutionWidth, 889u);
  EXPECT_EQ(engine.ResolutionHeight, 500u);
}

TEST(EngineMessages, CloseSavesSettingsAndPostsQuit)
{
  win32::ClearMessageQueue();
  // The settings object adds itself to ISerializeable's list when it is made, as the assert shows;
  // WM_CLOSE is expected to empty that list.
  ISerializeable settings(nullptr, "CloseTest");
  ASSERT_EQ(ISerializeable::GetList().back(), &settings);
  EXPECT_EQ(WndProc(nullptr, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(ISerializeable::GetList().empty());
  // Exactly one message is queued: WM_QUIT with exit code 0, which PeekMessageW then removes.
  ASSERT_EQ(win32::QueuedMessageCount(), 1u);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 0u);
}
}  // namespace
