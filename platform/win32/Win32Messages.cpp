// The thread message queue: SDL events turned into window messages, the
// frame count behind BRIVEL_FRAMES, and posting, sending and dispatching.
#include <SDL.h>

#include <cstdlib>

#include "platform/input/KeyState.h"
#include "platform/win32/Win32Internal.h"

using namespace win32::detail;

namespace
{
// Appends a message to the thread's queue.
void Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The time stamp comes from timeGetTime, so it counts from the first timer call and wraps as a
  // 32-bit value. The message is built before the lock is taken, so the lock guards only the queue
  // itself.
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = timeGetTime();
  WindowSystem& s = System();
  // PostMessageW can reach this from any thread, and PeekMessageW holds this same mutex while it
  // searches and erases, so every access to the queue goes through it.
  std::lock_guard lock(s.queueMutex);
  // Mouse moves coalesce into the latest one, as on Windows.
  if (message == WM_MOUSEMOVE && !s.queue.empty() && s.queue.back().message == WM_MOUSEMOVE &&
      s.queue.back().hwnd == hwnd)
  {
    // A move replaces only the message at the tail, and only for the same window. With move,
    // click, move queued, both moves stay, so the click keeps the position it came with.
    s.queue.back() = msg;
    return;
  }
  s.queue.push_back(msg);
}

// The buttons come from the caller's mask, but Shift and Ctrl are read from SDL's current modifier
// state. For example, the left button held with Ctrl gives 0x0001 | 0x0008 = 0x0009.
WPARAM MouseKeyFlags(std::uint32_t buttons)
{
  WPARAM flags = 0;
  if (buttons & SDL_BUTTON_LMASK)
    flags |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK)
    flags |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK)
    flags |= MK_MBUTTON;
  SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT)
    flags |= MK_SHIFT;
  if (mod & KMOD_CTRL)
    flags |= MK_CONTROL;
  return flags;
}

void TranslateWindowEvent(const SDL_WindowEvent& e)
{
  WindowSystem& s = System();
  HWND hwnd = FindWindow(e.windowID);
  if (hwnd == nullptr)
    return;
  switch (e.event)
  {
    case SDL_WINDOWEVENT_CLOSE:
      Enqueue(hwnd, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The size is compared with the last size reported, which SendSize also records. A size
      // already sent synchronously is therefore not queued a second time.
      if (e.data1 == hwnd->lastWidth && e.data2 == hwnd->lastHeight)
        break;
      hwnd->lastWidth = e.data1;
      hwnd->lastHeight = e.data2;
      Enqueue(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<unsigned>(e.data1), static_cast<unsigned>(e.data2)));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // The minimized flag keeps repeated SDL minimise events down to a single SIZE_MINIMIZED
      // message until a maximise or restore clears it.
      if (!hwnd->minimized)
      {
        hwnd->minimized = true;
        Enqueue(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    {
      // These events carry no size, so the size is read from SDL. The message is always queued,
      // even when the size has not changed, so a restore after a minimise is always reported.
      hwnd->minimized = false;
      int w = 0, h = 0;
      SDL_GetWindowSize(hwnd->sdl, &w, &h);
      hwnd->lastWidth = w;
      hwnd->lastHeight = h;
      Enqueue(hwnd, WM_SIZE, e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
              MAKELPARAM(static_cast<unsigned>(w), static_cast<unsigned>(h)));
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Activation and focus are tracked separately, and each message is queued only on a change.
      // On focus loss, only the window that held the state gets the inactive or kill-focus
      // message.
      if (s.activeWindow != hwnd)
      {
        s.activeWindow = hwnd;
        Enqueue(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
      }
      if (s.focusWindow != hwnd)
      {
        s.focusWindow = hwnd;
        Enqueue(hwnd, WM_SETFOCUS, 0, 0);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (s.activeWindow == hwnd)
      {
        s.activeWindow = nullptr;
        Enqueue(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
      }
      if (s.focusWindow == hwnd)
      {
        s.focusWindow = nullptr;
        Enqueue(hwnd, WM_KILLFOCUS, 0, 0);
      }
      break;
    case SDL_WINDOWEVENT_LEAVE:
      Enqueue(hwnd, WM_MOUSELEAVE, 0, 0);
      break;
    default:
      break;
  }
}

void TranslateButton(const SDL_MouseButtonEvent& e)
{
  HWND hwnd = FindWindow(e.windowID);
  if (hwnd == nullptr)
    return;
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  UINT message = 0;
  switch (e.button)
  {
    case SDL_BUTTON_LEFT:
      message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      break;
    case SDL_BUTTON_RIGHT:
      message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      break;
    case SDL_BUTTON_MIDDLE:
      message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      break;
    default:
      return;
  }
  Enqueue(hwnd, message, MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr)),
          MAKELPARAM(static_cast<unsigned>(e.x), static_cast<unsigned>(e.y)));
}

void TranslateWheel(const SDL_MouseWheelEvent& e)
{
  HWND hwnd = FindWindow(e.windowID);
  // Only vertical scrolling is reported, so an event with y of 0 (horizontal only) is dropped. For
  // e.y = -2 the delta is -240, or +240 when flipped; its 16 bits go into the high word, as 0xFF10
  // for -240.
  if (hwnd == nullptr || e.y == 0)
    return;
  int delta = e.y * WHEEL_DELTA;
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
    delta = -delta;
  int screenX = 0, screenY = 0;
  // The position is in screen coordinates, as WM_MOUSEWHEEL's lParam is, so the global mouse state
  // is used rather than the event's window coordinates.
  SDL_GetGlobalMouseState(&screenX, &screenY);
  WPARAM wParam = (MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr)) & 0xFFFF) |
                  (static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(delta))) << 16);
  Enqueue(hwnd, WM_MOUSEWHEEL, wParam, MAKELPARAM(static_cast<unsigned>(screenX), static_cast<unsigned>(screenY)));
}

// BRIVEL_FRAMES=N: the close message arrives once N frames have run, as if
// the user closed the window.
void CountFrame()
{
  WindowSystem& s = System();
  // The environment is read only on the first call. SetFramesUntilClose sets framesRead, so after
  // it the variable is ignored. Text that does not parse, or a negative number, leaves the count
  // at -1, which means never.
  if (!s.framesRead)
  {
    s.framesRead = true;
    if (const char* text = std::getenv("BRIVEL_FRAMES"))
    {
      char* end = nullptr;
      long frames = std::strtol(text, &end, 10);
      if (end != text && frames >= 0)
        s.framesUntilClose = frames;
    }
  }
  if (s.framesUntilClose < 0)
    return;
  // With BRIVEL_FRAMES=2, calls one and two bring the count to 1 and then 0. Call three sees 0,
  // drops it to -1 and closes. Later calls see -1 and return, so the close happens only once.
  if (s.framesUntilClose-- > 0)
    return;
  if (s.firstWindow != nullptr && IsLive(s.firstWindow))
  {
    // The close is pushed as an SDL event rather than queued directly. PumpSDL, which runs next in
    // the same PeekMessage call, turns it into WM_CLOSE by the usual path.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = s.firstWindow->sdlId;
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
  }
  else
    PostQuitMessage(0);  // no window to close: the run still ends
}

void PumpSDL()
{
  // Before video has started there is no SDL event queue to poll.
  if (!System().videoReady)
    return;
  SDL_Event event;
  while (SDL_PollEvent(&event))
    win32::TranslateSDLEvent(&event);
}
}  // namespace

void win32::SetFramesUntilClose(long frames)
{
  System().framesRead = true;
  System().framesUntilClose = frames;
}

void win32::TranslateSDLEvent(const void* sdlEvent)
{
  const auto& event = *static_cast<const SDL_Event*>(sdlEvent);
  // Keys are read as states; a press is still counted here, so one that is
  // released before the next frame asks is not lost.
  brivel::input::NotePressEvent(event);
  switch (event.type)
  {
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      // Motion carries its own button mask, taken as the event recorded it rather than the live
      // mouse state.
      if (HWND hwnd = FindWindow(event.motion.windowID))
        Enqueue(hwnd, WM_MOUSEMOVE, MouseKeyFlags(event.motion.state),
                MAKELPARAM(static_cast<unsigned>(event.motion.x), static_cast<unsigned>(event.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      TranslateWheel(event.wheel);
      break;
    default:
      // Keys, pads and the rest are read as states, not messages.
      break;
  }
}

void win32::ClearMessageQueue()
{
  std::lock_guard lock(System().queueMutex);
  System().queue.clear();
}

std::size_t win32::QueuedMessageCount()
{
  std::lock_guard lock(System().queueMutex);
  return System().queue.size();
}

// ------------------------------------------------------------ message queue
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
  // Each PeekMessage call counts as a frame, including one with PM_NOREMOVE or a filter. A loop
  // that peeks several times a frame therefore uses the count up faster.
  CountFrame();
  PumpSDL();
  WindowSystem& s = System();
  std::lock_guard lock(s.queueMutex);
  // The first match in queue order wins. A null hwnd matches every message, including thread
  // messages such as WM_QUIT. A filter of 0 and 0 accepts every message number.
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it)
  {
    if (hwnd != nullptr && it->hwnd != hwnd)
      continue;
    if ((filterMin != 0 || filterMax != 0) && (it->message < filterMin || it->message > filterMax))
      continue;
    *msg = *it;
    // With PM_NOREMOVE the message stays in place, so the next peek returns it again.
    if (removeFlags & PM_REMOVE)
      s.queue.erase(it);
    return TRUE;
  }
  return FALSE;
}

// No WM_CHAR is ever produced, because keys are read as states.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg)
{
  // Thread messages such as WM_QUIT have a null hwnd, so they are never dispatched and return 0.
  if (msg == nullptr || !IsLive(msg->hwnd))
    return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  Enqueue(hwnd, message, wParam, lParam);
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The procedure runs at once on the caller's thread, ahead of anything still waiting in the
  // queue.
  if (!IsLive(hwnd) || hwnd->proc == nullptr)
    return 0;
  return hwnd->proc(hwnd, message, wParam, lParam);
}

// Quit carries a null hwnd, so a PeekMessage filtered to one window never returns it.
void PostQuitMessage(int exitCode) { Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM)
{
  // The only default handling is that a close destroys the window. Every other message returns 0.
  if (message == WM_CLOSE)
    DestroyWindow(hwnd);
  return 0;
}
