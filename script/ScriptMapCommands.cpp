/*
 * Forwards each map command a script calls to the function start-up handed to SetTargets, kept in
 * one file-wide Targets copy; a command whose pointer is null logs its name at level 3 and does
 * nothing.
 */
#include "script/ScriptMapCommands.h"

#include <utility>

#include "core/Log.h"

namespace
{
// Every pointer starts null, so commands run before SetTargets only log.
ScriptMapCommands::Targets gTargets;

// Calls the target, or logs that this program has no map loader.
template <class... Args>
void Forward(void (*target)(Args...), const char* command, Args... args)
{
  if (target)
    target(std::move(args)...);
  else
    Log(3, std::string(command) + ": no map loader in this program");
}
}  // namespace

// Replaces all six pointers at once, nulls included.
void ScriptMapCommands::SetTargets(const Targets& targets) { gTargets = targets; }

void ScriptMapCommands::LoadMap(std::string filename) { Forward(gTargets.loadMap, "LoadMap", std::move(filename)); }

void ScriptMapCommands::LoadMapDontUnload(std::string filename)
{
  Forward(gTargets.loadMapDontUnload, "LoadMapDontUnload", std::move(filename));
}

void ScriptMapCommands::UnloadMap() { Forward(gTargets.unloadMap, "UnloadMap"); }

void ScriptMapCommands::LoadOnlyMap(std::string filename)
{
  Forward(gTargets.loadOnlyMap, "LoadOnlyMap", std::move(filename));
}

void ScriptMapCommands::ReloadMap() { Forward(gTargets.reloadMap, "ReloadMap"); }

void ScriptMapCommands::ReloadPreviousMap() { Forward(gTargets.reloadPreviousMap, "ReloadPreviousMap"); }
