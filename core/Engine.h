#pragma once
// The one engine object: the game window, start-up and the frame loop.

#include <cstdint>

#include "platform/win32/Win32.h"

class Renderer;
class FrameController;
class PhysicEngine;

struct Engine
{
  static Engine* GetInstance();

  // Start-up: every service in its fixed order.
  void Initialize();
  // The frame loop; returns once mIsRunning is clear.
  void Run();
  // One iteration of the frame loop.
  void RunFrame();

  // Window (registration, creation, messages, modes, viewport).
  void CreateGameWindow();
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void SetFullscreen(bool on);
  void UpdateViewport(unsigned width, unsigned height);

  // What the window tells the layers above the core. Each is set at start-up
  // by the layer it reaches; one not set is skipped.
  struct WindowHooks
  {
    // The client area changed size (the renderer resizes its buffers; before
    // it exists there is nothing to resize).
    void (*resized)() = nullptr;
    // The first of several minimise messages: the game is told.
    void (*minimized)() = nullptr;
    // Every sound pauses (minimised, focus lost) or resumes (focus gained).
    void (*pauseSounds)() = nullptr;
    void (*resumeSounds)() = nullptr;
    // The window was activated or deactivated: input is read only while active.
    void (*inputActive)(bool active) = nullptr;
    // A mouse message for the input manager's mouse.
    void (*mouseMessage)(UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
    // True while player 0 holds the inputs "Ctrl", "Alt" and "Del".
    bool (*ctrlAltDelHeld)() = nullptr;
    // The window was closed (or destroyed): the game is ending.
    void (*closing)() = nullptr;
  };
  static void SetWindowHooks(const WindowHooks& hooks);
  static const WindowHooks& GetWindowHooks();

  // The Ctrl+Alt+Del rule of each frame.
  void ApplyCtrlAltDelRule();
  // Counts the frame for the rule; true when the window should minimise.
  bool StepCtrlAltDel(bool allHeld);
  // The requested size clamped to the screen: the request when it is above 0
  // and below the screen size, else the screen size.
  static unsigned ClampToScreen(unsigned requested, int screenSize);
  // The client size a window is made with: the request when it is above 0
  // and fits the screen, else the screen size less one pixel.
  static unsigned WindowedSize(unsigned requested, int screenSize);
  // A configured full-screen size: kept when it is above 0 and no larger than
  // the largest display mode (0: none known), else the screen size, as the
  // windowed path falls back to.
  static unsigned FullscreenSize(std::uint32_t configured, unsigned largestMode, int screenSize);

  const wchar_t* mClassName;
  HINSTANCE mInstance;
  HWND mHwnd;
  WNDCLASSEXW mWindowClass;
  DEVMODEW mDisplayMode;
  std::uint32_t WindowWidth, WindowHeight;
  std::uint32_t mWidth, mHeight;
  std::uint32_t ResolutionWidth, ResolutionHeight;
  float mAspectRatio;
  bool mIsFullscreen;
  bool mIsRunning;
  bool mIsMinimized;
  std::uint32_t mResolutionState;
  std::uint32_t mCtrlAltDelFrames;
  // Where the window stood before it went full screen (empty: never), so
  // that leaving full screen puts it back there.
  RECT mWindowedRect;
  Renderer* mRenderer;
  FrameController* mFrameController;
  PhysicEngine* mPhysicEngine;
};

// Gets the engine (creating it) and runs its start-up.
void InitEngine();
// The window procedure of the "Brivel" class.
LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The process entry: settings, console, start-up, frame loop; returns 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
