/*
 * Tries lock 2 once when built and leaves it on destruction only if it was taken.
 */
#include "editor/StateReadGuard.h"

#include "core/EngineLock.h"

namespace
{
constexpr signed char kMapLoadLock = 2;
}

StateReadGuard::StateReadGuard() : mHeld(EngineLock::TryEnter(kMapLoadLock)) {}

StateReadGuard::~StateReadGuard()
{
  if (mHeld)
    EngineLock::Leave(kMapLoadLock);
}
