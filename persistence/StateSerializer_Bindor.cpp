#include "persistence/StateSerializer_Bindor.h"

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

void Post(Action action, void* argument)
{
  DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindCall, argument, action});
  for (int i = 0; i < StateSerializer_Bindor::kBarrierRecords; ++i)
    DeferredCallQueue::Post(new DeferredCallRecord{DeferredCallQueue::KindEndPass, nullptr, [](void*) {}});
}

char* CopyName(const std::string& name)
{
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

void LoadAndFree(void* nameCopy, bool unloadCurrent)
{
  char* name = static_cast<char*>(nameCopy);
  std::string fileName = name ? std::string(name) : std::string();
  delete[] name;
  DropWaitingRecords();
  StateSerializer().LoadState(unloadCurrent, fileName);
}
}  // namespace

void StateSerializer_Bindor::LoadMap(std::string filename) { Post(&DeferredLoadMap, CopyName(filename)); }

void StateSerializer_Bindor::LoadMapDontUnload(std::string filename)
{
  Post(&DeferredLoadMapDontUnload, CopyName(filename));
}

void StateSerializer_Bindor::UnloadMap(void)
{
  GSM* gsm = GSM::GetInstance();
  if (gsm->mStates.size() <= 1)
  {
    Log(0, "Could not unload map - cannot remove only state");
    return;
  }
  Post(&DeferredUnloadMap, gsm->GetTopState());
}

void StateSerializer_Bindor::LoadOnlyMap(std::string filename) { Post(&DeferredLoadOnlyMap, CopyName(filename)); }

void StateSerializer_Bindor::ReloadMapFromState(BaseState* state)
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
  Log(0, "Reloading map and removing other maps....");
  LoadOnlyMap(state->name);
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
  ReloadMapFromState(previous);
}

void StateSerializer_Bindor::DeferredLoadMap(void* nameCopy) { LoadAndFree(nameCopy, true); }

void StateSerializer_Bindor::DeferredLoadMapDontUnload(void* nameCopy) { LoadAndFree(nameCopy, false); }

void StateSerializer_Bindor::DeferredLoadOnlyMap(void* nameCopy)
{
  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
  // The loader pushes a blank state should this load not produce one.
  DeferredLoadMap(nameCopy);
}

void StateSerializer_Bindor::DeferredUnloadMap(void* state)
{
  DropWaitingRecords();
  // The state captured when the command was called; gone already means nothing to do.
  GSM* gsm = GSM::GetInstance();
  auto* target = static_cast<BaseState*>(state);
  for (BaseState* s : gsm->mStates)
    if (s == target)
    {
      gsm->RemoveState(target);
      return;
    }
}
