// Critical sections, events, threads, the processor count and the timers.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

#include "platform/win32/Win32.h"

// A critical section needs no set-up or tear-down here, since its recursive mutex lives in the
// struct. Each Enter must be matched by one Leave on the same thread.
void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* cs) { cs->mutex.lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return cs->mutex.try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(CRITICAL_SECTION* cs) { cs->mutex.unlock(); }

namespace
{
// Everything a HANDLE can point at.
struct KernelObject
{
  virtual ~KernelObject() = default;
  virtual DWORD Wait(DWORD milliseconds) = 0;
};

template <typename Ready>
DWORD WaitOn(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD milliseconds, Ready ready)
{
  // With INFINITE the wait never times out. For other values, wait_for returns the predicate's
  // final value, so a signal that lands at the deadline still counts as WAIT_OBJECT_0. A timeout
  // of 0 polls.
  if (milliseconds == INFINITE)
  {
    cv.wait(lock, ready);
    return WAIT_OBJECT_0;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

struct EventObject final : KernelObject
{
  std::mutex mutex;
  std::condition_variable cv;
  bool signalled = false;
  bool manualReset = false;

  DWORD Wait(DWORD milliseconds) override
  {
    std::unique_lock lock(mutex);
    DWORD result = WaitOn(cv, lock, milliseconds, [this] { return signalled; });
    // An auto-reset event is consumed under the same lock that saw it signalled, so each SetEvent
    // releases only one waiter.
    if (result == WAIT_OBJECT_0 && !manualReset)
      signalled = false;
    return result;
  }
};

struct ThreadState
{
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false;
};

struct ThreadObject final : KernelObject
{
  // The thread's lambda holds its own reference to this state. It can therefore still mark itself
  // finished after CloseHandle has deleted the object.
  std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
  std::thread thread;

  ~ThreadObject() override
  {
    // Closing the handle does not end the thread.
    if (thread.joinable())
      thread.detach();
  }
  DWORD Wait(DWORD milliseconds) override
  {
    std::unique_lock lock(state->mutex);
    // The wait ends when the start routine returns. Its return value is not kept.
    return WaitOn(state->cv, lock, milliseconds, [this] { return state->finished; });
  }
};

KernelObject* Object(HANDLE handle) { return static_cast<KernelObject*>(handle); }

// With dynamic_cast, SetEvent and ResetEvent return FALSE when given a thread handle.
EventObject* Event(HANDLE handle) { return dynamic_cast<EventObject*>(Object(handle)); }
}  // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR)
{
  auto* event = new EventObject;
  event->manualReset = manualReset != FALSE;
  event->signalled = initialState != FALSE;
  return static_cast<KernelObject*>(event);
}

BOOL SetEvent(HANDLE handle)
{
  EventObject* event = Event(handle);
  if (event == nullptr)
    return FALSE;
  {
    std::lock_guard lock(event->mutex);
    event->signalled = true;
  }
  // A manual-reset signal stays set, so every waiter is woken. For an auto-reset event, the first
  // waiter clears it, so waking one is enough.
  if (event->manualReset)
    event->cv.notify_all();
  else
    event->cv.notify_one();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
  EventObject* event = Event(handle);
  if (event == nullptr)
    return FALSE;
  std::lock_guard lock(event->mutex);
  event->signalled = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
  if (handle == nullptr)
    return WAIT_FAILED;
  return Object(handle)->Wait(milliseconds);
}

BOOL CloseHandle(HANDLE handle)
{
  if (handle == nullptr)
    return FALSE;
  // After this the handle no longer refers to anything. A thread object detaches its thread, which
  // keeps running.
  delete Object(handle);
  return TRUE;
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD, DWORD* threadId)
{
  auto* object = new ThreadObject;
  std::shared_ptr<ThreadState> state = object->state;
  object->thread = std::thread([state, start, param] {
    start(param);
    {
      std::lock_guard lock(state->mutex);
      state->finished = true;
    }
    state->cv.notify_all();
  });
  if (threadId != nullptr)
    *threadId = static_cast<DWORD>(std::hash<std::thread::id>{}(object->thread.get_id()));
  return static_cast<KernelObject*>(object);
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void GetSystemInfo(SYSTEM_INFO* info)
{
  unsigned count = std::thread::hardware_concurrency();
  info->dwPageSize = 4096;
  // hardware_concurrency returns 0 when the count is unknown, and that is reported as one
  // processor. The page size is fixed at 4096, not queried.
  info->dwNumberOfProcessors = count == 0 ? 1 : count;
}

namespace
{
std::chrono::steady_clock::time_point ProcessStart()
{
  // The start is fixed by the first call to ProcessStart, so time counts from the first timer
  // query. The static's initialisation is thread-safe.
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}
}  // namespace

double MonotonicMilliseconds()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ProcessStart()).count();
}

// After cutting to 32 bits, the reading wraps after 2^32 ms, about 49.7 days.
DWORD timeGetTime() { return static_cast<DWORD>(static_cast<std::uint64_t>(MonotonicMilliseconds())); }

// The steady clock already has sub-millisecond resolution.
UINT timeBeginPeriod(UINT) { return 0; }
