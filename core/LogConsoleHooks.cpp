#include "core/LogConsoleHooks.h"

#include "render/Renderer.h"

void SetConsoleDebugDraw(bool on) { Renderer::getInstance()->mDebugDraw = on; }
