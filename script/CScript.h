#pragma once
// The component that attaches script classes to a game object: its scripts
// run in order every update, after the calls queued for the object.

#include "script/AngelScriptFwd.h"
#include <set>
#include <string>
#include <vector>

#include "objects/Component.h"
#include "script/CacheLineAllocated.h"
#include "script/ScriptFuncCallDataPack.h"
#include "script/ScriptList.h"
#include "script/ScriptObjectsPool.h"
#include "script/iMsgQueue.h"
#include "script/iMsgQueueListener.h"

class Script;

// Cache-line allocated: every update reads the table pointer and the fields
// from mQueueArmed to the queue's count, two lines from a line's start.
class CScript : public Component, public pvx::iMsgQueueListener, public CacheLineAllocated
{
public:
  static const char* ClassName() { return "CScript"; }

  CScript() = default;
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;
  // Ends what Free did not: scripts, queued arguments, the context.
  ~CScript() override;
  // Cache-line storage, kept while scripts hold handles to it (ScriptHandles).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept;
  static void operator delete(void* storage);
  static void operator delete(void* storage, const std::nothrow_t& tag) noexcept;

  // Builds or finds each script's class and creates its instance.
  void Initialize() override;
  void SetDefaults() override;
  // Delivers the queued calls (from the second update on), then runs each script.
  void Update() override;
  // Ends and destroys every script ("void OnEnd()").
  void Free() override;
  void OnMouseClick(GameObject* obj) override;
  void OnMouseEnter(GameObject* obj) override;
  void OnCollisionEnter(CollisionData data) override;
  void OnCollisionExit(CollisionData data) override;
  Component* Clone() override;
  // Appends a copy of each of the other's scripts, then copies enabled and myType.
  virtual void CopyFrom(const CScript& other);

  // A queued call: sent to every script, then its argument is freed.
  void OnMessage(const ScriptFuncCallDataPack& pack) override;
  // Calls the named method on every script that has it.
  void SendScriptMessage(const std::string& functionName, void* argumentWord);
  // Used by the editor: attach a script file by name, or remove the first
  // script of that name.
  void AddScript(const std::string& name);
  void RemoveScript(const std::string& name);

  // The context this component's calls run in, taken from the pool on demand.
  asIScriptContext* GetContext() { return mContext ? mContext : TakeContext(); }
  void ReleaseContext();
  // The same after a call of `ran` that finished or not (see the pool).
  void ReleaseContext(asIScriptFunction* ran, bool finished)
  {
    ScriptObjectsPool::GetInstance()->ReturnContext(mContext, ran, finished);
    mContext = nullptr;
  }

  // What every update reads comes first, the queue after it.
  bool mQueueArmed = false;
  // Set by a post charged to the Held share of the message budget (the
  // component was not updated, or had been since its last delivery), cleared
  // as an update delivers the queue: until then the queue keeps the rule of
  // waiting queues (ScriptMessages), even once the component is enabled.
  bool mQueueHeld = false;
  asIScriptContext* mContext = nullptr;
  ScriptList scripts;  // owned, in attachment order; the first inside the list
  pvx::iMsgQueue<ScriptFuncCallDataPack> mMessageQueue;
  // Names of messages refused because the queue was full, each reported once.
  std::set<std::string> mRefusedMessages;

private:
  friend class boost::serialization::access;

  asIScriptContext* TakeContext()
  {
    mContext = ScriptObjectsPool::GetInstance()->TakeContext();
    return mContext;
  }
};

// Registers CScript with the component registry (it has no property descriptors).
void RegisterCScript();
