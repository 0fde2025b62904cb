// The game window while script modules open: sent back and hidden only when
// a tab host can take the module, and brought back on top.
#include <gtest/gtest.h>

#include <SDL.h>

#include "EditorTestSupport.h"
#include "core/Engine.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommands.h"
#include "editor/IModule.h"
#include "editor/ModuleTabHost.h"
#include "platform/win32/Win32.h"

namespace
{
// A module content that reports its deletion.
struct Content : juce::Component
{
  // Keeps only a pointer to a flag owned by the test, so that flag must stay alive until the
  // content is deleted.
  explicit Content(bool* deleted) : mDeleted(deleted) {}
  // The test reads this flag afterwards to learn whether the code under test deleted the module's
  // content.
  ~Content() override { *mDeleted = true; }
  bool* mDeleted;
};

// Both the module and its content are allocated with new and handed over as a raw pointer, so
// whichever command receives it decides their fate; the test learns the outcome only through the
// deleted flag.
IModule* MakeModule(const std::string& name, bool* deleted)
{
  auto* module = new IModule();
  module->mName = name;
  module->mContent = new Content(deleted);
  return module;
}

// Passes every message to the default handler, so the test window acts as a plain top-level
// window.
LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class EditorWindowTest : public EditorTest
{
protected:
  // Each test gets a fresh, visible 320x180 top-level window, which is set as the engine's window
  // so the window commands act on it; the return value of RegisterClassExW is not checked, so only
  // the assert on the created window catches a failure.
  void SetUp() override
  {
    EditorTest::SetUp();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Proc;
    windowClass.lpszClassName = L"EditorWindowTest";
    RegisterClassExW(&windowClass);
    window = CreateWindowExW(0, L"EditorWindowTest", L"Brivel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 180,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    Engine::GetInstance()->mHwnd = window;
  }
  // The engine's handle is cleared before the window is destroyed, so the engine is never left
  // holding a destroyed window.
  void TearDown() override
  {
    Engine::GetInstance()->mHwnd = nullptr;
    DestroyWindow(window);
    EditorTest::TearDown();
  }
  bool Topmost() const { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
  // This asks SDL for its own view of the same window, separate from Win32's IsWindowVisible; the
  // tests check that both views agree.
  bool ShownBySDL() const { return (SDL_GetWindowFlags(win32::GetSDLWindow(window)) & SDL_WINDOW_SHOWN) != 0; }

  HWND window = nullptr;
};

TEST_F(EditorWindowTest, WithATabHostTheWindowGoesBackHiddenAndComesBackOnTopNotTopmost)
{
  ModuleTabHost host;
  EditorPanels::SetTabHost(&host);
  SetGameWindowToBack();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(ShownBySDL());

  // Posting only queues the command; it takes effect during PumpOnly.
  EditorCommandQueue::Post(&Command_SetWindowToTop, nullptr);
  PumpOnly();
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(ShownBySDL());
  EXPECT_FALSE(Topmost());
  EXPECT_EQ(log->Count("Failed to set window z order"), 0);
}

// With no tab host, sending the window back leaves it visible, and opening a module frees its
// content and logs exactly one level-3 line.
TEST_F(EditorWindowTest, WithoutATabHostTheWindowStaysAndTheModuleIsFreedWithALine)
{
  SetGameWindowToBack();
  EXPECT_TRUE(IsWindowVisible(window));
  bool deleted = false;
  EditorCommandQueue::Post(&Command_OpenModule, MakeModule("Player.as", &deleted));
  PumpOnly();
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(IsWindowVisible(window));
  int lines = 0;
  // The bool from the comparison adds 0 or 1, so lines counts the level-3 records that contain the
  // text.
  for (const LogRecord& r : GetLogHistory())
    lines += r.level == 3 && r.line.find("Module created prior to GUI subsystem initialization") != std::string::npos;
  EXPECT_EQ(lines, 1) << log->All();
}

// The host is destroyed after the command is posted but before it runs, so the command finds no
// host, frees the module and shows the window again.
TEST_F(EditorWindowTest, ATabHostThatWentAwayBringsTheHiddenWindowBack)
{
  auto host = std::make_unique<ModuleTabHost>();
  EditorPanels::SetTabHost(host.get());
  SetGameWindowToBack();
  ASSERT_FALSE(IsWindowVisible(window));
  bool deleted = false;
  EditorCommandQueue::Post(&Command_OpenModule, MakeModule("Player.as", &deleted));
  host.reset();  // the reference empties itself
  PumpOnly();
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(EditorWindowTest, OpeningTheSameNameTwiceKeepsOneTabAndFreesTheSecondContent)
{
  bool firstDeleted = false, secondDeleted = false, otherDeleted = false;  // outlive the host's tabs
  ModuleTabHost host;
  host.setBounds(0, 0, 400, 300);
  EditorPanels::SetTabHost(&host);
  EditorCommandQueue::Post(&Command_OpenModule, MakeModule("Player.as", &firstDeleted));
  EditorCommandQueue::Post(&Command_OpenModule, MakeModule("Enemy.as", &otherDeleted));
  EditorCommandQueue::Post(&Command_OpenModule, MakeModule("Player.as", &secondDeleted));
  PumpOnly();
  // Reopening Player.as adds no third tab and leaves tab 0 current, even though Enemy.as was
  // opened after it.
  EXPECT_EQ(host.getTabNames(), juce::StringArray({"Player.as", "Enemy.as"}));
  EXPECT_EQ(host.getCurrentTabIndex(), 0);
  EXPECT_TRUE(secondDeleted);
  EXPECT_FALSE(firstDeleted);
  EXPECT_TRUE(host.getTabContentComponent(0)->isVisible());
  // This clears the panels' tab host while the host on the stack still exists.
  EditorPanels::Clear();
}

// A plain TEST with no fixture, so no game window exists; calling the command directly with a null
// handle is expected to log the z-order failure twice at level 3.
TEST(EditorWindow, WithoutAGameWindowBothWindowCallsFailAndLog)
{
  const LogCapture log;
  Engine::GetInstance()->mHwnd = nullptr;
  Command_SetWindowToTop(nullptr);
  int lines = 0;
  for (const LogRecord& r : GetLogHistory())
    lines += r.level == 3 && r.line.find("Failed to set window z order") != std::string::npos;
  EXPECT_EQ(lines, 2);
}
}  // namespace
