#include "script/ScriptMessages.h"

#include <scriptany.h>

#include <stdexcept>
#include <vector>

#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "script/BroadcastArgPack.h"
#if __has_include("script/CScript.h")
#include "script/CScript.h"
#define BRIVEL_HAS_CSCRIPT 1
#endif

namespace {

CScript* ScriptOf(Component* component) {
#ifdef BRIVEL_HAS_CSCRIPT
  return static_cast<CScript*>(component);
#else
  (void)component;
  return nullptr;
#endif
}

ScriptMessageQueue* QueueOf(CScript* script) {
#ifdef BRIVEL_HAS_CSCRIPT
  return script ? &script->mMessageQueue : nullptr;
#else
  (void)script;
  return nullptr;
#endif
}

pvx::iMsgQueueListener* ListenerOf(CScript* script) {
#ifdef BRIVEL_HAS_CSCRIPT
  return script;
#else
  (void)script;
  return nullptr;
#endif
}

GameObject* OwnerOf(CScript* script) {
#ifdef BRIVEL_HAS_CSCRIPT
  return script ? script->gameObject : nullptr;
#else
  (void)script;
  return nullptr;
#endif
}

}  // namespace

bool IsLiveObject(const GameObject* object) {
  if (!object || object->mMarkedForDestroy) return false;
  return !object->isManaged || object->m_alive;
}

void PostScriptMessage(ScriptMessageQueue& queue, GameObject* target, const std::string& functionName,
                       BroadcastArgPack* argument) {
  if (!target) {
    Log(3, "GameObject not found to invoke [" + functionName + "]");
    return;
  }
  Component* found = target->FindComponent("CScript", false);
  if (!found) {
    LogMissingComponent("CScript");
    throw std::runtime_error("Message broadcast from an object with no CScript");
  }
  queue.Push({ListenerOf(ScriptOf(found)), {functionName, argument}});
}

void BroadcastToObject(GameObject* target, BroadcastArgPack* argument, const std::string& functionName) {
  if (!IsLiveObject(target)) {
    Log(4, "GameObject to broadcast: " + functionName + " on could not be found");
    delete argument;
    return;
  }
  CScript* script = ScriptOf(target->FindComponent("CScript", false));
  ScriptMessageQueue* queue = QueueOf(script);
  if (!queue) {
    Log(0, "GameObject to broadcast: " + functionName + " has no CScript - cannot call script function");
    delete argument;
    return;
  }
  PostScriptMessage(*queue, target, functionName, argument);
}

void BroadcastMessageWithArg(GameObject* target, const std::string& functionName, AngelScript::CScriptAny* argument) {
  BroadcastArgPack* pack = nullptr;
  if (argument) {
    AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
    AngelScript::asIScriptEngine* engine = context ? context->GetEngine() : nullptr;
    if (engine) pack = BroadcastArgPack::FromAny(engine, argument);
  }
  if (!pack) {
    Log(0, "Could not deduce BroadcastMessage param type");
    return;
  }
  BroadcastToObject(target, pack, functionName);
}

void BroadcastToAll(const std::string& functionName) {
  BaseState* top = GSM::GetInstance()->GetTopState();
  if (!top) return;
  std::vector<Component*> scripts;
  if (!top->GetComponentsOfType("CScript", scripts)) return;
  for (Component* component : scripts) {
    GameObject* owner = component->gameObject;
    ScriptMessageQueue* queue = QueueOf(ScriptOf(component));
    if (IsLiveObject(owner) && queue) PostScriptMessage(*queue, owner, functionName, nullptr);
  }
}

CScript* RequireScriptComponent(GameObject* object) {
  if (!object) return nullptr;
  LogMuted = true;
  Component* found = object->FindComponent("CScript", false);
  LogMuted = false;
  if (!found) found = object->RequireComponentByName("CScript");
  return ScriptOf(found);
}

void PostToScriptComponent(CScript* script, const std::string& functionName) {
  ScriptMessageQueue* queue = QueueOf(script);
  if (queue) PostScriptMessage(*queue, OwnerOf(script), functionName, nullptr);
}
