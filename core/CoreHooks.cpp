/*
 * Routes every platform-layer log message, with its level, into the engine's log.
 */
#include "core/CoreHooks.h"

#include "core/Log.h"
#include "platform/PlatformLog.h"

void InstallCoreHooks()
{
  SetPlatformLogHook([](int level, const std::string& message) { Log(level, message); });
}
