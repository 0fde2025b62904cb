#pragma once
// The map commands scripts call. None acts at once: each posts its action on
// the deferred-call queue followed by barrier records, and the action, run
// between frames, first drops every record still waiting (so of several map
// commands in one frame only the first is carried out). A map command issued
// while an action waits is therefore dropped at once, with one line for all
// those behind one action: a loop of commands takes no memory.

#include <cstddef>
#include <string>

class BaseState;

class StateSerializer_Bindor
{
public:
  static void LoadMap(std::string filename);
  static void LoadMapDontUnload(std::string filename);
  static void UnloadMap(void);
  static void LoadOnlyMap(std::string filename);
  static void ReloadMap();
  static void ReloadPreviousMap();

  // Reloads the state's file as the only map (null: logged, nothing done).
  // `command` is what the caller asked for, as its log lines name it.
  static void ReloadMapFromState(BaseState* state, const char* command = "ReloadMap");

  // The number of barrier records behind each posted action.
  static constexpr int kBarrierRecords = 200;

  // Levels a game may stack with LoadMapDontUnload. Every stacked level keeps
  // all it holds (each camera its own full-screen render target), so a level
  // that stacks itself as it starts would take the machine's memory a few
  // megabytes a frame; past this the command is refused with a log line.
  static constexpr size_t kMaxStackedMaps = 32;

  // The deferred actions (handlers of the posted records).
  static void DeferredLoadMap(void* nameCopy);
  static void DeferredLoadMapDontUnload(void* nameCopy);
  static void DeferredLoadOnlyMap(void* nameCopy);
  // Its argument is the serial of the level to unload (BaseState::Serial).
  static void DeferredUnloadMap(void* levelSerial);
};
