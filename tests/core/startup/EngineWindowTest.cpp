/*
 * Tests the Engine's window logic. The pure size rules cover viewport fitting, clamping and the
 * windowed and full-screen sizes. The game window is a real window made through the platform layer
 * on SDL. The message handler's effects on input, audio, full screen and closing are also tested.
 * GameWindowTest works on the Engine singleton, whose window procedure reports to it, and clears
 * its window and flags around each test. Message tests that call HandleMessage directly use a
 * fresh Engine value, while the InputManager and AudioManager singletons are changed and put back.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "TestScratch.h"
#include "WorkingFolder.h"
#include "core/Engine.h"
#include "core/ISerializeable.h"
#include "platform/fmod/RecordingBackend.h"
#include "platform/input/KeyState.h"
#include "platform/win32/Win32.h"
#include "services/AudioManager.h"
#include "services/InputManager.h"
#include "services/Sound.h"

namespace
{
// The 16:9 aspect is what UpdateViewport fits the resolution to.
Engine MakeEngine()
{
  Engine engine{};
  engine.mAspectRatio = 16.0f / 9.0f;
  return engine;
}

TEST(EngineViewport, LargestSixteenByNineRectangleThatFits)
{
  struct
  {
    unsigned width, height, resolutionWidth, resolutionHeight;
  } cases[] = {
      {1024, 768, 1024, 576}, {1000, 500, 889, 500},  {800, 600, 800, 450},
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
  // A zero height keeps the stored 768, so an 800 width fits as 800x450.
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
    unsigned requested;
    int screen;
    unsigned used;
  } cases[] = {
      {0, 1920, 1920},    {1280, 1920, 1280}, {1919, 1920, 1919},
      {1920, 1920, 1920}, {5000, 1920, 1920}, {0xFFFFFFFFu, 1080, 1080},  // a negative config value
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(Engine::ClampToScreen(c.requested, c.screen), c.used);
  }
}

TEST(EngineWindow, WindowedSizeIsTheRequestWhenTheScreenHoldsIt)
{
  struct
  {
    unsigned requested;
    int screen;
    unsigned used;
  } cases[] = {
      {1280, 1920, 1280}, {959, 1024, 959},   {1920, 1920, 1920},        {1, 1920, 1},
      {0, 1920, 1919},    {5000, 1920, 1919}, {0xFFFFFFFFu, 1080, 1079},  // a negative config value
      {0, 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.requested << " on " << c.screen);
    EXPECT_EQ(Engine::WindowedSize(c.requested, c.screen), c.used);
  }
}

TEST(EngineWindow, FullScreenSizeFallsBackToTheScreen)
{
  struct
  {
    std::uint32_t configured;
    unsigned largest;
    int screen;
    unsigned used;
  } cases[] = {
      {1280, 1920, 1920, 1280},        {1920, 1920, 1920, 1920}, {1921, 1920, 1600, 1600}, {0, 1920, 1600, 1600},
      {0xFFFFFFFFu, 3840, 1600, 1600},                       // a negative config value
      {0x80000000u, 0, 1080, 1080},    {640, 0, 1080, 640},  // no mode list: the value stands
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.configured);
    EXPECT_EQ(Engine::FullscreenSize(c.configured, c.largest, c.screen), c.used);
  }
}

class GameWindowTest : public ::testing::Test
{
protected:
  // Clearing first also removes any window an earlier test left on the singleton.
  void SetUp() override { TearDown(); }
  void TearDown() override
  {
    Engine* engine = Engine::GetInstance();
    if (engine->mHwnd != nullptr)
      DestroyWindow(engine->mHwnd);
    engine->mHwnd = nullptr;
    engine->mIsFullscreen = false;
    engine->mIsMinimized = false;
    engine->mWindowedRect = RECT{};
    // Queued messages from the destroyed window would otherwise reach the next test.
    win32::ClearMessageQueue();
  }
  // The window procedure talks to the engine singleton, so the window is its.
  static Engine* CreateGameWindow(unsigned width, unsigned height)
  {
    Engine* engine = Engine::GetInstance();
    // A window is made only when none exists, so a test that needs a new size calls TearDown
    // first.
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
  // Both a zero width and an oversized height end as the screen less one pixel, as WindowedSize
  // gives.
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

// The headless screen is 1024 x 768; each size fits it.
TEST_F(GameWindowTest, DrawableAreaIsTheConfiguredSize)
{
  // Each size fits the 1024x768 screen; 959x539 sits just under it in both directions.
  const int sizes[][2] = {{640, 360}, {800, 600}, {959, 539}, {1024, 576}};
  for (const auto& size : sizes)
  {
    SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
    TearDown();
    Engine* engine = CreateGameWindow(size[0], size[1]);
    ASSERT_NE(engine->mHwnd, nullptr);
    SDL_Window* window = win32::GetSDLWindow(engine->mHwnd);
    int w = 0, h = 0;
    // The GL drawable size, the engine's fields and the client rectangle must all equal the
    // configured size.
    SDL_GL_GetDrawableSize(window, &w, &h);
    EXPECT_EQ(w, size[0]);
    EXPECT_EQ(h, size[1]);
    EXPECT_EQ(engine->WindowWidth, static_cast<unsigned>(size[0]));
    EXPECT_EQ(engine->WindowHeight, static_cast<unsigned>(size[1]));
    RECT client{};
    GetClientRect(engine->mHwnd, &client);
    EXPECT_EQ(client.right, size[0]);
    EXPECT_EQ(client.bottom, size[1]);
  }
}

bool IsSdlFullScreen(HWND hwnd) { return (SDL_GetWindowFlags(win32::GetSDLWindow(hwnd)) & SDL_WINDOW_FULLSCREEN) != 0; }

SDL_Point WindowPosition(HWND hwnd)
{
  SDL_Point p{};
  SDL_GetWindowPosition(win32::GetSDLWindow(hwnd), &p.x, &p.y);
  return p;
}

// Full screen moves the window to the screen's corner; the way back puts it
// where it stood, with the client size asked for.
TEST_F(GameWindowTest, LeavingFullScreenPutsTheWindowBackWhereItStood)
{
  Engine* engine = CreateGameWindow(640, 360);
  ASSERT_NE(engine->mHwnd, nullptr);
  const SDL_Point centred = WindowPosition(engine->mHwnd);
  // A new windowed window is centred: its corner is half the screen's spare width and height.
  EXPECT_EQ(centred.x, (GetSystemMetrics(SM_CXSCREEN) - 640) / 2);
  EXPECT_EQ(centred.y, (GetSystemMetrics(SM_CYSCREEN) - 360) / 2);
  struct
  {
    const char* name;
    int x, y;  // moved there by the user first; negative: left where it is
  } cases[] = {{"where it was made", -1, -1}, {"moved by the user", 50, 70}, {"moved again", 211, 33}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    if (c.x >= 0)
      MoveWindow(engine->mHwnd, c.x, c.y, 640, 360, TRUE);
    // The position is taken after any user move, since that is where the way back must return.
    const SDL_Point before = WindowPosition(engine->mHwnd);
    // SetFullscreen reads mWidth and mHeight, so each round sets them again.
    engine->mWidth = 640;
    engine->mHeight = 360;
    engine->SetFullscreen(true);
    ASSERT_TRUE(IsSdlFullScreen(engine->mHwnd));
    engine->SetFullscreen(false);
    EXPECT_FALSE(IsSdlFullScreen(engine->mHwnd));
    const SDL_Point after = WindowPosition(engine->mHwnd);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(win32::GetSDLWindow(engine->mHwnd), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(engine->WindowWidth, 640u);
  }

  // A windowed size change (a script's new resolution) keeps the place too.
  engine->mWidth = 800;
  engine->mHeight = 450;
  engine->SetFullscreen(false);
  const SDL_Point resized = WindowPosition(engine->mHwnd);
  // The last case left the window at (211, 33), and the resize must keep it there.
  EXPECT_EQ(resized.x, 211);
  EXPECT_EQ(resized.y, 33);
  EXPECT_EQ(engine->WindowWidth, 800u);
  EXPECT_EQ(engine->WindowHeight, 450u);
}

// A window made in full screen never stood anywhere: the way back centres it.
TEST_F(GameWindowTest, LeavingAFullScreenStartCentresTheWindow)
{
  Engine::GetInstance()->mIsFullscreen = true;
  // An empty stored rectangle means there is no windowed place to return to.
  Engine::GetInstance()->mWindowedRect = RECT{};
  Engine* engine = CreateGameWindow(640, 360);
  ASSERT_NE(engine->mHwnd, nullptr);
  ASSERT_TRUE(IsSdlFullScreen(engine->mHwnd));
  // Focus lost and regained on the way: still no windowed place to go back to.
  WndProc(engine->mHwnd, WM_KILLFOCUS, 0, 0);
  ShowWindow(engine->mHwnd, SW_RESTORE);
  WndProc(engine->mHwnd, WM_SETFOCUS, 0, 0);
  engine->SetFullscreen(false);
  const SDL_Point p = WindowPosition(engine->mHwnd);
  // With no stored place, the window comes back centred exactly as a new one would be.
  EXPECT_EQ(p.x, (GetSystemMetrics(SM_CXSCREEN) - 640) / 2);
  EXPECT_EQ(p.y, (GetSystemMetrics(SM_CYSCREEN) - 360) / 2);
}

TEST_F(GameWindowTest, CtrlAltDelMinimisesOnTheSeventhFrameAfterActivation)
{
  Engine* engine = CreateGameWindow(640, 360);
  ASSERT_NE(engine->mHwnd, nullptr);
  InputManager* input = InputManager::GetInstance();
  if (input->players[0] == nullptr)
  {
    // 17, 18 and 46 are the Windows virtual-key codes for Ctrl, Alt and Delete. The bindings are
    // loaded only when player 0 does not exist yet.
    std::istringstream settings("Player: 0\nCtrl Key: 17 Button: 0\nAlt Key: 18 Button: 0\nDel Key: 46 Button: 0\n");
    input->LoadFrom(settings);
  }
  brivel::input::InjectedKeys keys;
  keys.Press(17);
  keys.Press(18);
  keys.Press(46);
  // The injected keys replace real key reading until the backend is set back to null.
  brivel::input::SetKeyBackend(&keys);
  engine->mIsMinimized = false;
  // Activation sets input active and resets the Ctrl+Alt+Del counter to 0.
  WndProc(engine->mHwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_TRUE(input->mIsActive);
  ASSERT_EQ(engine->mCtrlAltDelFrames, 0u);
  int minimisedAt = 0;
  for (int frame = 1; frame <= 10 && minimisedAt == 0; ++frame)
  {
    input->Update();
    engine->ApplyCtrlAltDelRule();
    if (engine->mIsMinimized)
      minimisedAt = frame;
  }
  brivel::input::SetKeyBackend(nullptr);
  // The keys are held from activation on, so the first minimise falls on frame 7, matching the
  // first row of CounterRule.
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
  engine->SetFullscreen(true);
  // Full screen gives the window the WS_POPUP style.
  EXPECT_TRUE(GetWindowLongPtrW(engine->mHwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(engine->ResolutionWidth, 640u);
  EXPECT_EQ(engine->ResolutionHeight, 360u);

  // Losing focus minimises the window but keeps mIsFullscreen set, so focus gain can bring full
  // screen back.
  WndProc(engine->mHwnd, WM_KILLFOCUS, 0, 0);
  EXPECT_TRUE(engine->mIsMinimized);
  EXPECT_TRUE(engine->mIsFullscreen);

  ShowWindow(engine->mHwnd, SW_RESTORE);
  EXPECT_FALSE(engine->mIsMinimized);
  // The style is replaced with a plain windowed one, so the WS_POPUP seen next can only come from
  // the focus message.
  SetWindowLongPtrW(engine->mHwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  WndProc(engine->mHwnd, WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(GetWindowLongPtrW(engine->mHwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(engine->mIsFullscreen);

  engine->SetFullscreen(false);
  EXPECT_FALSE(engine->mIsFullscreen);
  // Leaving full screen must restore exactly the windowed style.
  EXPECT_EQ(GetWindowLongPtrW(engine->mHwnd, GWL_STYLE), static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  EXPECT_EQ(engine->WindowWidth, 640u);
  EXPECT_EQ(engine->ResolutionHeight, 360u);
}

TEST_F(GameWindowTest, CreationInFullScreenIsCompletedByTheFocusMessage)
{
  Engine::GetInstance()->mIsFullscreen = true;
  Engine* engine = CreateGameWindow(640, 360);
  ASSERT_NE(engine->mHwnd, nullptr);
  EXPECT_TRUE(engine->mIsFullscreen);
  EXPECT_TRUE(GetWindowLongPtrW(engine->mHwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(IsSdlFullScreen(engine->mHwnd));
  // The display mode asks for 640 pixels wide at 32 bits, and its fields mark only those three
  // settings.
  EXPECT_EQ(engine->mDisplayMode.dmPelsWidth, 640u);
  EXPECT_EQ(engine->mDisplayMode.dmBitsPerPel, 32u);
  EXPECT_EQ(engine->mDisplayMode.dmFields, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT);
}

// A negative or zero size from Config.ini must not reach the display mode or
// the swap chain: full screen then takes the screen's size.
TEST_F(GameWindowTest, FullScreenWithAnUnusableConfiguredSizeUsesTheScreen)
{
  Engine* engine = CreateGameWindow(640, 360);
  ASSERT_NE(engine->mHwnd, nullptr);
  // -1280 becomes a huge unsigned width and the height is 0, so neither may reach the display
  // mode; the screen's size is used instead.
  engine->mWidth = static_cast<std::uint32_t>(-1280);
  engine->mHeight = 0;
  engine->SetFullscreen(true);
  const auto screenWidth = static_cast<unsigned>(GetSystemMetrics(SM_CXSCREEN));
  const auto screenHeight = static_cast<unsigned>(GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(engine->mDisplayMode.dmPelsWidth, screenWidth);
  EXPECT_EQ(engine->mDisplayMode.dmPelsHeight, screenHeight);
  EXPECT_EQ(engine->WindowWidth, screenWidth);
  // The resolution is fitted to 16:9 inside the screen, so only an upper bound holds.
  EXPECT_LE(engine->ResolutionHeight, screenHeight);
  engine->SetFullscreen(false);
}

TEST_F(GameWindowTest, EveryWayOutOfFullScreenRestoresTheDesktopMode)
{
  Engine* engine = CreateGameWindow(640, 360);
  ASSERT_NE(engine->mHwnd, nullptr);
  struct
  {
    const char* name;
    UINT message;
    WPARAM wParam;
  } cases[] = {
      {"close", WM_CLOSE, 0},
      {"destroy", WM_DESTROY, 0},
      {"minimised", WM_SIZE, SIZE_MINIMIZED},
      {"focus lost", WM_KILLFOCUS, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each round restores the window and re-enters full screen, so every message starts from the
    // same state.
    ShowWindow(engine->mHwnd, SW_RESTORE);
    engine->mIsMinimized = false;
    engine->mWidth = 640;
    engine->mHeight = 360;
    engine->SetFullscreen(true);
    ASSERT_TRUE(IsSdlFullScreen(engine->mHwnd));
    WndProc(engine->mHwnd, c.message, c.wParam, 0);
    EXPECT_FALSE(IsSdlFullScreen(engine->mHwnd));
    EXPECT_TRUE(engine->mIsFullscreen);  // the wish stays for the next focus gain
    // The close case posts a quit message (see CloseSavesSettingsAndPostsQuit), and clearing it
    // keeps it from the next round.
    win32::ClearMessageQueue();
  }
  engine->SetFullscreen(false);
}

TEST(EngineMessages, MouseMessagesReachTheInputManagersMouse)
{
  InputManager* input = InputManager::GetInstance();
  const InputManager::MouseState savedMouse = input->mMouse;
  const bool savedActive = input->mIsActive;
  input->mIsActive = true;
  input->mMouse.cursorInside = 1;
  // Applied in order; each row gives the mouse state after its message.
  struct
  {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int x, y, buttons, wheelDelta, inside;
  } steps[] = {
      {WM_MOUSEMOVE, 0, MAKELPARAM(12, 34), 12, 34, 0, 0, 1},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34), 12, 34, 1, 0, 1},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 34), 12, 34, 5, 0, 1},
      {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(12, 34), 12, 34, 7, 0, 1},
      {WM_LBUTTONUP, 0, MAKELPARAM(12, 34), 12, 34, 6, 0, 1},
      {WM_RBUTTONUP, 0, MAKELPARAM(12, 34), 12, 34, 2, 0, 1},
      {WM_MBUTTONUP, 0, MAKELPARAM(12, 34), 12, 34, 0, 0, 1},
      {WM_MOUSEWHEEL, static_cast<WPARAM>(WHEEL_DELTA) << 16, MAKELPARAM(100, 200), 12, 34, 0, WHEEL_DELTA, 1},
      {WM_MOUSELEAVE, 0, 0, 12, 34, 0, WHEEL_DELTA, 0},
  };
  Engine engine = MakeEngine();
  for (const auto& step : steps)
  {
    SCOPED_TRACE(::testing::Message() << "message 0x" << std::hex << step.message);
    engine.HandleMessage(nullptr, step.message, step.wParam, step.lParam);
    EXPECT_EQ(input->mMouse.x, step.x);
    EXPECT_EQ(input->mMouse.y, step.y);
    EXPECT_EQ(input->mMouse.buttons, step.buttons);
    EXPECT_EQ(input->mMouse.wheelDelta, step.wheelDelta);
    EXPECT_EQ(input->mMouse.cursorInside, step.inside);
  }
  input->mMouse = savedMouse;
  input->mIsActive = savedActive;
}

// The audio singleton on a recording backend with one sound playing.
class EngineAudioTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The singleton is reset, and the recording backend is installed before Init, so Init runs
    // against it.
    audio = AudioManager::GetInstance();
    audio->ResetForTests();
    recording = brivel::fmod::RecordingBackend::Install();
    audio->Init();
    sound = audio->CreateSound(std::string(BRIVEL_SOURCE_DIR) + "/Assets/Sounds/Jump.ogg", 1.0f);
    // One sound plays on a free channel, so pause and resume have something to act on.
    FMOD_System_PlaySound(audio->mSystem, FMOD_CHANNEL_FREE, sound->mFmodSound, 0, &sound->mChannel);
  }
  void TearDown() override
  {
    audio->ResetForTests();
    // An empty factory removes the recording backend for later tests.
    brivel::fmod::SetBackendFactory({});
    delete sound;
  }
  AudioManager* audio = nullptr;
  std::shared_ptr<brivel::fmod::Recording> recording;
  Sound* sound = nullptr;
};

TEST_F(EngineAudioTest, MinimiseAndFocusMessagesPauseAndResumeTheSounds)
{
  struct
  {
    const char* name;
    UINT message;
    WPARAM wParam;
    std::size_t pauses, resumes;
  } steps[] = {
      {"minimised", WM_SIZE, SIZE_MINIMIZED, 1, 0}, {"minimised again", WM_SIZE, SIZE_MINIMIZED, 0, 0},
      {"restored", WM_SIZE, SIZE_RESTORED, 0, 0},   {"minimised after restore", WM_SIZE, SIZE_MINIMIZED, 1, 0},
      {"focus gained", WM_SETFOCUS, 0, 0, 1},       {"focus lost", WM_KILLFOCUS, 0, 1, 0},
  };
  Engine engine = MakeEngine();
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.name);
    // Clearing before each message makes the counts per message.
    recording->Clear();
    engine.HandleMessage(nullptr, step.message, step.wParam, MAKELPARAM(800, 450));
    EXPECT_EQ(recording->Ops("pause").size(), step.pauses);
    EXPECT_EQ(recording->Ops("resume").size(), step.resumes);
  }
}

TEST(EngineCtrlAltDel, CounterRule)
{
  struct
  {
    const char* name;
    unsigned startCount;
    std::vector<bool> held;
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
    // The counter starts at 9, so a reset to 0 can be seen.
    engine.mCtrlAltDelFrames = 9;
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
  engine.HandleMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(engine.mIsMinimized);
  EXPECT_EQ(engine.WindowWidth, 1280u);  // a minimised size leaves the viewport
  engine.HandleMessage(nullptr, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000, 500));
  EXPECT_FALSE(engine.mIsMinimized);
  // Restored at 1000x500, the viewport fits as 889x500, as in the viewport table.
  EXPECT_EQ(engine.ResolutionWidth, 889u);
  EXPECT_EQ(engine.ResolutionHeight, 500u);
}

TEST(EngineMessages, CloseSavesSettingsAndPostsQuit)
{
  // The settings archives go to the working directory.
  const std::filesystem::path dir = std::filesystem::path(TestScratchDir()) / "close_saves_settings";
  std::filesystem::create_directories(dir);
  {
    // The archive is expected inside dir, which WorkingFolder is given for this block.
    const WorkingFolder in(dir);
    win32::ClearMessageQueue();
    // Constructing the object adds it to the global list, as the check below shows.
    ISerializeable settings(nullptr, "CloseTest");
    ASSERT_EQ(ISerializeable::GetList().back(), &settings);
    EXPECT_EQ(WndProc(nullptr, WM_CLOSE, 0, 0), 0);
    // Closing saves every archive and empties the list.
    EXPECT_TRUE(ISerializeable::GetList().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file("CloseTest_ISerializable.xml"));
  }
  std::filesystem::remove_all(dir);
  // Closing leaves exactly one queued message: WM_QUIT with exit code 0.
  ASSERT_EQ(win32::QueuedMessageCount(), 1u);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 0u);
}
}  // namespace
