// The console and message boxes. Standard output is the console here; a
// message box shows only where a display exists and nothing suppresses it.
#include <SDL.h>

#include <cstdio>

#include "platform/win32/Win32Internal.h"

using namespace win32::detail;

void win32::SetMessageBoxesSuppressed(bool suppressed) { System().messageBoxesSuppressed = suppressed; }

// -------------------------------------------------------- console and boxes
BOOL AllocConsole() { return TRUE; }

int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type)
{
  WindowSystem& s = System();
  const char* title = caption != nullptr ? caption : "Error";
  const char* body = text != nullptr ? text : "";
  // A run without a display, or a test, must never wait for a click.
  if (s.messageBoxesSuppressed || !win32::EnsureVideo() || win32::IsHeadless())
  {
    std::fprintf(stderr, "%s: %s\n", title, body);
    return IDOK;
  }
  const UINT icon = type & 0xF0;
  Uint32 flags = icon == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                 : icon == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                          : SDL_MESSAGEBOX_INFORMATION;
  if (SDL_ShowSimpleMessageBox(flags, title, body, win32::GetSDLWindow(hwnd)) != 0)
    std::fprintf(stderr, "%s: %s\n", title, body);
  return IDOK;
}

int MessageBoxW(HWND hwnd, LPCWSTR text, LPCWSTR caption, UINT type)
{
  return MessageBoxA(hwnd, ToUtf8(text).c_str(), ToUtf8(caption).c_str(), type);
}
