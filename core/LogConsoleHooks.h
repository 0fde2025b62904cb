#pragma once
// What the console commands switch in other services. The log sits below
// them, so each is a hook that start-up sets.

// The renderer's debug drawing ("!DebugOn" / "!DebugOff"). Nothing happens
// while no hook is set.
using ConsoleDebugDrawHook = void (*)(bool on);
void SetConsoleDebugDrawHook(ConsoleDebugDrawHook hook);
void SetConsoleDebugDraw(bool on);
