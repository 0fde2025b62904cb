#include "script/ScriptMapCommands.h"

#include <utility>

#include "core/Log.h"

namespace
{
ScriptMapCommands::Targets gTargets;

void Missing(const char* command) { Log(3, std::string(command) + ": no map loader in this program"); }
}  // namespace

void ScriptMapCommands::SetTargets(const Targets& targets) { gTargets = targets; }

void ScriptMapCommands::LoadMap(std::string filename)
{
  if (gTargets.loadMap)
    gTargets.loadMap(std::move(filename));
  else
    Missing("LoadMap");
}

void ScriptMapCommands::LoadMapDontUnload(std::string filename)
{
  if (gTargets.loadMapDontUnload)
    gTargets.loadMapDontUnload(std::move(filename));
  else
    Missing("LoadMapDontUnload");
}

void ScriptMapCommands::UnloadMap()
{
  if (gTargets.unloadMap)
    gTargets.unloadMap();
  else
    Missing("UnloadMap");
}

void ScriptMapCommands::LoadOnlyMap(std::string filename)
{
  if (gTargets.loadOnlyMap)
    gTargets.loadOnlyMap(std::move(filename));
  else
    Missing("LoadOnlyMap");
}

void ScriptMapCommands::ReloadMap()
{
  if (gTargets.reloadMap)
    gTargets.reloadMap();
  else
    Missing("ReloadMap");
}

void ScriptMapCommands::ReloadPreviousMap()
{
  if (gTargets.reloadPreviousMap)
    gTargets.reloadPreviousMap();
  else
    Missing("ReloadPreviousMap");
}
