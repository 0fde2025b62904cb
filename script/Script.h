#pragma once
// One script attached to a script component: an instance of one script
// class, its start state and the designer's values of the class's members.

#include "script/AngelScriptFwd.h"
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "script/CacheLineAllocated.h"
#include "script/ScriptCallPlan.h"
#include "script/ScriptCallPlans.h"
#include "script/ScriptDefaultVarValue.h"
#include "script/ScriptWaitingContacts.h"

class CScript;
class GameObject;
class Script;
struct CollisionData;
class ScriptCollisionRecord;
struct ScriptClassInfo;

namespace boost
{
namespace serialization
{
class access;
}
}  // namespace boost

// The script whose function is being called, null otherwise.
extern Script* gExecutingScript;

// Cache-line allocated, so the fields every update reads share one line.
class Script : public CacheLineAllocated
{
public:
  static constexpr const char* kDormantName = "***UNASSIGNED_SCRIPT***";

  Script() = default;
  // Names, write time and saved values; no class, instance or owner.
  Script(const Script& other);
  Script& operator=(const Script&) = delete;
  // An active script first gets its "void OnEnd()", with its object and
  // transform set even when it never had its first update.
  ~Script();

  // Builds or finds the class and runs its factory; true when an instance exists.
  bool CreateInstance();
  bool Load();
  // A fresh instance of the cached class (a failed class is built again).
  bool Reload();
  // First call: registration call, saved values, OnStart; every call: OnUpdate.
  void Update()
  {
    if (mStarted && IsActive()) [[likely]]
      RunUpdate();
    else
      StartAndUpdate();
  }
  // Runs the class's method of that name, if it has exactly one and its
  // declaration can take the argument (else it is not called: see the plan).
  void CallMethodByName(const std::string& name, void* argumentWord);
  // Runs the prepared call of `function` and hands the context back.
  void ExecuteAndRelease(asIScriptFunction* function);
  // The plan of a collision method, kept by the class; null when the class
  // has none that can take the record, or the script has no instance.
  const ScriptCallPlan* CollisionPlan(ScriptCallPlans::Callback callback);
  // Runs one collision method with a handle to `data`.
  void CallCollision(const ScriptCallPlan& plan, CollisionData* data);
  // A contact that came before the script started: its gameObject and
  // transform are set by its first update, which delivers it right after
  // OnStart (see ScriptWaitingContacts). The script holds a handle to the
  // record meanwhile.
  void KeepForStart(ScriptCallPlans::Callback callback, ScriptCollisionRecord* record);
  // Contacts waiting for the script's start (tests).
  std::size_t WaitingContacts() const;

  void SyncGlobalVarDefaults();
  void ApplyGlobalVarDefaults();

  bool IsActive() const { return mClassInfo && mInstance; }
  // Whether its first update has run its registration call and OnStart.
  bool Started() const { return mStarted; }

  // The context calls of this script run in: its component's, or while the
  // script is detached from its component, one of its own.
  asIScriptContext* GetCallContext();
  void ReleaseCallContext();
  // The same after a call of `ran` that finished or not: the pool then needs
  // to ask the context nothing.
  void ReleaseCallContext(asIScriptFunction* ran, bool finished);

  // What every update reads comes first, so that it shares a cache line.
  asIScriptObject* mInstance = nullptr;
  ScriptClassInfo* mClassInfo = nullptr;
  CScript* myCScript = nullptr;
  // Calls of this script in progress. A script removed from its component
  // during one of its own calls is detached and deleted when the call returns.
  int mRunningCalls = 0;
  bool mDeletePending = false;
  bool mStarted = false;
  // Its registration call and the designer's values have reached the
  // instance: the part of the first update that comes before OnStart.
  bool mRegistered = false;

  std::string scriptName;
  std::string scriptPath;
  std::wstring mWidePath;
  std::string moduleName;
  int64_t lastWriteTime = 0;
  std::list<ScriptDefaultVarValue> globalVarDefaults;

private:
  // The registration call, then the designer's values. False when the script
  // was deleted by the call.
  bool Register();
  // OnEnd, after what the first update gives before OnStart when the script
  // never had it.
  void End();
  // The update of a started script: its OnUpdate alone.
  void RunUpdate();
  // The update of a script not started yet (or without an instance).
  void StartAndUpdate();
  // After OnStart: the contacts of the latest step that waited for it, but
  // those naming an object that has ended since. False when the script was
  // deleted by one of the calls.
  bool DeliverWaitingContacts();
  // Marker, prepare, execute, release. Returns false when the script was
  // deleted by the call (the caller must not touch it any more).
  inline bool RunCall(asIScriptFunction* function, void* argumentWord, CollisionData* collision,
                      const ScriptCallPlan* plan = nullptr);
  // Around every call: the executing-script marker and the count of running
  // calls. EndCall deletes a script removed during the call and then returns
  // false.
  Script* BeginCall()
  {
    Script* previous = gExecutingScript;
    gExecutingScript = this;
    ++mRunningCalls;
    return previous;
  }
  inline bool EndCall(Script* previous);
  void RunCallWithArguments(asIScriptFunction* function, void* argumentWord, CollisionData* collision,
                            const ScriptCallPlan* plan);
  inline void RunCallWithoutArguments(asIScriptFunction* function);
  // After a call that was not prepared: hands the context back unless a
  // running call holds it.
  void ReleaseRefusedCallContext();

  asIScriptContext* mDetachedContext = nullptr;
  std::unique_ptr<ScriptWaitingContacts> mWaitingContacts;  // made by the first contact that waits
  friend void DestroyScript(Script* script);
  friend class boost::serialization::access;
};

// Prepares a call of `function` on the script's instance in its context.
// False when the call must not run (context busy, an argument refused). An
// argument word (a BroadcastArgPack) is set as `plan` says; the registration
// call finds its own plan and returns it in `plan`. Handles passed by
// reference are held in `held` until ScriptCallPlan::ReleaseHeld.
bool CallScriptFunction(asIScriptFunction* function, GameObject* gameObject, Script* script, void* argumentWord,
                        const ScriptCallPlan*& plan, ScriptCallPlan::Held& held);
// False (with its log line) for a refused argument.
bool CheckSetArgResult(int result);
// Executes the script's prepared context; script exceptions are logged.
// Returns the execution's result (asERROR when an engine exception escaped).
int ExecuteScriptContext(Script* script);
// Deletes a script now, or detaches it when one of its calls is running.
void DestroyScript(Script* script);
