#include "script/Script.h"

#include <angelscript.h>

#include <cstring>
#include <stdexcept>

#include "core/Log.h"
#include "objects/GameObject.h"
#include "objects/QuarnException.h"
#include "objects/ScriptHandles.h"
#include "script/BroadcastArgPack.h"
#include "script/CScript.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptCollisionRecord.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjectsPool.h"
#include "script/ScriptTypeId.h"
#include "script/ScriptWatchdog.h"

using namespace AngelScript;

Script* gExecutingScript = nullptr;

namespace
{
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

void LogFactoryPrepareFailure(int result)
{
  Log(0, "Factory context could not be prepared.");
  switch (result)
  {
    case asCONTEXT_ACTIVE:
      Log(0, "Reason: Context is currently active (in use).");
      break;
    case asINVALID_ARG:
      Log(0, "Reason: Function is from different engine than this context.");
      break;
    case asNO_FUNCTION:
      Log(0, "Reason: Factory function does not exist.");
      break;
    case asOUT_OF_MEMORY:
      Log(0, "Reason: Context ran out of memory while allocating call stack.");
      break;
    default:
      break;
  }
}

[[gnu::cold, gnu::noinline]] void LogRefusedPrepare(int result)
{
  if (result == asCONTEXT_ACTIVE)
    Log(0, "ERROR: Script in use, could not execute new function");
  else
    Log(0, "ERROR: Script function could not be prepared (" + std::to_string(result) + ")");
}

// Prepares a call of `function` on the script's instance; false (with its
// log line) when the call must not run.
inline bool PrepareOnInstance(asIScriptContext* context, asIScriptFunction* function, Script* script)
{
  if (!context) [[unlikely]]
  {
    Log(0, "ERROR: No script context, could not execute new function");
    return false;
  }
  const int prepared = context->Prepare(function);
  if (prepared < 0) [[unlikely]]
  {
    LogRefusedPrepare(prepared);
    return false;
  }
  context->SetObject(script->mInstance);
  return true;
}

[[gnu::cold, gnu::noinline]] void ReportScriptException(Script* script, asIScriptContext* context)
{
  const char* section = nullptr;
  const int line = context->GetExceptionLineNumber(nullptr, &section);
  // Logged as an exception, so that the log folds one thrown every frame by
  // scripts in turn. The stack goes with its line: a repeat of the same
  // exception at the same line is folded with it.
  LogWithDetail(4,
                "ERROR - exception " + std::string(context->GetExceptionString()) + " in " + script->scriptName +
                    " at " + std::to_string(ScriptObjectsPool::GetInstance()->Locate(section, line).line),
                ScriptManager::CallStackText(context), LogDetailAt::Before);
}

[[gnu::cold, gnu::noinline]] void ReportEngineError(asIScriptContext* context)
{
  LogWithDetail(3, "Unknown error in script", ScriptManager::CallStackText(context), LogDetailAt::After);
}

// Executes a prepared context and logs what went wrong; the result of the
// execution, or asERROR when an exception of the engine's own code escaped.
inline int ExecutePrepared(Script* script, asIScriptContext* context)
{
  int result = 0;
  try
  {
    result = ScriptWatchdog::Run(context);
  }
  catch (...)
  {
    ReportEngineError(context);
    return asERROR;
  }
  // A call the watchdog stopped was reported as it stopped.
  if (result == asEXECUTION_EXCEPTION) [[unlikely]]
    ReportScriptException(script, context);
  return result;
}

std::string FactoryFailureReason(int result, asIScriptContext* context)
{
  switch (result)
  {
    case asEXECUTION_SUSPENDED:
      return "\tReason: External Suspend Call";
    case asEXECUTION_ABORTED:
      return "\tReason: Aborted during execution.";
    case asEXECUTION_EXCEPTION:
      return std::string("\tReason: Exception Occurred: ") + context->GetExceptionString();
    case asCONTEXT_NOT_PREPARED:
      return "\tReason: Context not prepared/in usable state.";
    default:
      return "\tReason: Unknown.";
  }
}
}  // namespace

Script::Script(const Script& other)
    : scriptName(other.scriptName),
      scriptPath(other.scriptPath),
      moduleName(other.moduleName),
      lastWriteTime(other.lastWriteTime),
      globalVarDefaults(other.globalVarDefaults)
{}

Script::~Script()
{
  mDeletePending = false;  // the OnEnd call below must not delete again
  if (IsActive())
    End();
  if (mDetachedContext)
    ScriptObjectsPool::GetInstance()->ReturnContext(mDetachedContext);
  mDetachedContext = nullptr;
  if (mInstance)
  {
    // An idle context may still hold the instance from its last call.
    ScriptObjectsPool::GetInstance()->ReleaseFinishedCalls();
    mInstance->Release();
  }
  mInstance = nullptr;
}

asIScriptContext* Script::GetCallContext()
{
  if (myCScript)
    return myCScript->GetContext();
  if (!mDetachedContext)
    mDetachedContext = ScriptObjectsPool::GetInstance()->TakeContext();
  return mDetachedContext;
}

void Script::ReleaseCallContext()
{
  if (myCScript)
    myCScript->ReleaseContext();
  else if (mDetachedContext)
  {
    ScriptObjectsPool::GetInstance()->ReturnContext(mDetachedContext);
    mDetachedContext = nullptr;
  }
}

void Script::ReleaseCallContext(asIScriptFunction* ran, bool finished)
{
  if (myCScript)
    myCScript->ReleaseContext(ran, finished);
  else if (mDetachedContext)
  {
    ScriptObjectsPool::GetInstance()->ReturnContext(mDetachedContext, ran, finished);
    mDetachedContext = nullptr;
  }
}

bool Script::CreateInstance()
{
  // A context running a call stays with it (the factory then finds it busy).
  if (myCScript && myCScript->mContext && myCScript->mContext->GetState() != asEXECUTION_ACTIVE)
    myCScript->ReleaseContext();
  lastWriteTime = 0;
  if (scriptName == kDormantName)
  {
    Log(3, "ERROR: Script added without a script file (dormant script)");
    return false;
  }
  moduleName = scriptName;
  if (scriptName.find(".as") == std::string::npos)
    scriptName += ".as";
  scriptPath = std::string(kScriptFolder) + scriptName;

  // The class a new instance is made of becomes the script's only with that
  // instance: a running instance is never called through another class's
  // methods, whatever an edit added or moved.
  ScriptClassInfo* classInfo = ScriptObjectsPool::GetInstance()->GetScriptClass(moduleName);
  if (!classInfo)
  {
    if (!mInstance)
      mClassInfo = nullptr;
    return false;
  }
  asIScriptContext* context = GetCallContext();
  if (!context)
  {
    Log(0, "Invalid Context returned to client during initialization");
    return false;
  }
  int result = context->Prepare(classInfo->mFactory);
  if (result < 0)
  {
    LogFactoryPrepareFailure(result);
    return false;
  }
  // A member initialiser that never ends is stopped (and reported) by the
  // watchdog: the factory then did not complete.
  result = ScriptWatchdog::Run(context);
  if (result == asEXECUTION_FINISHED)
  {
    auto* instance = static_cast<asIScriptObject*>(context->GetReturnObject());
    if (mInstance)
    {
      // The old instance ends now, not when an idle context holding it from
      // its last call is next prepared.
      ScriptObjectsPool::GetInstance()->ReleaseFinishedCalls();
      mInstance->Release();
    }
    mInstance = instance;
    mClassInfo = classInfo;
    if (mInstance)
      mInstance->AddRef();
    // A new instance starts afresh; one that failed to be made leaves the
    // running instance, and where it stands, as they were.
    mStarted = false;
    mRegistered = false;
    SyncGlobalVarDefaults();
    ReleaseCallContext();
    return mInstance != nullptr;
  }
  Log(0, "Script " + scriptName + " not load, factory did not complete");
  Log(0, FactoryFailureReason(result, context));
  ReleaseCallContext();
  return false;
}

bool Script::Load()
{
  if (CreateInstance())
  {
    mWidePath = Widen(scriptPath);
    return true;
  }
  Log(2, "Script was not loaded - check errors then reload to activate");
  return false;
}

bool Script::Reload()
{
  ScriptClassInfo* info = ScriptObjectsPool::GetInstance()->GetScriptClass(scriptName);
  if (!info || info->mBuildFailed)
    return false;
  return CreateInstance();
}

void Script::StartAndUpdate()
{
  if (!IsActive())
    return;
  if (!mStarted)
  {
    if (!Register())
      return;
    if (!RunCall(mClassInfo->mOnStart, nullptr, nullptr))
      return;
    mStarted = true;
    if (mWaitingContacts && !DeliverWaitingContacts())
      return;
  }
  if (IsActive())
    RunCall(mClassInfo->mOnUpdate, nullptr, nullptr);
}

bool Script::Register()
{
  if (!RunCall(mClassInfo->mSetRegistrations, nullptr, nullptr))
    return false;
  if (IsActive())
  {
    ApplyGlobalVarDefaults();
    mRegistered = true;
  }
  return true;
}

// Every active script ends with OnEnd, and every OnEnd may read its object's
// name and transform. A script made and destroyed in one frame, or whose map
// was left in the frame that made it, never had its first update: it gets the
// part of it that comes before OnStart (its object and transform, the
// designer's values) but not OnStart, which would start what is ending.
void Script::End()
{
  if (!mRegistered)
    Register();  // inside the destructor: no call deletes the script
  if (IsActive())
    RunCall(mClassInfo->mOnEnd, nullptr, nullptr);
}

// Every frame's call of every script: one call deep from the component's
// update to AngelScript, with nothing to decide but the script's own call.
[[gnu::flatten]] void Script::RunUpdate()
{
  asIScriptFunction* function = mClassInfo->mOnUpdate;
  if (!function)
    return;
  Script* previous = BeginCall();
  RunCallWithoutArguments(function);
  EndCall(previous);
}

void Script::CallMethodByName(const std::string& name, void* argumentWord)
{
  if (!IsActive() || !mClassInfo->mType)
    return;
  ScriptCallPlan::Passed passed;
  if (argumentWord)
    passed = static_cast<BroadcastArgPack*>(argumentWord)->Passed();
  const ScriptCallPlan* plan =
      mClassInfo->mCallPlans.Find(mClassInfo->mType, name, &passed, argumentWord ? 1 : 0, scriptName);
  if (plan && !plan->Refused())
    RunCall(plan->Function(), argumentWord, nullptr, plan);
}

const ScriptCallPlan* Script::CollisionPlan(ScriptCallPlans::Callback callback)
{
  if (!IsActive())
    return nullptr;
  static ScriptTypeId sRecord("CollisionData@");
  const ScriptCallPlan::Passed passed{ScriptCallPlan::Kind::Handle, sRecord.In(mInstance->GetEngine())};
  asIScriptFunction* declared = callback == ScriptCallPlans::Callback::CollisionEnter ? mClassInfo->mOnCollisionEnter
                                                                                      : mClassInfo->mOnCollisionExit;
  return mClassInfo->mCallPlans.ForCallback(callback, mClassInfo->mType, declared, passed, scriptName);
}

void Script::CallCollision(const ScriptCallPlan& plan, CollisionData* data)
{
  if (IsActive())
    RunCall(plan.Function(), nullptr, data, &plan);
}

void Script::KeepForStart(ScriptCallPlans::Callback callback, ScriptCollisionRecord* record)
{
  if (!mWaitingContacts)
    mWaitingContacts = std::make_unique<ScriptWaitingContacts>();
  mWaitingContacts->Keep(callback, record, scriptName, myCScript ? myCScript->gameObject : nullptr);
}

std::size_t Script::WaitingContacts() const { return mWaitingContacts ? mWaitingContacts->Count() : 0; }

bool Script::DeliverWaitingContacts()
{
  // Taken off the script first: a call may delete it, or make it start again.
  std::vector<ScriptWaitingContacts::Waiting> waiting = mWaitingContacts->TakeLatest();
  bool alive = true;
  for (const ScriptWaitingContacts::Waiting& contact : waiting)
  {
    // A record naming an object that ended meanwhile (its level unloaded, or
    // its flush come) is not delivered: the script could not read that
    // object. One merely marked for destruction is still there, and the
    // contact reaches the script as it did the other object's.
    const ScriptCallPlan* plan = alive && mStarted ? CollisionPlan(contact.callback) : nullptr;
    if (plan && !contact.record->NamesAnEndedObject())
      alive = RunCall(plan->Function(), nullptr, contact.record, plan);
    ScriptHandles::Release(contact.record);
  }
  return alive;
}

bool Script::RunCall(asIScriptFunction* function, void* argumentWord, CollisionData* collision,
                     const ScriptCallPlan* plan)
{
  if (!function)
    return true;
  Script* previous = BeginCall();
  const bool registration = !mClassInfo || function == mClassInfo->mSetRegistrations;
  if (argumentWord || collision || registration)
    RunCallWithArguments(function, argumentWord, collision, plan);
  else
    RunCallWithoutArguments(function);
  return EndCall(previous);
}

namespace
{
// Out of line: deleting a script is rare after a call.
[[gnu::cold, gnu::noinline]] void DeleteAfterCall(Script* script) { delete script; }
}  // namespace

bool Script::EndCall(Script* previous)
{
  --mRunningCalls;
  gExecutingScript = previous;
  if (mDeletePending && mRunningCalls == 0) [[unlikely]]
  {
    DeleteAfterCall(this);
    return false;
  }
  return true;
}

void Script::RunCallWithArguments(asIScriptFunction* function, void* argumentWord, CollisionData* collision,
                                  const ScriptCallPlan* plan)
{
  bool prepared = false;
  ScriptCallPlan::Held held{};
  try
  {
    GameObject* object = myCScript ? myCScript->gameObject : nullptr;
    prepared = CallScriptFunction(function, object, this, argumentWord, plan, held);
    if (prepared && collision)
      prepared = plan && CheckSetArgResult(plan->SetObject(GetCallContext(), 0, collision, held));
  }
  catch (const std::exception& e)
  {
    Log(3, e.what());
  }
  if (prepared)
    ExecuteAndRelease(function);
  else
    ReleaseRefusedCallContext();
  ScriptCallPlan::ReleaseHeld(held);
}

// What CallScriptFunction and ExecuteAndRelease do for a call without
// arguments (every start and update), in one place: the context is prepared
// here, so it needs no check before it runs, and the pool is told what ran.
// Flattened: taking and handing back the context are a few loads and stores
// once inlined, against as many calls otherwise.
[[gnu::flatten, gnu::always_inline]] inline void Script::RunCallWithoutArguments(asIScriptFunction* function)
{
  asIScriptContext* context = GetCallContext();
  if (!PrepareOnInstance(context, function, this))
  {
    ReleaseRefusedCallContext();
    return;
  }
  // Nothing to catch here: the execution's own exceptions are caught inside,
  // and only the state check of ExecuteScriptContext raises one.
  const int result = ExecutePrepared(this, context);
  ReleaseCallContext(function, result == asEXECUTION_FINISHED);
}

void Script::ReleaseRefusedCallContext()
{
  // A context busy with a running call stays with that call.
  asIScriptContext* context = myCScript ? myCScript->mContext : mDetachedContext;
  if (context && context->GetState() != asEXECUTION_ACTIVE)
    ReleaseCallContext();
}

void Script::ExecuteAndRelease(asIScriptFunction* function)
{
  int result = asERROR;
  try
  {
    result = ExecuteScriptContext(this);
  }
  catch (const std::exception& e)
  {
    Log(0, e.what());
  }
  ReleaseCallContext(function, result == asEXECUTION_FINISHED);
}

void Script::SyncGlobalVarDefaults()
{
  if (!mClassInfo)
    return;
  // A member without a stored value starts from the instance just made: the
  // class's own initialiser ("int count = 5;") survives to OnStart.
  auto ownValue = [this](ScriptDefaultVarValue& entry) {
    entry.CaptureValue(mInstance ? mInstance->GetAddressOfProperty(entry.ASvar.propertyIndex) : nullptr);
  };
  std::list<const ScriptGlobalVar*> unclaimed;
  for (const ScriptGlobalVar& var : mClassInfo->mVariables)
    unclaimed.push_back(&var);
  for (auto entry = globalVarDefaults.begin(); entry != globalVarDefaults.end();)
  {
    auto match = unclaimed.begin();
    while (match != unclaimed.end() && !(*match)->Matches(entry->ASvar))
      ++match;
    if (match == unclaimed.end())
    {
      entry = globalVarDefaults.erase(entry);
      continue;
    }
    entry->ASvar = **match;
    unclaimed.erase(match);
    if (!entry->mValue)
    {
      if (entry->HasStoredValue())
        entry->CreateValue(scriptName);
      else
        ownValue(*entry);
    }
    ++entry;
  }
  for (const ScriptGlobalVar* var : unclaimed)
  {
    ScriptDefaultVarValue& entry = globalVarDefaults.emplace_back();
    entry.ASvar = *var;
    ownValue(entry);
  }
}

void Script::ApplyGlobalVarDefaults()
{
  for (const ScriptDefaultVarValue& entry : globalVarDefaults)
  {
    if (entry.ASvar.IsHandle())
      continue;  // handles are never written; a handle slot cannot hold a value
    void* field = mInstance->GetAddressOfProperty(entry.ASvar.propertyIndex);
    if (entry.ApplyTo(field))
      continue;
    // Only a value that was stored and cannot be applied is worth a line: a
    // member the map says nothing about simply keeps its own value.
    if (entry.HasStoredValue() && mClassInfo->mReportedMembers.insert(entry.ASvar.name).second)
      Log(2, "Saved value of " + entry.ASvar.name + " (" + entry.ASvar.typeName + ") in " + scriptName +
                 " not applied: no converter for that type");
  }
}

bool CheckSetArgResult(int result)
{
  if (result == asINVALID_TYPE)
  {
    Log(0, "ERROR: Object passed is not valid");
    return false;
  }
  if (result == asINVALID_ARG)
  {
    Log(0, "ERROR: Too many arguments in function call");
    return false;
  }
  return true;
}

namespace
{
// The plan of the registration call: the object and its transform, each as
// a handle.
const ScriptCallPlan* RegistrationPlan(asIScriptFunction* function, Script* script)
{
  static ScriptTypeId sObject("GameObject@"), sTransform("CTransform@");
  asIScriptEngine* engine = function->GetEngine();
  const ScriptCallPlan::Passed passed[2] = {{ScriptCallPlan::Kind::Handle, sObject.In(engine)},
                                            {ScriptCallPlan::Kind::Handle, sTransform.In(engine)}};
  if (script->mClassInfo)
    return script->mClassInfo->mCallPlans.ForFunction(function, passed, 2, script->scriptName);
  return nullptr;
}
}  // namespace

bool CallScriptFunction(asIScriptFunction* function, GameObject* gameObject, Script* script, void* argumentWord,
                        const ScriptCallPlan*& plan, ScriptCallPlan::Held& held)
{
  // The class's registration method is the one function of that name.
  const bool registration = script->mClassInfo ? function == script->mClassInfo->mSetRegistrations
                                               : std::strcmp(function->GetName(), "___SetRegistrations___") == 0;
  if (registration)
    plan = RegistrationPlan(function, script);
  // Only a call whose plan says it can take what is passed is prepared.
  if ((registration || argumentWord) && (!plan || plan->Refused() || plan->Function() != function))
    return false;
  asIScriptContext* context = script->GetCallContext();
  if (!PrepareOnInstance(context, function, script))
    return false;
  if (registration)
  {
    // An object going away reads its transform until every OnEnd of its
    // flush has run: a script ending before its first update gets it too.
    void* transform = gameObject ? gameObject->transform : nullptr;
    return CheckSetArgResult(plan->SetObject(context, 0, gameObject, held)) &&
           CheckSetArgResult(plan->SetObject(context, 1, transform, held));
  }
  if (!argumentWord)
    return true;
  auto* pack = static_cast<BroadcastArgPack*>(argumentWord);
  return CheckSetArgResult(SetBroadcastArgument(context, *plan, *pack, held));
}

int ExecuteScriptContext(Script* script)
{
  asIScriptContext* context = script->GetCallContext();
  if (!context || context->GetState() != asEXECUTION_PREPARED)
    throw QuarnException("Context in unusable state!", true);
  return ExecutePrepared(script, context);
}

void DestroyScript(Script* script)
{
  if (!script)
    return;
  if (script->mRunningCalls > 0)
  {
    // Its call is still on the stack: it takes the context it runs in off
    // the component, and the call deletes it when it returns.
    if (script->myCScript)
    {
      script->mDetachedContext = script->myCScript->mContext;
      script->myCScript->mContext = nullptr;
      script->myCScript = nullptr;
    }
    script->mDeletePending = true;
    return;
  }
  delete script;
}
