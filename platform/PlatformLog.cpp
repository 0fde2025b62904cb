/*
 * Keeps the hook in one file-local pointer; each set replaces the last, and setting null sends
 * reports back to standard error, one line each.
 */
#include "platform/PlatformLog.h"

#include <cstdio>

namespace
{
PlatformLogHook gHook = nullptr;
}

void SetPlatformLogHook(PlatformLogHook hook) { gHook = hook; }

PlatformLogHook GetPlatformLogHook() { return gHook; }

void PlatformLog(int level, const std::string& message)
{
  if (gHook)
    gHook(level, message);
  else
    std::fprintf(stderr, "%s\n", message.c_str());
}
