#include "core/Engine.h"

#include <cstdio>
#include <exception>

#include "core/Config.h"
#include "core/DeferredCallQueue.h"
#include "core/EngineLock.h"
#include "core/FrameController.h"
#include "core/Log.h"
#include "core/TaskManager.h"
#include "objects/BaseState.h"
#include "objects/BlankState.h"
#include "objects/EngineComponents.h"
#include "objects/GSM.h"
#include "persistence/ISerializeable.h"
#include "persistence/StateSerializer.h"
#include "physics/PhysicEngine.h"
#include "platform/fmod/Fmod.h"
#include "render/Renderer.h"
#include "script/ScriptExtensions.h"
#include "script/ScriptManager.h"
#include "services/AssetManager.h"
#include "services/AudioManager.h"
#include "services/InputManager.h"
#include "services/Task_AvailableAsset_Refresh.h"

namespace
{
const char* const kBanner[] = {
    " ######  ######  ### #     # ####### #",
    " #     # #     #  #  #     # #       #",
    " ######  ######   #  #     # #####   #",
    " #     # #   #    #   #   #  #       #",
    " #     # #    #   #    # #   #       #",
    " ######  #     # ###    #    ####### #######",
};

void PrintBanner()
{
  for (const char* line : kBanner)
    std::printf("%s\n", line);
  std::fflush(stdout);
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
}  // namespace

Engine* Engine::GetInstance()
{
  static Engine* instance = new Engine();  // zero-filled
  return instance;
}

// ------------------------------------------------------------------ start-up
void Engine::Initialize()
{
  WindowWidth = mWidth = ResolutionWidth = static_cast<std::uint32_t>(gConfigWidth);
  WindowHeight = mHeight = ResolutionHeight = static_cast<std::uint32_t>(gConfigHeight);
  mAspectRatio = 16.0f / 9.0f;
  mIsFullscreen = gFullscreen;
  mIsRunning = true;
  mIsMinimized = false;
  mResolutionState = 0;
  mCtrlAltDelFrames = 0;

  PrintBanner();
  CreateGameWindow();
  TaskManager::GetInstance();
  EngineLock::Initialize();

  mRenderer = Renderer::getInstance();
  mRenderer->Init(mHwnd);
  AssetManager::GetInstance()->Init();

  // Component classes must be known before anything is created by name.
  RegisterEngineComponents();
  ScriptManager::GetInstance();  // creates the manager and runs its Init

  auto* scan = new Task_AvailableAsset_Refresh();
  scan->mAutoDelete = true;
  TaskManager::GetInstance()->AddTask(scan);

  mPhysicEngine = PhysicEngine::GetInstance();
  mFrameController = FrameController::GetInstance();
  mFrameController->mFrameCap = true;
  mFrameController->mTargetFps = 60;
  AudioManager::GetInstance()->Init();
  try
  {
    InputManager::GetInstance()->Load();
  }
  catch (const std::exception& e)
  {
    // A malformed input file must not end start-up: the game runs without it.
    Log(3, std::string("ERROR occurred during loading input settings: ") + e.what());
  }

  auto* first = new BlankState();
  GSM::GetInstance()->PushState(first);
  first->Load();
  first->Initialize();

  // The start map may name assets the scan is still cataloguing.
  TaskManager::GetInstance()->WaitUntilIdle();

  StateSerializer().LoadState(true, gStartMap);
  if (BaseState* top = GSM::GetInstance()->GetTopState())
    top->active = true;
}

void InitEngine() { Engine::GetInstance()->Initialize(); }

// ---------------------------------------------------------------- frame loop
void Engine::Run()
{
  while (mIsRunning)
    RunFrame();
}

void Engine::RunFrame()
{
  InputManager::GetInstance()->Update();

  MSG msg{};
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    // The rest of this frame still runs; the loop ends at its next test.
    if (msg.message == WM_QUIT)
      mIsRunning = false;
  }

  ApplyCtrlAltDelRule();

  EngineLock::Enter(0);
  EngineLock::Enter(1);
  mPhysicEngine->Update();
  FMOD_System_Update(AudioManager::GetInstance()->mSystem);
  GSM* gsm = GSM::GetInstance();
  if (BaseState* top = gsm->GetTopState())
  {
    top->active = true;
    top->Update();
  }
  for (std::size_t i = 0; i < gsm->mStates.size(); ++i)
    gsm->mStates[i]->LateUpdate();
  gsm->Draw();
  mFrameController->EndFrame();
  EngineLock::Leave(0);
  EngineLock::Leave(1);

  DeferredCallQueue::Pump();

  POINT cursor{};
  RECT window{};
  GetCursorPos(&cursor);
  const bool inside = GetWindowRect(mHwnd, &window) && PtInRect(&window, cursor);
  InputManager::GetInstance()->mMouse.cursorInside = inside ? 1 : 0;
}

// -------------------------------------------------------------------- window
unsigned Engine::ClampToScreen(unsigned requested, int screenSize)
{
  const unsigned screen = screenSize > 0 ? static_cast<unsigned>(screenSize) : 0;
  return requested > 0 && requested < screen ? requested : screen;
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
  WindowWidth = ClampToScreen(WindowWidth, screenWidth);
  WindowHeight = ClampToScreen(WindowHeight, screenHeight);
  // The window is made one pixel smaller than the clamped size each way.
  WindowWidth = WindowWidth > 0 ? WindowWidth - 1 : 0;
  WindowHeight = WindowHeight > 0 ? WindowHeight - 1 : 0;

  int x = 0, y = 0;
  if (mIsFullscreen)
  {
    FillDisplayMode(mDisplayMode, WindowWidth, WindowHeight);
    ChangeDisplaySettingsW(&mDisplayMode, 0);
  }
  else
  {
    x = (screenWidth - static_cast<int>(WindowWidth)) / 2;
    y = (screenHeight - static_cast<int>(WindowHeight)) / 2;
  }

  mHwnd = CreateWindowExW(WS_EX_APPWINDOW, mClassName, mClassName, WS_OVERLAPPEDWINDOW, x, y,
                          static_cast<int>(WindowWidth), static_cast<int>(WindowHeight), nullptr, nullptr,
                          mInstance, nullptr);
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
  mIsFullscreen = on;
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
    ChangeDisplaySettingsW(nullptr, 0);
    SetWindowLongPtrW(mHwnd, GWL_STYLE, WS_VISIBLE | WS_OVERLAPPEDWINDOW);
    RECT rect{0, 0, static_cast<LONG>(mWidth), static_cast<LONG>(mHeight)};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    MoveWindow(mHwnd, 0, 0, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
  UpdateViewport(mWidth, mHeight);
  if (mRenderer != nullptr)
    mRenderer->OnResize();
}

LRESULT Engine::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED)
      {
        if (!mIsMinimized)
        {
          ChangeDisplaySettingsW(nullptr, 0);
          ScriptExtensions::BroadcastMessageToAll("OnWindowMinimized");
          AudioManager::GetInstance()->PauseAll();
        }
        mIsMinimized = true;
      }
      else
      {
        UpdateViewport(LOWORD(static_cast<UINT_PTR>(lParam)), HIWORD(static_cast<UINT_PTR>(lParam)));
        // Before start-up has made the renderer there is nothing to resize.
        if (mRenderer != nullptr)
          mRenderer->OnResize();
        mIsMinimized = false;
      }
      break;
    case WM_ACTIVATE:
      if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE)
      {
        InputManager::GetInstance()->mIsActive = true;
        mCtrlAltDelFrames = 0;
      }
      else
        InputManager::GetInstance()->mIsActive = false;
      break;
    case WM_SETFOCUS:
      AudioManager::GetInstance()->ResumeAll();
      if (mIsFullscreen)
        SetFullscreen(true);
      break;
    case WM_KILLFOCUS:
      AudioManager::GetInstance()->PauseAll();
      if (mIsFullscreen)
      {
        ChangeDisplaySettingsW(nullptr, 0);
        ShowWindow(hwnd, SW_MINIMIZE);
      }
      break;
    default:
      if (IsMouseMessage(message))
        InputManager::GetInstance()->mMouse.HandleMessage(message, wParam, lParam);
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ------------------------------------------------------------ Ctrl+Alt+Del
void Engine::ApplyCtrlAltDelRule()
{
  InputManager* input = InputManager::GetInstance();
  const bool allHeld =
      input->GetHeld(0, "Ctrl") != 0 && input->GetHeld(0, "Alt") != 0 && input->GetHeld(0, "Del") != 0;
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
      ChangeDisplaySettingsW(nullptr, 0);
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      // The window stays; the loop ends on the quit message.
      ChangeDisplaySettingsW(nullptr, 0);
      ISerializeable::SaveAll();
      PostQuitMessage(0);
      return 0;
    default:
      return Engine::GetInstance()->HandleMessage(hwnd, message, wParam, lParam);
  }
}

// ---------------------------------------------------------------- entry
int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
  timeBeginPeriod(1);
  ReadConfig();
  if (gConsoleEnabled)
  {
    static DebugConsole* console = new DebugConsole;
    console->Open();
  }
  InitEngine();
  Engine::GetInstance()->Run();
  return 0;
}
