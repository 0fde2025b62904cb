#pragma once
// Every layer's hooks into the layers below it, in the folder order: the
// platform log, the services (window focus and input), the renderer (state drawing, console debug draw, built-in
// assets, asset handle converters), physics (camera picks), scripts (particle
// messages), persistence (settings archives, ".anim" files, map commands) and
// the editor (declaration registry, selection, state changes). Start-up runs
// it first; programs that use the engine without its start-up (the tools,
// benchmarks and fuzz targets) run it before anything else.
void InstallEngineHooks();
