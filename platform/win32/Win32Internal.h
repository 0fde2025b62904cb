#pragma once
// What the window, message and console parts of the Win32 layer share: the
// window record behind an HWND and the process-wide window system.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32/Win32.h"

struct HWND__
{
  SDL_Window* sdl = nullptr;
  std::uint32_t sdlId = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  int lastWidth = -1;  // client size of the last size message sent
  int lastHeight = -1;
  bool minimized = false;
};

namespace win32::detail
{
struct WindowSystem
{
  // A class's lpszClassName points at its key here, which outlives the caller's text.
  std::map<std::wstring, WNDCLASSEXW> classes;
  std::map<std::uint32_t, HWND> windows;  // by SDL window id
  HWND firstWindow = nullptr;
  HWND activeWindow = nullptr;
  HWND focusWindow = nullptr;
  int cursorCount = 0;
  bool videoReady = false;
  bool videoFailed = false;
  bool messageBoxesSuppressed = false;
  bool framesRead = false;
  long framesUntilClose = -1;  // negative: never
  bool displayModeSet = false;
  DEVMODEW displayMode{};
  ATOM nextAtom = 1;
  std::mutex queueMutex;
  std::deque<MSG> queue;
};

// Created on first use, never destroyed.
WindowSystem& System();
std::string ToUtf8(LPCWSTR text);
// The window of an SDL window id, or null.
HWND FindWindow(std::uint32_t sdlId);
// True for a handle of a window that exists.
bool IsLive(HWND hwnd);
// Sends a size message at once and remembers the size it reported.
void SendSize(HWND hwnd, WPARAM kind, int width, int height);
}  // namespace win32::detail
