#pragma once
// Connects the renderer to the folders below it: game states draw and present
// through it, the game window resizes it, the console's "DebugOn"/"DebugOff" switch its debug drawing, the
// asset manager gets its built-in meshes, material, shaders and device from it,
// and the value converters learn the asset handle types. Run once by start-up,
// before the asset manager starts.
void InstallRenderHooks();
