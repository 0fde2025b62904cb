/*
 * Holds the contacts that reach one script in a single physics step before the script starts. Each
 * contact holds a reference on its collision record. A contact from a newer step drops those of
 * older steps. TakeLatest hands over only contacts of the step still current; anything older is
 * released.
 */
#include "script/ScriptWaitingContacts.h"

#include "core/Log.h"
#include "objects/GameObject.h"
#include "objects/ScriptHandles.h"
#include "physics/PhysicEngine.h"
#include "script/ScriptCollisionRecord.h"

ScriptWaitingContacts::~ScriptWaitingContacts() { DropAll(); }

void ScriptWaitingContacts::Keep(ScriptCallPlans::Callback callback, ScriptCollisionRecord* record,
                                 const std::string& scriptName, const GameObject* object)
{
  const std::uint64_t step = PhysicEngine::StepsTaken();
  if (step != mStep)
  {
    DropAll();
    mStep = step;
    mReportedFull = false;
  }
  if (mWaiting.size() >= kMostPerStep)
  {
    if (!mReportedFull)
      Log(2, (object ? object->GetName() + " " : std::string()) + "(" + scriptName + "): more than " +
                 std::to_string(kMostPerStep) +
                 " contacts in one physics step before the script started; the later ones are not delivered");
    mReportedFull = true;
    return;
  }
  // This reference is released by DropAll, or by the caller once TakeLatest has handed the record
  // over.
  ScriptHandles::AddRef(record);
  mWaiting.push_back({callback, record});
}

std::vector<ScriptWaitingContacts::Waiting> ScriptWaitingContacts::TakeLatest()
{
  std::vector<Waiting> taken;
  // If a newer step has been taken since, the stale contacts stay in mWaiting and DropAll releases
  // them; otherwise the swap leaves DropAll nothing to do.
  if (mStep == PhysicEngine::StepsTaken())
    taken.swap(mWaiting);
  DropAll();
  return taken;
}

void ScriptWaitingContacts::DropAll()
{
  for (const Waiting& waiting : mWaiting)
    ScriptHandles::Release(waiting.record);
  mWaiting.clear();
}
