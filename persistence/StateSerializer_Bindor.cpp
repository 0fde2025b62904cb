#include "persistence/StateSerializer_Bindor.h"

#include <cstdint>
#include <cstring>

#include "core/DeferredCallQueue.h"
#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "persistence/StateSerializer.h"

namespace
{
using Action = void (*)(void*);

bool CarriesNameCopy(Action f)
{
  return f == &StateSerializer_Bindor::DeferredLoadMap || f == &StateSerializer_Bindor::DeferredLoadMapDontUnload ||
         f == &StateSerializer_Bindor::DeferredLoadOnlyMap;
}

// Drops every waiting record. The name copies of map commands dropped this way
// are freed here, since their actions will never run.
void DropWaitingRecords()
{
  for (DeferredCallRecord* record : DeferredCallQueue::GetQueue())
    if (record && CarriesNameCopy(record->function))
    {
      delete[] static_cast<char*>(record->argument);
      record->argument = nullptr;
    }
  DeferredCallQueue::Clear();
}

// How many map actions are running (one may run another). A map command
// posted meanwhile, by a script's OnEnd while its level is unloaded or by a
// new level's script as it starts, must wait for the next frame's pump: run
// in the same drain, a level whose scripts change maps in OnEnd would load
// and unload for ever and no frame would end.
int gMapActionsRunning = 0;

struct MapActionScope
{
  MapActionScope() { ++gMapActionsRunning; }
  ~MapActionScope() { --gMapActionsRunning; }
  MapActionScope(const MapActionScope&) = delete;
  MapActionScope& operator=(const MapActionScope&) = delete;
};

DeferredCallRecord* Barrier()
{
  return new DeferredCallRecord{DeferredCallQueue::KindEndPass, nullptr, [](void*) {}};
}

// The map action posted last ("LoadMap Level2.xml") and its queue ticket.
// None is posted while another waits, so it is the one waiting, if any.
// `gToldAbout` is 1 + the ticket of the action whose followers were reported
// (0: none yet).
std::string gLastPosted;
bool gAnyPosted = false;
std::uint64_t gLastTicket = 0;
std::uint64_t gToldAbout = 0;

bool MapActionWaits() { return gAnyPosted && DeferredCallQueue::IsWaiting(gLastTicket); }

std::string Described(const char* command, const std::string& what)
{
  return std::string(command) + (what.empty() ? "" : " " + what);
}

// A waiting map action drops every record behind it when it runs, so a map
// command issued while one waits would only be dropped: it is dropped now,
// before it takes any memory (a script that calls LoadMap in a loop would
// otherwise queue an action and its barriers per call). The first such
// command behind each waiting action is reported, the rest are not.
bool DroppedBehindWaitingAction(const char* command, const std::string& what)
{
  if (!MapActionWaits())
    return false;
  if (gToldAbout != gLastTicket + 1)
  {
    gToldAbout = gLastTicket + 1;
    Log(1, Described(command, what) + " dropped: " + gLastPosted +
               " waits to run first and drops the map commands issued after it (further ones are dropped without a "
               "line until it has run)");
  }
  return true;
}

char* CopyName(const std::string& name)
{
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

// Posts the action of `command` on `what` (the map name, or empty), unless a
// map action waits already. A load's argument is a copy of the name; an
// unload's is `levelSerial`.
void Post(Action action, const char* command, const std::string& what, void* levelSerial = nullptr)
{
  if (DroppedBehindWaitingAction(command, what))
    return;
  void* argument = CarriesNameCopy(action) ? CopyName(what) : levelSerial;
  gLastPosted = Described(command, what);
  if (gMapActionsRunning > 0)
  {
    Log(1, gLastPosted + " waits for the next frame: a map is being loaded or unloaded");
    DeferredCallQueue::Post(Barrier());  // ends this drain before the action
  }
  gAnyPosted = true;
  gLastTicket = DeferredCallQueue::Posted();
  DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindCall, argument, action});
  for (int i = 0; i < StateSerializer_Bindor::kBarrierRecords; ++i)
    DeferredCallQueue::Post(Barrier());
}

// A map name is a path as it stands: a NUL in it would cut it short and load
// another file than the one named, so such a name is refused.
bool MapNameIsUsable(const std::string& name, const char* command)
{
  if (name.find('\0') == std::string::npos)
    return true;
  std::string shown;
  for (char c : name)
    shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  Log(3, std::string("Refused map name \"") + shown + "\" in " + command + ": a map name cannot hold NUL");
  return false;
}

// An unload record carries its level's serial in its argument, not its
// address: nothing to free when the record is dropped.
static_assert(sizeof(std::uintptr_t) >= sizeof(std::uint64_t), "a level serial must fit a record's argument");

void* SerialArgument(std::uint64_t serial) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(serial)); }

std::uint64_t SerialOf(void* argument)
{
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(argument));
}

std::string TakeName(void* nameCopy)
{
  char* name = static_cast<char*>(nameCopy);
  std::string fileName = name ? std::string(name) : std::string();
  delete[] name;
  return fileName;
}

// The records waiting when the action starts are dropped before it removes or
// loads anything: a command that a level's OnEnd issues meanwhile was told to
// wait for the next frame, and does.
void LoadAndFree(void* nameCopy, bool unloadCurrent)
{
  std::string fileName = TakeName(nameCopy);
  DropWaitingRecords();
  StateSerializer().LoadState(unloadCurrent, fileName);
}
}  // namespace

void StateSerializer_Bindor::LoadMap(std::string filename)
{
  if (MapNameIsUsable(filename, "LoadMap"))
    Post(&DeferredLoadMap, "LoadMap", filename);
}

void StateSerializer_Bindor::LoadMapDontUnload(std::string filename)
{
  if (MapNameIsUsable(filename, "LoadMapDontUnload"))
    Post(&DeferredLoadMapDontUnload, "LoadMapDontUnload", filename);
}

void StateSerializer_Bindor::UnloadMap(void)
{
  GSM* gsm = GSM::GetInstance();
  if (gsm->mStates.size() <= 1)
  {
    Log(0, "Could not unload map - cannot remove only state");
    return;
  }
  BaseState* top = gsm->GetTopState();
  Post(&DeferredUnloadMap, "UnloadMap", "", top ? SerialArgument(top->Serial()) : nullptr);
}

void StateSerializer_Bindor::LoadOnlyMap(std::string filename)
{
  if (MapNameIsUsable(filename, "LoadOnlyMap"))
    Post(&DeferredLoadOnlyMap, "LoadOnlyMap", filename);
}

void StateSerializer_Bindor::ReloadMapFromState(BaseState* state, const char* command)
{
  if (!state)
  {
    Log(0, "Could not ReloadMap because there is no active map");
    return;
  }
  if (state->name.empty())
  {
    Log(0, "Could not ReloadMap, no string name set (was this map not loaded from file?)");
    return;
  }
  // A reload behind a waiting map action would be dropped: it says so
  // instead of announcing a reload that will not happen. Its lines name the
  // command the script called.
  if (DroppedBehindWaitingAction(command, state->name))
    return;
  Log(0, "Reloading map and removing other maps....");
  if (MapNameIsUsable(state->name, command))
    Post(&DeferredLoadOnlyMap, command, state->name);
  Log(0, "...Done reloading.");
}

void StateSerializer_Bindor::ReloadMap() { ReloadMapFromState(GSM::GetInstance()->GetTopState()); }

void StateSerializer_Bindor::ReloadPreviousMap()
{
  GSM* gsm = GSM::GetInstance();
  if (gsm->mStates.size() < 2)
  {
    Log(0, "Could not ReloadPreviousMap because there is no previous map or there are no maps at all.");
    return;
  }
  BaseState* previous = gsm->GetPreviousState();
  if (!previous)
  {
    Log(0,
        "Could not ReloadPreviousMap because there is no previous map or there are no maps or the active state is "
        "the bottom state");
    return;
  }
  ReloadMapFromState(previous, "ReloadPreviousMap");
}

void StateSerializer_Bindor::DeferredLoadMap(void* nameCopy)
{
  const MapActionScope running;
  LoadAndFree(nameCopy, true);
}

void StateSerializer_Bindor::DeferredLoadMapDontUnload(void* nameCopy)
{
  const MapActionScope running;
  const size_t stacked = GSM::GetInstance()->mStates.size();
  if (stacked >= kMaxStackedMaps)
  {
    const std::string fileName = TakeName(nameCopy);
    DropWaitingRecords();
    Log(3, "LoadMapDontUnload " + fileName + " refused: " + std::to_string(stacked) +
               " maps are stacked already, the most a game may stack");
    return;
  }
  LoadAndFree(nameCopy, false);
}

void StateSerializer_Bindor::DeferredLoadOnlyMap(void* nameCopy)
{
  const MapActionScope running;
  std::string fileName = TakeName(nameCopy);
  DropWaitingRecords();
  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
  // The loader pushes a blank state should this load not produce one.
  StateSerializer().LoadState(true, fileName);
}

void StateSerializer_Bindor::DeferredUnloadMap(void* levelSerial)
{
  const MapActionScope running;
  DropWaitingRecords();
  // The level on top when the command was called, known by its serial: a
  // level made since at the same address is another. Gone already means
  // nothing to do.
  GSM* gsm = GSM::GetInstance();
  const std::uint64_t serial = SerialOf(levelSerial);
  for (BaseState* target : gsm->mStates)
    if (target && serial != 0 && target->Serial() == serial)
    {
      // Levels removed since the call may have left it the only one.
      if (gsm->mStates.size() <= 1)
      {
        Log(0, "Could not unload map - cannot remove only state");
        return;
      }
      gsm->RemoveState(target);
      return;
    }
  Log(1, "UnloadMap: the level it was called in is already unloaded");
}
