/*
 * Holds four numbered critical sections, created together on first use and never freed; an id
 * outside 0 to 3 is logged and the call does nothing.
 */
#include "core/EngineLock.h"

#include "core/Log.h"
#include "platform/win32/Win32.h"

namespace
{
constexpr int kLockCount = 4;

// The table exists from its first use to process exit.
CRITICAL_SECTION* LockTable()
{
  // A function-local static, so the table is built only once even when threads race to use it
  // first.
  static CRITICAL_SECTION* table = [] {
    auto* locks = new CRITICAL_SECTION[kLockCount];
    for (int i = 0; i < kLockCount; ++i)
      InitializeCriticalSection(&locks[i]);
    return locks;
  }();
  return table;
}

CRITICAL_SECTION* Lock(signed char id)
{
  if (id < 0 || id >= kLockCount)
  {
    Log(3, "ERROR: engine lock id " + std::to_string(static_cast<int>(id)) + " out of range");
    return nullptr;
  }
  return &LockTable()[id];
}
}  // namespace

void EngineLock::Initialize() { LockTable(); }

void EngineLock::Enter(signed char id)
{
  if (CRITICAL_SECTION* cs = Lock(id))
    EnterCriticalSection(cs);
}

void EngineLock::Leave(signed char id)
{
  if (CRITICAL_SECTION* cs = Lock(id))
    LeaveCriticalSection(cs);
}

bool EngineLock::TryEnter(signed char id)
{
  CRITICAL_SECTION* cs = Lock(id);
  // An out-of-range id gives false, the same answer as a lock held elsewhere.
  return cs != nullptr && TryEnterCriticalSection(cs) != FALSE;
}

ScopedEngineLock::ScopedEngineLock(signed char id) : mLockId(id) { EngineLock::Enter(mLockId); }

ScopedEngineLock::~ScopedEngineLock() { EngineLock::Leave(mLockId); }
