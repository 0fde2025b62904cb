#pragma once
// Connects the core to the layers below it: the platform layers report through
// the engine's log from here on. Run once by engine start-up, before anything
// opens a window or a sound device.
void InstallCoreHooks();
