// The engine's spine: the process entry, start-up and the frame loop. With
// the rest of core/startup/ it is the one place that wires every subsystem
// together, and so the only code that includes from every folder.
#include "core/Engine.h"

#include <csignal>
#include <cstdio>
#include <exception>

#include "core/Config.h"
#include "core/DeferredCallQueue.h"
#include "core/EngineLock.h"
#include "core/FrameController.h"
#include "core/Log.h"
#include "core/TaskManager.h"
#include "core/startup/EngineHooks.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/BaseState.h"
#include "objects/BlankState.h"
#include "objects/GSM.h"
#include "persistence/StateSerializer.h"
#include "physics/PhysicEngine.h"
#include "platform/fmod/Fmod.h"
#include "render/Renderer.h"
#include "script/ScriptManager.h"
#include "script/ScriptMessages.h"
#include "services/AssetManager.h"
#include "services/AudioManager.h"
#include "services/InputManager.h"
#include "services/Task_AvailableAsset_Refresh.h"

namespace
{
// clang-format off
const char* const kBanner[] = {
    " ######  ######  ### #     # ####### #",
    " #     # #     #  #  #     # #       #",
    " ######  ######   #  #     # #####   #",
    " #     # #   #    #   #   #  #       #",
    " #     # #    #   #    # #   #       #",
    " ######  #     # ###    #    ####### #######",
};
// clang-format on

void PrintBanner()
{
  for (const char* line : kBanner)
    std::printf("%s\n", line);
  std::fflush(stdout);
}

// True when the cursor lies inside the window's outer rectangle.
bool CursorInsideWindow(HWND hwnd)
{
  POINT cursor{};
  RECT window{};
  GetCursorPos(&cursor);
  return GetWindowRect(hwnd, &window) && PtInRect(&window, cursor);
}
}  // namespace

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
  // Every layer's hooks into the layers below it, before any of them starts.
  InstallEngineHooks();

  PrintBanner();
  CreateGameWindow();
  TaskManager::GetInstance();
  EngineLock::Initialize();

  mRenderer = Renderer::getInstance();
  mRenderer->Init(mHwnd);
  AssetManager::GetInstance()->Init();

  // Component classes must be known before anything is created by name.
  RegisterEngineComponents();
  // The editor (hooked up above) listens: the script registration below fills
  // its declaration registry.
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

  InputManager::GetInstance()->mMouse.cursorInside = CursorInsideWindow(mHwnd) ? 1 : 0;
}

// ---------------------------------------------------------------- entry
int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
  // A file-size limit (a quota, `ulimit -f`) must fail a write with an error
  // the writer logs, not end the game at close with the save half done.
  std::signal(SIGXFSZ, SIG_IGN);
  timeBeginPeriod(1);
  ReadConfig();
  if (gConsoleEnabled)
  {
    static DebugConsole* console = new DebugConsole;
    console->Open();
  }
  InitEngine();
  Engine::GetInstance()->Run();
  // However the window was closed (by hand, BRIVEL_FRAMES or a script's
  // Exit), the levels end before the process does: every script's OnEnd runs.
  GSM::GetInstance()->RemoveAllStates();
  TellMessagesGivenWay();
  // Last, so that what OnEnd logged is counted too: of every folded error the
  // log tells the copies it has not told yet.
  TellLogRepeatCounts();
  return 0;
}
