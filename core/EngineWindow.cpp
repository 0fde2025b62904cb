// The engine's game window: creation, the viewport, full screen and windowed
// modes, the window messages and the Ctrl+Alt+Del rule.
#include "core/Engine.h"

#include <algorithm>
#include <cstdint>

#include "core/ISerializeable.h"
#include "core/Log.h"

namespace
{
Engine::WindowHooks gHooks;

void Call(void (*hook)())
{
  if (hook)
    hook();
}
// A zeroed display mode of the given size at 32 bits per pixel.
void FillDisplayMode(DEVMODEW& mode, std::uint32_t width, std::uint32_t height)
{
  mode = DEVMODEW{};
  mode.dmSize = sizeof(DEVMODEW);
  mode.dmPelsWidth = width;
  mode.dmPelsHeight = height;
  mode.dmBitsPerPel = 32;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
}

void RestoreDesktopMode() { ChangeDisplaySettingsW(nullptr, 0); }

// The largest width and height over the display's modes (0 when none is known).
void LargestDisplayMode(unsigned& width, unsigned& height)
{
  width = height = 0;
  DEVMODEW mode{};
  for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); ++i)
  {
    width = std::max<unsigned>(width, mode.dmPelsWidth);
    height = std::max<unsigned>(height, mode.dmPelsHeight);
  }
}

// The outer size of a window whose client area is width x height.
SIZE OuterSize(std::uint32_t width, std::uint32_t height)
{
  RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The top-left corner that centres a window of this outer size on the screen.
POINT CentredOnScreen(SIZE outer)
{
  return POINT{(GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2};
}

RECT NormalRect(HWND hwnd)
{
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (!GetWindowPlacement(hwnd, &placement))
    return RECT{};
  return placement.rcNormalPosition;
}

// Gives the window its normal rectangle: top-left corner and outer size.
void PlaceWindow(HWND hwnd, POINT topLeft, SIZE outer)
{
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  GetWindowPlacement(hwnd, &placement);
  placement.showCmd = SW_SHOWNORMAL;
  placement.rcNormalPosition = RECT{topLeft.x, topLeft.y, topLeft.x + outer.cx, topLeft.y + outer.cy};
  SetWindowPlacement(hwnd, &placement);
}

bool IsMouseMessage(UINT message)
{
  switch (message)
  {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
      return true;
    default:
      return false;
  }
}

void OnSize(Engine& engine, WPARAM kind, LPARAM lParam)
{
  if (kind != SIZE_MINIMIZED)
  {
    engine.UpdateViewport(LOWORD(static_cast<UINT_PTR>(lParam)), HIWORD(static_cast<UINT_PTR>(lParam)));
    Call(gHooks.resized);
    engine.mIsMinimized = false;
    return;
  }
  // Only the first of several minimise messages tells the game.
  if (!engine.mIsMinimized)
  {
    RestoreDesktopMode();
    Call(gHooks.minimized);
    Call(gHooks.pauseSounds);
  }
  engine.mIsMinimized = true;
}

void OnActivate(Engine& engine, WPARAM state)
{
  // A minimised activation carries a high word and counts as inactive.
  const bool active = state == WA_ACTIVE || state == WA_CLICKACTIVE;
  if (gHooks.inputActive)
    gHooks.inputActive(active);
  if (active)
    engine.mCtrlAltDelFrames = 0;
}

void OnSetFocus(Engine& engine)
{
  Call(gHooks.resumeSounds);
  if (engine.mIsFullscreen)
    engine.SetFullscreen(true);
}

void OnKillFocus(Engine& engine, HWND hwnd)
{
  Call(gHooks.pauseSounds);
  if (engine.mIsFullscreen)
  {
    RestoreDesktopMode();
    ShowWindow(hwnd, SW_MINIMIZE);
  }
}
}  // namespace

// -------------------------------------------------------------------- window
unsigned Engine::ClampToScreen(unsigned requested, int screenSize)
{
  const unsigned screen = screenSize > 0 ? static_cast<unsigned>(screenSize) : 0;
  return requested > 0 && requested < screen ? requested : screen;
}

unsigned Engine::WindowedSize(unsigned requested, int screenSize)
{
  const unsigned clamped = ClampToScreen(requested, screenSize);
  return clamped == requested || clamped == 0 ? clamped : clamped - 1;
}

unsigned Engine::FullscreenSize(std::uint32_t configured, unsigned largestMode, int screenSize)
{
  // A negative value from Config.ini arrives here as a huge unsigned one.
  if (configured > 0 && configured <= static_cast<std::uint32_t>(INT32_MAX) &&
      (largestMode == 0 || configured <= largestMode))
    return configured;
  return ClampToScreen(0, screenSize);
}

void Engine::CreateGameWindow()
{
  mInstance = GetModuleHandleW(nullptr);
  mClassName = L"Brivel";
  mWindowClass = WNDCLASSEXW{};
  mWindowClass.cbSize = sizeof(WNDCLASSEXW);
  mWindowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  mWindowClass.lpfnWndProc = &WndProc;
  mWindowClass.hInstance = mInstance;
  mWindowClass.hIcon = LoadIconW(nullptr, IDI_WINLOGO);
  mWindowClass.hIconSm = mWindowClass.hIcon;
  mWindowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  mWindowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  mWindowClass.lpszClassName = mClassName;
  RegisterClassExW(&mWindowClass);

  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The configured size is the client area the game draws into; only a size
  // of 0 or one larger than the screen falls back to the screen less a pixel.
  WindowWidth = WindowedSize(WindowWidth, screenWidth);
  WindowHeight = WindowedSize(WindowHeight, screenHeight);
  const SIZE outer = OuterSize(WindowWidth, WindowHeight);

  POINT position{0, 0};
  if (mIsFullscreen)
  {
    FillDisplayMode(mDisplayMode, WindowWidth, WindowHeight);
    ChangeDisplaySettingsW(&mDisplayMode, 0);
  }
  else
    position = CentredOnScreen(outer);

  mHwnd = CreateWindowExW(WS_EX_APPWINDOW, mClassName, mClassName, WS_OVERLAPPEDWINDOW, position.x, position.y,
                          outer.cx, outer.cy, nullptr, nullptr, mInstance, nullptr);
  if (mHwnd == nullptr)
  {
    Log(3, "ERROR: the game window could not be created");
    return;
  }
  ShowWindow(mHwnd, SW_SHOW);
  SetForegroundWindow(mHwnd);
  SetFocus(mHwnd);  // in full screen the focus message switches the mode
  ShowCursor(mIsFullscreen ? FALSE : TRUE);
  UpdateWindow(mHwnd);
}

void Engine::UpdateViewport(unsigned width, unsigned height)
{
  WindowWidth = width;
  if (height != 0)
    WindowHeight = height;
  ResolutionWidth = width;
  ResolutionHeight = static_cast<std::uint32_t>(static_cast<float>(width) / mAspectRatio + 0.5f);
  if (ResolutionHeight > WindowHeight)
  {
    ResolutionHeight = WindowHeight;
    ResolutionWidth = static_cast<std::uint32_t>(static_cast<float>(WindowHeight) * mAspectRatio + 0.5f);
  }
}

void Engine::SetFullscreen(bool on)
{
  const bool wasFullscreen = mIsFullscreen;
  if (on && !wasFullscreen)
    mWindowedRect = NormalRect(mHwnd);  // the way back
  mIsFullscreen = on;
  // The configured size is used for the display mode and the window; one the
  // display cannot take would make the swap chain fail.
  unsigned largestWidth = 0, largestHeight = 0;
  LargestDisplayMode(largestWidth, largestHeight);
  mWidth = FullscreenSize(mWidth, largestWidth, GetSystemMetrics(SM_CXSCREEN));
  mHeight = FullscreenSize(mHeight, largestHeight, GetSystemMetrics(SM_CYSCREEN));
  if (on)
  {
    SetWindowLongPtrW(mHwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU);
    SetWindowPos(mHwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    FillDisplayMode(mDisplayMode, mWidth, mHeight);
    ChangeDisplaySettingsW(&mDisplayMode, 0);
  }
  else
  {
    RestoreDesktopMode();
    SetWindowLongPtrW(mHwnd, GWL_STYLE, WS_VISIBLE | WS_OVERLAPPEDWINDOW);
    // Back where it stood before full screen (centred when it never stood
    // anywhere); a windowed size change keeps its place.
    const SIZE outer = OuterSize(mWidth, mHeight);
    const RECT before = wasFullscreen ? mWindowedRect : NormalRect(mHwnd);
    const bool known = before.right > before.left && before.bottom > before.top;
    PlaceWindow(mHwnd, known ? POINT{before.left, before.top} : CentredOnScreen(outer), outer);
  }
  UpdateViewport(mWidth, mHeight);
  Call(gHooks.resized);
}

LRESULT Engine::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
    case WM_SIZE:
      OnSize(*this, wParam, lParam);
      break;
    case WM_ACTIVATE:
      OnActivate(*this, wParam);
      break;
    case WM_SETFOCUS:
      OnSetFocus(*this);
      break;
    case WM_KILLFOCUS:
      OnKillFocus(*this, hwnd);
      break;
    default:
      if (IsMouseMessage(message) && gHooks.mouseMessage)
        gHooks.mouseMessage(message, wParam, lParam);
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Engine::SetWindowHooks(const WindowHooks& hooks) { gHooks = hooks; }

const Engine::WindowHooks& Engine::GetWindowHooks() { return gHooks; }

// ------------------------------------------------------------ Ctrl+Alt+Del
void Engine::ApplyCtrlAltDelRule()
{
  const bool allHeld = gHooks.ctrlAltDelHeld && gHooks.ctrlAltDelHeld();
  if (StepCtrlAltDel(allHeld))
    ShowWindow(mHwnd, SW_MINIMIZE);
}

bool Engine::StepCtrlAltDel(bool allHeld)
{
  if (allHeld && mCtrlAltDelFrames > 5)
    return true;
  ++mCtrlAltDelFrames;
  return false;
}

// ------------------------------------------------------- window procedure
LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
    case WM_DESTROY:
      Call(gHooks.closing);
      RestoreDesktopMode();
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      // The window stays; the loop ends on the quit message.
      Call(gHooks.closing);
      RestoreDesktopMode();
      ISerializeable::SaveAll();
      PostQuitMessage(0);
      return 0;
    default:
      return Engine::GetInstance()->HandleMessage(hwnd, message, wParam, lParam);
  }
}
