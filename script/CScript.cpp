#include "script/CScript.h"

#include <angelscript.h>

#include <cstddef>

#include "core/Log.h"
#include "objects/ComponentRegistry.h"
#include "script/BroadcastArgPack.h"
#include "script/Script.h"
#include "script/ScriptClassInfo.h"
#include "script/ScriptCollisionRecord.h"
#include "script/ScriptObjectsPool.h"

using namespace AngelScript;

namespace
{
// Out of line: queued calls are rare, and inlined delivery would make every
// update save and restore registers it does not use.
[[gnu::noinline]] void DeliverQueuedCalls(pvx::iMsgQueue<ScriptFuncCallDataPack>& queue) { queue.ProcessAll(); }

void FreeCacheLine(void* storage) { CacheLineAllocated::operator delete(storage); }
}  // namespace

// Never inlined, so that the compiler pairs them with the class's own delete.
[[gnu::noinline]] void* CScript::operator new(std::size_t size) { return CacheLineAllocated::operator new(size); }

[[gnu::noinline]] void* CScript::operator new(std::size_t size, const std::nothrow_t& tag) noexcept
{
  return CacheLineAllocated::operator new(size, tag);
}

[[gnu::noinline]] void CScript::operator delete(void* storage)
{
  ScriptHandles::FreeOrKeep<Component, &FreeCacheLine>(storage);
}

[[gnu::noinline]] void CScript::operator delete(void* storage, const std::nothrow_t& tag) noexcept
{
  CacheLineAllocated::operator delete(storage, tag);
}

CScript::~CScript()
{
  // Messages still queued die with the queue.
  Free();
}

void CScript::Initialize()
{
  for (size_t i = 0; i < scripts.size(); ++i)
  {
    Script* script = scripts[i];
    ScriptObjectsPool* pool = ScriptObjectsPool::GetInstance();
    ScriptClassInfo* info = pool->GetScriptClass(script->scriptName);
    if (info && !info->mBuildFailed && script->CreateInstance())
      continue;
    // A build that failed before was reported with the first object using it.
    if (info || pool->LastFailureReported())
      Log(0, "Check script " + script->scriptName + " for issues.");
  }
}

void CScript::SetDefaults()
{
  myType = ClassName();
  mContext = nullptr;
  mQueueArmed = false;
}

void CScript::Update()
{
  if (mQueueArmed)
  {
    if (!mMessageQueue.Empty())
    {
      // The script takes its messages: from now on the queue is delivered.
      mQueueHeld = false;
      DeliverQueuedCalls(mMessageQueue);
    }
  }
  else
    mQueueArmed = true;
  // By index: a script may remove scripts of this component while it runs.
  for (size_t i = 0; i < scripts.size(); ++i)
    scripts[i]->Update();
}

void CScript::Free()
{
  // A script whose call is on the stack keeps the context it runs in and is
  // deleted when that call returns; the others end here, front to back.
  for (size_t i = 0; i < scripts.size();)
  {
    if (scripts[i]->mRunningCalls > 0)
    {
      Script* running = scripts[i];
      if (gExecutingScript == running)
        gExecutingScript = nullptr;
      scripts.erase(scripts.begin() + static_cast<std::ptrdiff_t>(i));
      DestroyScript(running);
    }
    else
      ++i;
  }
  while (!scripts.empty())
  {
    Script* script = scripts.front();
    if (gExecutingScript == script)
      gExecutingScript = nullptr;
    scripts.erase(scripts.begin());
    DestroyScript(script);
  }
  if (mContext)
    ReleaseContext();
}

namespace
{
// The mouse reaches started scripts only. A script that has not had its
// first update belongs to an object made this frame, which has not been drawn
// yet, so the player cannot have pointed at it; its gameObject and transform
// are still null too.
void SendMouseEvent(ScriptList& scripts, const char* functionName)
{
  for (size_t i = 0; i < scripts.size(); ++i)
    if (scripts[i]->Started())
      scripts[i]->CallMethodByName(functionName, nullptr);
}
}  // namespace

void CScript::OnMouseClick(GameObject*) { SendMouseEvent(scripts, "OnMouseClick"); }

void CScript::OnMouseEnter(GameObject*) { SendMouseEvent(scripts, "OnMouseEnter"); }

namespace
{
// Calls one collision method of every script that has it, each with a handle
// to one record the scripts own (they may keep it after the call). A method
// whose declaration cannot take the record is not called. A script that has
// not started gets the record when it does (in its first update), unless its
// component is disabled: then it may not start for long, and the contact that
// goes on comes again in every step.
void DeliverCollision(CScript& component, const CollisionData& data, ScriptCallPlans::Callback callback)
{
  ScriptList& scripts = component.scripts;
  ScriptCollisionRecord* record = nullptr;
  for (size_t i = 0; i < scripts.size(); ++i)
  {
    Script* script = scripts[i];
    const bool started = script->Started();
    if (!started && !component.enabled)
      continue;
    const ScriptCallPlan* plan = script->CollisionPlan(callback);
    if (!plan)
      continue;
    if (!record)
      record = ScriptCollisionRecord::Make(data);
    if (started)
      script->CallCollision(*plan, record);
    else
      script->KeepForStart(callback, record);
  }
  if (record)
    ScriptHandles::Release(record);
}
}  // namespace

void CScript::OnCollisionEnter(CollisionData data)
{
  DeliverCollision(*this, data, ScriptCallPlans::Callback::CollisionEnter);
}

void CScript::OnCollisionExit(CollisionData data)
{
  DeliverCollision(*this, data, ScriptCallPlans::Callback::CollisionExit);
}

Component* CScript::Clone() { return CloneComponent(*this); }

void CScript::CopyFrom(const CScript& other)
{
  for (const Script* source : other.scripts)
  {
    auto* copy = new Script(*source);
    copy->myCScript = this;
    scripts.push_back(copy);
  }
  enabled = other.enabled;
  myType = other.myType;
}

void CScript::OnMessage(const ScriptFuncCallDataPack& pack)
{
  SendScriptMessage(pack.functionName, pack.argument);
  // The receiver owns a delivered message's argument.
  delete pack.argument;
}

void CScript::SendScriptMessage(const std::string& functionName, void* argumentWord)
{
  for (size_t i = 0; i < scripts.size(); ++i)
    scripts[i]->CallMethodByName(functionName, argumentWord);
}

void CScript::AddScript(const std::string& name)
{
  auto* script = new Script;
  script->myCScript = this;
  script->scriptName = name;
  if (!script->Load())
    Log(3, "Caution: Script has errors.");
  scripts.push_back(script);
}

void CScript::RemoveScript(const std::string& name)
{
  for (auto it = scripts.begin(); it != scripts.end(); ++it)
  {
    if ((*it)->scriptName != name)
      continue;
    Script* script = *it;
    if (gExecutingScript == script)
      gExecutingScript = nullptr;
    scripts.erase(it);
    DestroyScript(script);
    return;
  }
  Log(0, "Script not found: " + name);
}

void CScript::ReleaseContext()
{
  ScriptObjectsPool::GetInstance()->ReturnContext(mContext);
  mContext = nullptr;
}

void RegisterCScript() { RegisterComponentClass<CScript>(); }
