#pragma once
// The game window used by the pixel tests and the frame benchmark: a 4:3
// window of 800 x 600 around the 16:9 resolution 800 x 450, headless through
// SDL's offscreen driver when there is no display.

#include "core/Engine.h"
#include "platform/win32/Win32.h"

namespace pixeltest
{
constexpr unsigned kWindowWidth = 800, kWindowHeight = 600;
constexpr unsigned kResolutionWidth = 800, kResolutionHeight = 450;

inline LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Opens the window under a class of its own; null when no window can be made.
inline HWND OpenWindow(const wchar_t* className)
{
  win32::EnsureVideo();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(WNDCLASSEXW);
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, className, className, WS_OVERLAPPEDWINDOW, 0, 0, kWindowWidth, kWindowHeight, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
}

// The engine's sizes as start-up leaves them for that window.
inline void SetEngineWindowSizes(Engine* engine)
{
  engine->WindowWidth = kWindowWidth;
  engine->WindowHeight = kWindowHeight;
  engine->ResolutionWidth = kResolutionWidth;
  engine->ResolutionHeight = kResolutionHeight;
  engine->mAspectRatio = 16.0f / 9.0f;
  engine->mIsFullscreen = false;
}
}  // namespace pixeltest
