#pragma once
// The map commands scripts call ("LoadMap", "LoadMapDontUnload", "UnloadMap",
// "LoadOnlyMap", "ReloadMap", "ReloadPreviousMap"). The map loader stands
// above the script layer: start-up points these at it. A command without a
// target is logged and does nothing.

#include <string>

class ScriptMapCommands
{
public:
  struct Targets
  {
    void (*loadMap)(std::string filename) = nullptr;
    void (*loadMapDontUnload)(std::string filename) = nullptr;
    void (*unloadMap)() = nullptr;
    void (*loadOnlyMap)(std::string filename) = nullptr;
    void (*reloadMap)() = nullptr;
    void (*reloadPreviousMap)() = nullptr;
  };
  static void SetTargets(const Targets& targets);

  // What the script functions are bound to.
  static void LoadMap(std::string filename);
  static void LoadMapDontUnload(std::string filename);
  static void UnloadMap();
  static void LoadOnlyMap(std::string filename);
  static void ReloadMap();
  static void ReloadPreviousMap();
};
