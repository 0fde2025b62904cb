/*
 * Holds one debug-draw hook; switching debug drawing calls it only when set.
 */
#include "core/LogConsoleHooks.h"

namespace
{
ConsoleDebugDrawHook gDebugDraw = nullptr;
}

void SetConsoleDebugDrawHook(ConsoleDebugDrawHook hook) { gDebugDraw = hook; }

void SetConsoleDebugDraw(bool on)
{
  if (gDebugDraw)
    gDebugDraw(on);
}
