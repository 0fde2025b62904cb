#pragma once
// The level tool: builds a game's levels in code and writes each through the
// engine's own map writer, so the maps always have the form the loader reads.
//
// A level is a C++ function in a file of its own, <Name>.cpp, that makes the
// level's objects on a LevelBuilder and saves them (see tools/LevelBuilder.h).
// Each game's level files are compiled into a level tool of its own, made of
// this library, tools/make_start_map.cpp and the game's level files:
//   - the sample game's: tools/levels/*.cpp, built into build/make_start_map
//     with the engine;
//   - any other game's: <game>/levels/*.cpp, built into <game>/build-levels/
//     by tools/levels.sh, run from the game's folder.
// A tool runs in its game's folder, where Assets/ is, and writes every level
// as <Name>.xml there; with names (Cave, Level2.xml) only those; with --out
// <folder> into that folder; --list names the levels. Every name a level
// writes is looked up in that folder (tools/LevelNameCheck.h): a level
// naming what is not there is not written, and the run fails. Every level is
// built before any file is written, and the files are written all or none
// (WriteLevelFiles, tools/LevelBuilder.h): a level that fails in any way
// (refused, throwing, never saving, a fatal signal) leaves every map and
// prefab of the game as it was, and the tool's line names the level. A
// stop signal (Ctrl-C, kill, a closed terminal) removes the temporary files
// not yet in place, names the level being built, and ends the tool by the
// signal; a run removes the temporary files a killed run left beside the
// files it writes in the game's folder. The lines start with the program's
// name as it was run. With --seeds
// <folder> it writes small fuzzing seeds instead: a map and a prefab of plain
// objects.
//
// The tool starts what the components need as the game does, headless: a
// device for the effects and textures, the sound system on a silent driver and
// the built-in meshes and material, which the renderers name in the file.

#include <string>

// Whose levels a tool was built with.
struct LevelToolGame
{
  std::string folder;  // the game's folder: where the tool runs and the maps go
  std::string levels;  // the folder of the level files, for messages
  std::string script;  // the command that builds a game's own tool, for messages
};

// Starts the engine's services the components use, headless (once a process).
// Throws std::runtime_error when there is no graphics device.
void StartLevelToolEngine();

// The tool's command line; the process's exit code.
int RunLevelTool(int argc, char** argv, const LevelToolGame& game);
