/*
 * Tests the Win32 layer over SDL: window creation and dispatch to the window procedure, SDL window
 * and mouse events turned into queued messages, a close after a set number of frames, manual-reset
 * events, and MessageBox without a display. The fixture registers one window class per process.
 * Its procedure, RecordingProc, appends each delivered message to gReceived. Each test gets a
 * fresh window, and the queue is cleared before and after so messages never cross tests.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/win32/Win32.h"

namespace
{
// Messages delivered to RecordingProc, in delivery order. Shared by all tests and cleared in SetUp
// or wherever a test wants only later deliveries.
std::vector<MSG> gReceived;

// Records the message, then still runs default handling. The recorded time and point stay zero.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  gReceived.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Win32WindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Static so the class is registered once across all fixture instances; registering the same
    // name again would fail the ASSERT.
    static bool registered = false;
    if (!registered)
    {
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = &RecordingProc;
      windowClass.lpszClassName = L"Win32WindowTest";
      ASSERT_NE(RegisterClassExW(&windowClass), 0);
      registered = true;
    }
    hwnd = CreateWindowExW(0, L"Win32WindowTest", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Clears the queue and the record after creation, so creation messages such as WM_SIZE do not
    // show up in tests.
    win32::ClearMessageQueue();
    gReceived.clear();
  }
  void TearDown() override
  {
    // The queue is cleared after destruction so nothing it posted leaks into the next test.
    DestroyWindow(hwnd);
    win32::ClearMessageQueue();
  }
  // Every queued message, removed in order.
  std::vector<MSG> Drain()
  {
    std::vector<MSG> out;
    MSG msg{};
    // A null window takes messages for every window and the thread's own posted ones.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      out.push_back(msg);
    return out;
  }
  // Builds an SDL window event addressed to the fixture window by the ID of its SDL window. data1
  // and data2 carry the width and height for size events.
  SDL_Event WindowEvent(Uint8 kind, int data1 = 0, int data2 = 0)
  {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(win32::GetSDLWindow(hwnd));
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
  }
  HWND hwnd = nullptr;
};

// WM_SIZE must arrive during CreateWindowExW itself, in gReceived before any pumping, with 300 and
// 100 in lParam's low and high words.
TEST_F(Win32WindowTest, CreationSendsTheFirstSizeMessageAtOnce)
{
  // Replaces the fixture window and clears the record, so only the new window's messages count.
  DestroyWindow(hwnd);
  gReceived.clear();
  hwnd = CreateWindowExW(0, L"Win32WindowTest", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr, nullptr,
                         nullptr);
  ASSERT_NE(hwnd, nullptr);
  bool sized = false;
  for (const MSG& m : gReceived)
    if (m.message == WM_SIZE)
    {
      sized = true;
      EXPECT_EQ(m.wParam, SIZE_RESTORED);
      EXPECT_EQ(LOWORD(m.lParam), 300);
      EXPECT_EQ(HIWORD(m.lParam), 100);
    }
  EXPECT_TRUE(sized);
}

// Each SDL window event should queue the listed messages for the fixture window in order. Only the
// first message's parameters are checked.
TEST_F(Win32WindowTest, SdlEventsBecomeWindowMessages)
{
  struct
  {
    const char* name;
    SDL_Event event;
    std::vector<UINT> messages;
    WPARAM wParam;  // of the first message
    LPARAM lParam;
  } cases[] = {
      {"close", WindowEvent(SDL_WINDOWEVENT_CLOSE), {WM_CLOSE}, 0, 0},
      {"size", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480), {WM_SIZE}, SIZE_RESTORED, MAKELPARAM(640, 480)},
      {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), {WM_SIZE}, SIZE_MINIMIZED, 0},
      {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {WM_ACTIVATE, WM_SETFOCUS}, WA_ACTIVE, 0},
      {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {WM_ACTIVATE, WM_KILLFOCUS}, WA_INACTIVE, 0},
      {"mouse leaves", WindowEvent(SDL_WINDOWEVENT_LEAVE), {WM_MOUSELEAVE}, 0, 0},
  };
  // Draining after each case leaves the queue empty for the next. The size ASSERT also ensures
  // queued[0] exists, since every case lists a message.
  for (auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    win32::TranslateSDLEvent(&c.event);
    std::vector<MSG> queued = Drain();
    ASSERT_EQ(queued.size(), c.messages.size());
    for (std::size_t i = 0; i < queued.size(); ++i)
    {
      EXPECT_EQ(queued[i].message, c.messages[i]);
      EXPECT_EQ(queued[i].hwnd, hwnd);
    }
    EXPECT_EQ(queued[0].wParam, c.wParam);
    EXPECT_EQ(queued[0].lParam, c.lParam);
  }
}

// The two motions coalesce into one WM_MOUSEMOVE at (11, 20). Wheel y of -2 becomes -2 ×
// WHEEL_DELTA in wParam.
TEST_F(Win32WindowTest, MouseEventsCarryClientPositionsAndWheelDelta)
{
  const Uint32 id = SDL_GetWindowID(win32::GetSDLWindow(hwnd));
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = id;
  move.motion.x = 10;
  move.motion.y = 20;
  SDL_Event move2 = move;
  move2.motion.x = 11;
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.windowID = id;
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.x = 5;
  down.button.y = 6;
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  up.button.button = SDL_BUTTON_MIDDLE;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = id;
  wheel.wheel.y = -2;
  for (SDL_Event* e : {&move, &move2, &down, &up, &wheel})
    win32::TranslateSDLEvent(e);
  std::vector<MSG> queued = Drain();
  ASSERT_EQ(queued.size(), 4u);  // consecutive moves coalesce into the latest
  EXPECT_EQ(queued[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(GET_X_LPARAM(queued[0].lParam), 11);
  EXPECT_EQ(GET_Y_LPARAM(queued[0].lParam), 20);
  EXPECT_EQ(queued[1].message, WM_RBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(queued[1].lParam), 5);
  EXPECT_EQ(queued[2].message, WM_MBUTTONUP);
  EXPECT_EQ(queued[3].message, WM_MOUSEWHEEL);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(queued[3].wParam), -2 * WHEEL_DELTA);
}

// With 3 frames, the first three peeks find nothing and the fourth gets WM_CLOSE. It is set back
// to -1 before the check so later tests see no close.
TEST_F(Win32WindowTest, CloseArrivesAfterTheGivenNumberOfFrames)
{
  win32::SetFramesUntilClose(3);
  std::vector<UINT> seen;
  for (int frame = 1; frame <= 4; ++frame)
  {
    MSG msg{};
    seen.push_back(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) ? msg.message : WM_NULL);
  }
  win32::SetFramesUntilClose(-1);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NULL, WM_NULL, WM_NULL, WM_CLOSE}));
}

// The posted message comes out before WM_QUIT. WM_QUIT has no window, carries the exit code 3, and
// leaves the queue empty.
TEST_F(Win32WindowTest, DispatchReachesTheWindowProcedureAndQuitHasNoWindow)
{
  PostMessageW(hwnd, WM_USER + 1, 7, 9);
  PostQuitMessage(3);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // Cleared so only the dispatch's own delivery is counted.
  gReceived.clear();
  DispatchMessageW(&msg);
  ASSERT_EQ(gReceived.size(), 1u);
  EXPECT_EQ(gReceived[0].message, WM_USER + 1);
  EXPECT_EQ(gReceived[0].wParam, 7u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// A manual-reset event stays signalled through repeated zero-timeout waits until ResetEvent.
TEST(Win32Sync, ManualResetEventReleasesEveryWaiterUntilReset)
{
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // stays set
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Win32Sync, MessageBoxNeverBlocksWithoutADisplay)
{
  // Tests run on SDL's offscreen driver, so the box goes to standard error.
  ::testing::internal::CaptureStderr();
  // Returns IDOK at once and writes "caption: text" to standard error.
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), IDOK);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("caption: text"), std::string::npos);
}
}  // namespace
