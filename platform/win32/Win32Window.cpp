// Windows, window classes and display modes over SDL2. A window's size here is
// its client size: the window manager draws the frame outside it, so
// AdjustWindowRect leaves a rectangle unchanged.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/Win32Internal.h"

namespace win32::detail
{
// Allocated on first use and never deleted, so its destructor never runs at exit. All window,
// class, focus, cursor and display-mode state in this file lives in it.
WindowSystem& System()
{
  static WindowSystem* system = new WindowSystem;
  return *system;
}

// Encodes each wchar_t as one code point. For example, 0xE9 is below 0x800, so it becomes
// 0xC0|(0xE9>>6) = 0xC3 followed by 0x80|(0xE9&0x3F) = 0xA9. A null pointer gives an empty string.
std::string ToUtf8(LPCWSTR text)
{
  std::string out;
  if (text == nullptr)
    return out;
  for (; *text != 0; ++text)
  {
    auto c = static_cast<std::uint32_t>(*text);
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c < 0x800)
    {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Maps an SDL window id back to its HWND. It returns nullptr for an id that was never registered
// or whose window has been destroyed.
HWND FindWindow(std::uint32_t sdlId)
{
  auto it = System().windows.find(sdlId);
  return it == System().windows.end() ? nullptr : it->second;
}

// Scans the registered windows instead of dereferencing the handle, so a null or destroyed handle
// is rejected without being read. The cost grows with the number of windows.
bool IsLive(HWND hwnd)
{
  if (hwnd == nullptr)
    return false;
  for (const auto& [id, window] : System().windows)
    if (window == hwnd)
      return true;
  return false;
}

// Records the size before dispatching WM_SIZE, so SetWindowPos and SetWindowPlacement can skip
// unchanged sizes. A minimized notification carries 0x0 and leaves the last restored size in
// place. MAKELPARAM puts the width in the low word and the height in the high word.
void SendSize(HWND hwnd, WPARAM kind, int width, int height)
{
  if (kind != SIZE_MINIMIZED)
  {
    hwnd->lastWidth = width;
    hwnd->lastHeight = height;
  }
  SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<unsigned>(width), static_cast<unsigned>(height)));
}
}  // namespace win32::detail

using namespace win32::detail;

namespace
{
bool HasDisplay()
{
  // A variable that is set but empty counts as no display.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

void ChooseHeadlessDrivers()
{
  // These hints only affect subsystems started after this call, which is why EnsureVideo sets them
  // before SDL_InitSubSystem.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

// The window order as far as SDL can express it: the topmost band is SDL's
// always-on-top flag, and a window that is raised is brought to the front.
// SDL cannot send a window back; HWND_BOTTOM only ends the topmost band.
void PlaceInWindowOrder(HWND hwnd, HWND insertAfter, bool activate)
{
  // HWND_NOTOPMOST and HWND_BOTTOM both clear the topmost flag in exStyle and in SDL. Any other
  // insertAfter, nullptr included, leaves the topmost band as it is.
  const bool topmost = insertAfter == HWND_TOPMOST;
  if (topmost || insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)
  {
    hwnd->exStyle = topmost ? (hwnd->exStyle | WS_EX_TOPMOST) : (hwnd->exStyle & ~WS_EX_TOPMOST);
    SDL_SetWindowAlwaysOnTop(hwnd->sdl, topmost ? SDL_TRUE : SDL_FALSE);
  }
  const bool raise = insertAfter != HWND_BOTTOM;
  // The window is raised only when activation is allowed and WS_VISIBLE is set.
  if (raise && activate && (hwnd->style & WS_VISIBLE))
    SDL_RaiseWindow(hwnd->sdl);
}

void ApplyStyle(HWND hwnd)
{
  // This uses the same rule as CreateWindowExW: a window has a border only with WS_CAPTION and
  // without WS_POPUP.
  const bool bordered = (hwnd->style & WS_CAPTION) != 0 && (hwnd->style & WS_POPUP) == 0;
  SDL_SetWindowBordered(hwnd->sdl, bordered ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(hwnd->sdl, (hwnd->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  // This only ever shows the window. Hiding goes through ShowWindow(SW_HIDE).
  if (hwnd->style & WS_VISIBLE)
    SDL_ShowWindow(hwnd->sdl);
}

// Full-screen windows take the display mode set last; windows whose style is
// not a pop-up stay windowed.
void ApplyDisplayMode()
{
  WindowSystem& s = System();
  for (const auto& [id, hwnd] : s.windows)
  {
    // Only pop-up windows follow a set mode. With displayModeSet false, every full-screen window
    // returns to windowed.
    const bool wantFullscreen = s.displayModeSet && (hwnd->style & WS_POPUP) != 0;
    const bool isFullscreen = (SDL_GetWindowFlags(hwnd->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
    if (wantFullscreen)
    {
      SDL_DisplayMode wanted{};
      wanted.w = static_cast<int>(s.displayMode.dmPelsWidth);
      wanted.h = static_cast<int>(s.displayMode.dmPelsHeight);
      SDL_DisplayMode closest{};
      // Asks SDL for the mode on display 0 closest to the stored width and height. If none is
      // found, the window still goes full screen, but without a mode set here.
      if (SDL_GetClosestDisplayMode(0, &wanted, &closest) != nullptr)
        SDL_SetWindowDisplayMode(hwnd->sdl, &closest);
      // Fullscreen is toggled only when the current state differs from the wanted one, so windows
      // already in the right state see no mode switch.
      if (!isFullscreen)
        SDL_SetWindowFullscreen(hwnd->sdl, SDL_WINDOW_FULLSCREEN);
    }
    else if (isFullscreen)
      SDL_SetWindowFullscreen(hwnd->sdl, 0);
  }
}
}  // namespace

// ------------------------------------------------------------------ extensions
void win32::KeepLoadedModules()
{
  // For each loaded shared object, RTLD_NOLOAD takes a reference only if the object is already
  // loaded, and RTLD_NODELETE marks it so later dlclose calls never unload it. Entries with an
  // empty name, such as the main program, are skipped.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0] != '\0')
          if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);  // only the reference just taken; the module stays
        // Returning zero keeps dl_iterate_phdr walking the whole list.
        return 0;
      },
      nullptr);
}

bool win32::EnsureVideo()
{
  WindowSystem& s = System();
  // Both outcomes are latched: after a failed start-up, later calls return false without trying
  // again.
  if (s.videoReady)
    return true;
  if (s.videoFailed)
    return false;
  // Ctrl+C ends the process; SDL should not turn it into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!HasDisplay())
    ChooseHeadlessDrivers();
  // When the chosen driver fails, there is exactly one retry, with the offscreen and dummy
  // drivers.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
  {
    std::fprintf(stderr, "Video start-up failed (%s); using the offscreen driver\n", SDL_GetError());
    ChooseHeadlessDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
      std::fprintf(stderr, "Offscreen video start-up failed: %s\n", SDL_GetError());
      s.videoFailed = true;
      return false;
    }
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // With a headless video driver, any later audio start-up uses the dummy driver as well.
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  s.videoReady = true;
  return true;
}

bool win32::IsHeadless()
{
  // Before video starts, this guesses from the environment. After that, it goes by the active
  // driver, and a missing driver name also counts as headless.
  if (!System().videoReady)
    return !HasDisplay();
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Returns nullptr for null or destroyed handles.
SDL_Window* win32::GetSDLWindow(HWND hwnd) { return IsLive(hwnd) ? hwnd->sdl : nullptr; }

// -------------------------------------------------------------- window class
HINSTANCE GetModuleHandleW(LPCWSTR)
{
  // Every module name gets the same handle: the address of a static, which is non-null and stays
  // the same for the whole run.
  static int module = 0;
  return reinterpret_cast<HINSTANCE>(&module);
}

// Nothing is loaded. The name pointer itself serves as the handle, for icons and for cursors
// below.
HICON LoadIconW(HINSTANCE, LPCWSTR name) { return reinterpret_cast<HICON>(const_cast<wchar_t*>(name)); }

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) { return reinterpret_cast<HCURSOR>(const_cast<wchar_t*>(name)); }

// Adds one so that stock object 0 still yields a non-null handle (0 becomes 1).
HGDIOBJ GetStockObject(int object) { return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(object + 1)); }

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr)
    return 0;
  WindowSystem& s = System();
  const auto [entry, added] = s.classes.emplace(windowClass->lpszClassName, *windowClass);
  // A class name that is already registered returns 0 and keeps the first registration.
  if (!added)
    return 0;
  // The stored copy points its name at the map's own key string, so it no longer depends on the
  // caller's buffer.
  entry->second.lpszClassName = entry->first.c_str();
  return s.nextAtom++;
}

// ------------------------------------------------------------------- windows
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID)
{
  // The window is created hidden, registered, sent WM_CREATE and then a first WM_SIZE, and is
  // shown only after that if WS_VISIBLE was requested. The window procedure is thus set up before
  // anything appears.
  WindowSystem& s = System();
  if (className == nullptr)
    return nullptr;
  auto cls = s.classes.find(className);
  if (cls == s.classes.end() || !win32::EnsureVideo())
    return nullptr;
  // The renderer creates an OpenGL 3.3 core context on this window.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (style & WS_THICKFRAME)
    flags |= SDL_WINDOW_RESIZABLE;
  // Matches ApplyStyle: a pop-up, or a style without a caption, is borderless.
  if ((style & WS_POPUP) || !(style & WS_CAPTION))
    flags |= SDL_WINDOW_BORDERLESS;
  // Zero or negative sizes are clamped to one pixel.
  if (width <= 0)
    width = 1;
  if (height <= 0)
    height = 1;
  const std::string title = ToUtf8(windowName);
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (sdl != nullptr)
    win32::KeepLoadedModules();  // GL is loaded for the window by now
  if (sdl == nullptr)
  {
    std::fprintf(stderr, "OpenGL window not available (%s); creating a plain window\n", SDL_GetError());
    sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  }
  if (sdl == nullptr)
  {
    std::fprintf(stderr, "Window creation failed: %s\n", SDL_GetError());
    return nullptr;
  }
  // The handle is owned by the window system and is freed only in DestroyWindow.
  auto* hwnd = new HWND__;
  hwnd->sdl = sdl;
  hwnd->sdlId = SDL_GetWindowID(sdl);
  hwnd->proc = cls->second.lpfnWndProc;
  hwnd->style = style;
  hwnd->exStyle = exStyle;
  // The window is registered before WM_CREATE, so IsLive holds inside the handler and calls made
  // from it work.
  s.windows[hwnd->sdlId] = hwnd;
  // firstWindow keeps the first window created. DestroyWindow clears it but never moves it to
  // another window.
  if (s.firstWindow == nullptr)
    s.firstWindow = hwnd;
  SendMessageW(hwnd, WM_CREATE, 0, 0);
  int w = 0, h = 0;
  // The size is read back from SDL rather than taken from the request, so WM_SIZE reports what was
  // actually created.
  SDL_GetWindowSize(sdl, &w, &h);
  SendSize(hwnd, SIZE_RESTORED, w, h);
  if (style & WS_VISIBLE)
    SDL_ShowWindow(sdl);
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
  WindowSystem& s = System();
  if (!IsLive(hwnd))
    return FALSE;
  // WM_DESTROY goes out while the window is still registered, so the handler can still query it.
  // After that, every reference in the system is dropped before the memory is freed.
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  s.windows.erase(hwnd->sdlId);
  if (s.activeWindow == hwnd)
    s.activeWindow = nullptr;
  if (s.focusWindow == hwnd)
    s.focusWindow = nullptr;
  if (s.firstWindow == hwnd)
    s.firstWindow = nullptr;
  SDL_DestroyWindow(hwnd->sdl);
  delete hwnd;
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return IsLive(hwnd) ? TRUE : FALSE; }

// Reports the WS_VISIBLE style bit, not SDL's window flags.
BOOL IsWindowVisible(HWND hwnd) { return IsLive(hwnd) && (hwnd->style & WS_VISIBLE) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hwnd, int command)
{
  if (!IsLive(hwnd))
    return FALSE;
  // Returns the visibility before the command, as the Win32 call does.
  const BOOL wasVisible = (hwnd->style & WS_VISIBLE) ? TRUE : FALSE;
  switch (command)
  {
    case SW_HIDE:
      hwnd->style &= ~WS_VISIBLE;
      SDL_HideWindow(hwnd->sdl);
      break;
    // Minimizing leaves WS_VISIBLE set. The SIZE_MINIMIZED notification is sent only on the
    // transition, not on a repeated minimize.
    case SW_MINIMIZE:
      SDL_MinimizeWindow(hwnd->sdl);
      if (!hwnd->minimized)
      {
        hwnd->minimized = true;
        SendSize(hwnd, SIZE_MINIMIZED, 0, 0);
      }
      break;
    case SW_RESTORE:
    {
      SDL_RestoreWindow(hwnd->sdl);
      hwnd->style |= WS_VISIBLE;
      SDL_ShowWindow(hwnd->sdl);
      // SIZE_RESTORED is sent only when leaving the minimized state, with the size SDL reports
      // after the restore.
      if (hwnd->minimized)
      {
        hwnd->minimized = false;
        int w = 0, h = 0;
        SDL_GetWindowSize(hwnd->sdl, &w, &h);
        SendSize(hwnd, SIZE_RESTORED, w, h);
      }
      break;
    }
    // Every other command, SW_SHOW or SW_MAXIMIZE for example, only shows the window.
    default:
      hwnd->style |= WS_VISIBLE;
      SDL_ShowWindow(hwnd->sdl);
      break;
  }
  return wasVisible;
}

// No paint message is sent; only the handle is checked.
BOOL UpdateWindow(HWND hwnd) { return IsLive(hwnd) ? TRUE : FALSE; }

BOOL SetForegroundWindow(HWND hwnd)
{
  WindowSystem& s = System();
  if (!IsLive(hwnd))
    return FALSE;
  SDL_RaiseWindow(hwnd->sdl);
  // Raising always happens, but messages go out only when the active window changes. activeWindow
  // is updated first, so both handlers already see the new window; the old window is deactivated
  // before the new one is activated.
  if (s.activeWindow != hwnd)
  {
    HWND previous = s.activeWindow;
    s.activeWindow = hwnd;
    if (IsLive(previous))
      SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  }
  return TRUE;
}

HWND SetFocus(HWND hwnd)
{
  WindowSystem& s = System();
  HWND previous = s.focusWindow;
  // A destroyed handle fails with nullptr and leaves focus unchanged. A nullptr argument clears
  // focus.
  if (hwnd != nullptr && !IsLive(hwnd))
    return nullptr;
  if (previous == hwnd)
    return previous;
  // The focus is stored before WM_KILLFOCUS and WM_SETFOCUS, so GetFocus inside either handler
  // returns the new window. The return value is the previous focus, which may be nullptr.
  s.focusWindow = hwnd;
  if (IsLive(previous))
    SendMessageW(previous, WM_KILLFOCUS, 0, 0);
  if (hwnd != nullptr)
    SendMessageW(hwnd, WM_SETFOCUS, 0, 0);
  return previous;
}

HWND GetFocus() { return System().focusWindow; }

int ShowCursor(BOOL show)
{
  WindowSystem& s = System();
  // A display counter: the cursor is visible while the count is zero or more. From 0, one hide
  // gives -1 (hidden) and one show brings it back to 0. Before video starts, only the count
  // changes.
  s.cursorCount += show ? 1 : -1;
  if (s.videoReady)
    SDL_ShowCursor(s.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return s.cursorCount;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
  if (!IsLive(hwnd))
    return 0;
  LONG_PTR previous = 0;
  // Only GWL_STYLE and GWL_EXSTYLE are stored. Other indices store nothing and return 0. A new
  // style reaches SDL through ApplyStyle, while a new extended style is only recorded.
  if (index == GWL_STYLE)
  {
    previous = hwnd->style;
    hwnd->style = static_cast<DWORD>(value);
    ApplyStyle(hwnd);
  }
  else if (index == GWL_EXSTYLE)
  {
    previous = hwnd->exStyle;
    hwnd->exStyle = static_cast<DWORD>(value);
  }
  return previous;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
  if (!IsLive(hwnd))
    return 0;
  if (index == GWL_STYLE)
    return hwnd->style;
  if (index == GWL_EXSTYLE)
    return hwnd->exStyle;
  return 0;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
  if (!IsLive(hwnd))
    return FALSE;
  // The steps run in order: move, size, show or hide, then window order. Raising comes last so
  // that it sees a WS_VISIBLE just set by SWP_SHOWWINDOW.
  if (!(flags & SWP_NOMOVE))
    SDL_SetWindowPosition(hwnd->sdl, x, y);
  if (!(flags & SWP_NOSIZE))
  {
    // Sizes are clamped to at least 1. WM_SIZE is sent only when SDL's resulting size differs from
    // the last one sent, so resizing an 800x600 window to 800x600 sends nothing.
    cx = cx > 0 ? cx : 1;
    cy = cy > 0 ? cy : 1;
    SDL_SetWindowSize(hwnd->sdl, cx, cy);
    int w = 0, h = 0;
    SDL_GetWindowSize(hwnd->sdl, &w, &h);
    if (w != hwnd->lastWidth || h != hwnd->lastHeight)
      SendSize(hwnd, SIZE_RESTORED, w, h);
  }
  if (flags & SWP_HIDEWINDOW)
    ShowWindow(hwnd, SW_HIDE);
  else if (flags & SWP_SHOWWINDOW)
    ShowWindow(hwnd, SW_SHOW);
  if (!(flags & SWP_NOZORDER))
    PlaceInWindowOrder(hwnd, insertAfter, (flags & SWP_NOACTIVATE) == 0);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
  // The repaint flag is ignored. SWP_NOZORDER means the nullptr insertAfter is never looked at.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL) { return rect != nullptr ? TRUE : FALSE; }

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
  if (!IsLive(hwnd) || rect == nullptr)
    return FALSE;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(hwnd->sdl, &x, &y);
  SDL_GetWindowSize(hwnd->sdl, &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  // When SDL cannot report border sizes, they count as zero. For a window at (100,50), 800x600,
  // with only a 30-pixel top border, the result is {100,20,900,650}.
  if (SDL_GetWindowBordersSize(hwnd->sdl, &top, &left, &bottom, &right) != 0)
    top = left = bottom = right = 0;
  *rect = RECT{x - left, y - top, x + w + right, y + h + bottom};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
  if (!IsLive(hwnd) || rect == nullptr)
    return FALSE;
  int w = 0, h = 0;
  SDL_GetWindowSize(hwnd->sdl, &w, &h);
  *rect = RECT{0, 0, w, h};
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
  // length must equal sizeof(WINDOWPLACEMENT), as in Win32.
  if (!IsLive(hwnd) || placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT))
    return FALSE;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(hwnd->sdl, &x, &y);
  SDL_GetWindowSize(hwnd->sdl, &w, &h);
  placement->flags = 0;
  // Only minimized and normal are reported. The -1 points stand for no minimized or maximized
  // position. The normal rectangle is the current client position, even while minimized.
  placement->showCmd = hwnd->minimized ? SW_MINIMIZE : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = RECT{x, y, x + w, y + h};
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
  if (!IsLive(hwnd) || placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT))
    return FALSE;
  // Only rcNormalPosition is applied; showCmd and flags are ignored. An empty rectangle still
  // gives a 1x1 window.
  const RECT& r = placement->rcNormalPosition;
  SDL_SetWindowPosition(hwnd->sdl, r.left, r.top);
  SDL_SetWindowSize(hwnd->sdl, std::max(1, static_cast<int>(r.right - r.left)),
                    std::max(1, static_cast<int>(r.bottom - r.top)));
  int w = 0, h = 0;
  SDL_GetWindowSize(hwnd->sdl, &w, &h);
  // While minimized, no WM_SIZE is sent, and lastWidth and lastHeight keep their old values.
  if (!hwnd->minimized && (w != hwnd->lastWidth || h != hwnd->lastHeight))
    SendSize(hwnd, SIZE_RESTORED, w, h);
  return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
  if (point == nullptr)
    return FALSE;
  int x = 0, y = 0;
  // Before video starts, the position reports 0,0. Afterwards it is in desktop coordinates.
  if (System().videoReady)
    SDL_GetGlobalMouseState(&x, &y);
  *point = POINT{x, y};
  return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
  // Right and bottom are exclusive: (800,0) is not inside {0,0,800,600}.
  return rect != nullptr && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                 point.y < rect->bottom
             ? TRUE
             : FALSE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
  if (!IsLive(hwnd) || point == nullptr)
    return FALSE;
  int x = 0, y = 0;
  // SDL's window position is the client origin, so (150,80) with the window at (100,50) becomes
  // (50,30).
  SDL_GetWindowPosition(hwnd->sdl, &x, &y);
  point->x -= x;
  point->y -= y;
  return TRUE;
}

int GetSystemMetrics(int index)
{
  SDL_DisplayMode mode{};
  // Calling this starts video if needed. Only display 0 is read. Indices other than the two screen
  // sizes return 0.
  const bool known = win32::EnsureVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
  // Without any display information a common desktop size stands in.
  if (index == SM_CXSCREEN)
    return known ? mode.w : 1920;
  if (index == SM_CYSCREEN)
    return known ? mode.h : 1080;
  return 0;
}

BOOL EnumDisplaySettingsW(LPCWSTR, DWORD modeNum, DEVMODEW* mode)
{
  if (mode == nullptr || !win32::EnsureVideo())
    return FALSE;
  SDL_DisplayMode found{};
  // The device name is ignored, and all modes come from display 0. An index at or past SDL's mode
  // count fails, which ends the usual enumeration loop.
  const int status = modeNum == ENUM_CURRENT_SETTINGS ? SDL_GetDesktopDisplayMode(0, &found)
                     : modeNum < static_cast<DWORD>(SDL_GetNumDisplayModes(0))
                         ? SDL_GetDisplayMode(0, static_cast<int>(modeNum), &found)
                         : -1;
  if (status != 0 || found.w <= 0 || found.h <= 0)
    return FALSE;
  *mode = DEVMODEW{};
  mode->dmSize = sizeof(DEVMODEW);
  mode->dmPelsWidth = static_cast<DWORD>(found.w);
  mode->dmPelsHeight = static_cast<DWORD>(found.h);
  mode->dmBitsPerPel = SDL_BITSPERPIXEL(found.format);
  mode->dmDisplayFrequency = static_cast<DWORD>(found.refresh_rate);
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  return TRUE;
}

LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD)
{
  WindowSystem& s = System();
  if (mode == nullptr)
    s.displayModeSet = false;
  else
  {
    // A mode without both width and height fields is rejected and leaves the stored mode
    // unchanged. The flags argument is ignored.
    if ((mode->dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT)) != (DM_PELSWIDTH | DM_PELSHEIGHT))
      return DISP_CHANGE_FAILED;
    s.displayMode = *mode;
    s.displayModeSet = true;
  }
  // Before video starts, the mode is only stored. Success is returned whether or not a matching
  // hardware mode exists.
  if (s.videoReady)
    ApplyDisplayMode();
  return DISP_CHANGE_SUCCESSFUL;
}
