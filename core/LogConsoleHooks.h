#pragma once
// What the console commands switch in other services.

// The renderer's debug drawing ("!DebugOn" / "!DebugOff").
void SetConsoleDebugDraw(bool on);
