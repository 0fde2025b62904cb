#pragma once
// How the platform layers report: one hook, set by engine start-up to the
// engine's log. The layers sit below every engine folder, so they never
// include the engine's own log. While no hook is set a report goes to standard
// error, so nothing a layer says is lost in a program that never started the
// engine.

#include <string>

// Levels as the engine's log takes them: 0 plain, 1 notice, 2 debug/warning,
// 3 error, 4 exception.
using PlatformLogHook = void (*)(int level, const std::string& message);

void SetPlatformLogHook(PlatformLogHook hook);
PlatformLogHook GetPlatformLogHook();

// Hands the message to the hook.
void PlatformLog(int level, const std::string& message);
