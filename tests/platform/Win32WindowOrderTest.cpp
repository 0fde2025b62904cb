// SetWindowPos shows, hides and orders windows, as the editor's placement of
// the game window needs.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/win32/Win32.h"

namespace
{
// Every message goes to the default handling, so the window acts as a plain overlapped window.
LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class WindowOrderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Proc;
    windowClass.lpszClassName = L"WindowOrderTest";
    RegisterClassExW(&windowClass);
    hwnd = CreateWindowExW(0, L"WindowOrderTest", L"test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 320, 200, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
  }
  void TearDown() override
  {
    DestroyWindow(hwnd);
    win32::ClearMessageQueue();
  }
  bool Topmost() const { return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
  // Reads visibility as the SDL window behind hwnd sees it, so each step checks that the Win32 and
  // SDL views agree.
  Uint32 Flags() const { return SDL_GetWindowFlags(win32::GetSDLWindow(hwnd)); }
  // SWP_NOSIZE and SWP_NOMOVE are always added, so the zero position and size are ignored and only
  // visibility and z-order change.
  bool Place(HWND after, UINT flags) { return SetWindowPos(hwnd, after, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE); }

  HWND hwnd = nullptr;
};

TEST_F(WindowOrderTest, HideShowAndTheTopmostBand)
{
  struct Step
  {
    HWND after;
    UINT flags;
    bool visible, topmost;
  } steps[] = {
      {HWND_BOTTOM, SWP_HIDEWINDOW | SWP_ASYNCWINDOWPOS, false, false},
      {HWND_TOPMOST, SWP_SHOWWINDOW | SWP_ASYNCWINDOWPOS, true, true},
      {HWND_TOP, SWP_NOZORDER, true, true},  // no order change: stays topmost
      {HWND_NOTOPMOST, SWP_SHOWWINDOW, true, false},
      {HWND_TOPMOST, SWP_HIDEWINDOW, false, true},
      {HWND_BOTTOM, SWP_SHOWWINDOW, true, false},  // the bottom ends the topmost band
  };
  // Each step starts from the state the one before left. Step 3's SWP_NOZORDER keeps the topmost
  // style that step 2 set. Step 5 hides while joining the topmost band, and step 6's HWND_BOTTOM
  // takes the window out of it.
  for (const Step& s : steps)
  {
    ASSERT_TRUE(Place(s.after, s.flags));
    EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, s.visible);
    EXPECT_EQ((Flags() & SDL_WINDOW_SHOWN) != 0, s.visible);
    EXPECT_EQ(Topmost(), s.topmost);  // (the offscreen driver keeps no always-on-top flag)
  }
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 320);  // neither moved nor sized
}

TEST_F(WindowOrderTest, AMissingWindowFails)
{
  // A null window makes SetWindowPos fail and return FALSE, with no window changed.
  EXPECT_FALSE(SetWindowPos(nullptr, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE));
  EXPECT_FALSE(IsWindowVisible(nullptr));
}
}  // namespace
