#pragma once
// Brivel's own small Windows-shaped layer over SDL2 and the C++ standard
// library. Engine code is written against handles, messages with wParam and
// lParam, a window procedure and critical sections; this layer gives those
// names their meaning on Linux.

#include <cstdint>
#include <cstddef>
#include <mutex>

struct SDL_Window;

// ---------------------------------------------------------------- basic types
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPSTR = char*;
using LPVOID = void*;
using HANDLE = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WINAPI
#define CALLBACK

struct HWND__;
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;
struct HBRUSH__;
struct HMENU__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HBRUSH = HBRUSH__*;
using HMENU = HMENU__*;
using HGDIOBJ = void*;

struct POINT
{
  LONG x;
  LONG y;
};
struct RECT
{
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct SIZE
{
  LONG cx;
  LONG cy;
};

inline WORD LOWORD(UINT_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(UINT_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(unsigned lo, unsigned hi)
{
  return static_cast<LPARAM>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
inline short GET_X_LPARAM(LPARAM l) { return static_cast<short>(LOWORD(static_cast<UINT_PTR>(l))); }
inline short GET_Y_LPARAM(LPARAM l) { return static_cast<short>(HIWORD(static_cast<UINT_PTR>(l))); }
inline short GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<short>(HIWORD(w)); }

// ------------------------------------------------------------------ messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

struct MSG
{
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// ------------------------------------------------------------ window classes
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

struct WNDCLASSEXW
{
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

// Stock resources: only their identity matters here.
#define IDI_WINLOGO reinterpret_cast<LPCWSTR>(32517)
#define IDC_ARROW reinterpret_cast<LPCWSTR>(32512)
constexpr int BLACK_BRUSH = 4;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// Where SetWindowPos puts a window in the window order (its insertAfter).
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// Where a window stands when it is neither minimised nor maximised. The
// rectangles are in the coordinates MoveWindow takes: here the client area's
// position and size (the window manager's frame lies outside).
struct WINDOWPLACEMENT
{
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// --------------------------------------------------------------- display mode
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);

struct DEVMODEW
{
  WCHAR dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};

// ----------------------------------------------------------- window functions
HINSTANCE GetModuleHandleW(LPCWSTR moduleName);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HGDIOBJ GetStockObject(int object);
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL UpdateWindow(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
int ShowCursor(BOOL show);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
// Moves, sizes, shows or hides a window and changes its place in the window
// order. Without SWP_NOZORDER, HWND_TOPMOST keeps the window above all others
// (WS_EX_TOPMOST), HWND_NOTOPMOST ends that, and both, like HWND_TOP, raise
// it; HWND_BOTTOM sends it behind the others.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
// The normal rectangle is read and applied; the show command is reported as
// SW_SHOWNORMAL or SW_MINIMIZE and not applied.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL GetCursorPos(POINT* point);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
int GetSystemMetrics(int index);
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags);
// The display's modes by index (0, 1, ... until FALSE; the first display
// only), or its current mode for ENUM_CURRENT_SETTINGS.
BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* mode);

// --------------------------------------------------------- the message queue
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
#define DefWindowProc DefWindowProcW

// ------------------------------------------------------------ synchronisation
// A critical section is re-entrant on its owning thread, as on Windows.
struct CRITICAL_SECTION
{
  std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
HANDLE CreateThread(void* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    DWORD* threadId);
void Sleep(DWORD milliseconds);

struct SYSTEM_INFO
{
  DWORD dwPageSize;
  DWORD dwNumberOfProcessors;
};
void GetSystemInfo(SYSTEM_INFO* info);

// ---------------------------------------------------------------------- time
// The multimedia timer: milliseconds since the process started. The 32-bit
// reading wraps like the real one; engine timing uses the 64-bit monotonic
// reading, which never wraps.
DWORD timeGetTime();
UINT timeBeginPeriod(UINT period);
double MonotonicMilliseconds();

// ------------------------------------------------------------ console, boxes
BOOL AllocConsole();
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr int IDOK = 1;
int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type);
int MessageBoxW(HWND hwnd, LPCWSTR text, LPCWSTR caption, UINT type);

// --------------------------------------------------------------------- shell
// Opening a file with the desktop's default application for it. Supported:
// the verb "open" (or none) on one file, without parameters. The file is
// handed to xdg-open as its one argument (made absolute first): no shell runs
// and the file itself is never executed, whatever its name holds. The call
// returns once xdg-open has started; FALSE when it could not be started or
// the request is not supported.
struct SHELLEXECUTEINFOA
{
  DWORD cbSize;
  DWORD fMask;
  HWND hwnd;
  const char* lpVerb;
  const char* lpFile;
  const char* lpParameters;
  const char* lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
};
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);

// --------------------------------------------------------- Brivel extensions
namespace win32
{
// Starts SDL's video (once). Without a display SDL's offscreen video driver
// and the dummy audio driver are chosen.
bool EnsureVideo();
// Marks every module loaded so far (after GL start-up: the GL driver and all
// it pulled in) as never to be unloaded. The driver keeps global caches that
// would otherwise vanish with its module when SDL lets go of GL, and a leak
// checker would report them as leaks of an unknown module.
void KeepLoadedModules();
// True when the video driver in use shows nothing (offscreen or dummy).
bool IsHeadless();
// The SDL window behind a window handle (null for a null or unknown handle).
SDL_Window* GetSDLWindow(HWND hwnd);
// Message boxes print to standard error instead of showing while set.
void SetMessageBoxesSuppressed(bool suppressed);
// Frames left before the close message is delivered: taken from BRIVEL_FRAMES
// by the first PeekMessage; each PeekMessage counts one frame.
void SetFramesUntilClose(long frames);
// Turns one SDL event into the messages it stands for and queues them
// (exposed for tests).
void TranslateSDLEvent(const void* sdlEvent);
// Empties the thread's message queue (tests).
void ClearMessageQueue();
// Number of messages waiting (tests).
std::size_t QueuedMessageCount();

// Holds a critical section for the guard's lifetime.
class CriticalSectionLock
{
public:
  explicit CriticalSectionLock(CRITICAL_SECTION& cs) : mCs(cs) { EnterCriticalSection(&mCs); }
  ~CriticalSectionLock() { LeaveCriticalSection(&mCs); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
  CRITICAL_SECTION& mCs;
};
}  // namespace win32
