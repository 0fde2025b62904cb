#include "script/ScriptMessages.h"

#include <scriptany.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "script/BroadcastArgPack.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "script/ScriptHeader.h"
#include "script/ScriptMessageBudget.h"

bool IsLiveObject(const GameObject* object)
{
  // An object that has ended (a handle a script kept) is asked nothing else.
  if (!object || IsGoneForScripts(object) || object->mMarkedForDestroy)
    return false;
  return !object->isManaged || object->m_alive;
}

namespace
{
std::string ScriptNames(const CScript* receiver)
{
  std::string scripts;
  for (const Script* script : receiver->scripts)
    scripts += (scripts.empty() ? "" : ", ") + script->scriptName;
  return scripts;
}

[[gnu::cold, gnu::noinline]] void ReportFullQueue(CScript* receiver, GameObject* target, const std::string& name)
{
  if (receiver->mRefusedMessages.size() >= kMaxReportedRefusals || !receiver->mRefusedMessages.insert(name).second)
    return;
  Log(3, "Message " + name + " to " + target->GetName() + " (" + ScriptNames(receiver) +
             ") refused: " + std::to_string(kMaxWaitingMessages) + " messages are already waiting for it");
}

// The bytes a waiting message holds: its queue entry, its name's buffer and
// its argument. Past `limit` the count stops above it.
// A string's characters up to this many lie inside it.
const std::size_t kInsideString = std::string().capacity();

std::size_t MessageBytes(const std::string& name, const BroadcastArgPack* argument, std::size_t limit)
{
  std::size_t bytes = sizeof(ScriptMessageQueue::Entry) + (name.capacity() > kInsideString ? name.capacity() + 1 : 0);
  if (argument && bytes <= limit)
    bytes += argument->HeldBytes(limit - bytes);
  return bytes;
}

// The share of the game's budget a post to `receiver`, the script component
// of `target`, takes: Delivered while its queue is emptied by the component's
// updates (enabled, and its object in the top level), else Held.
MessageShare ShareOf(const CScript& receiver, const GameObject& target)
{
  const BaseState* level = target.mState;
  return receiver.enabled && level && level == GSM::GetInstance()->GetTopState() ? MessageShare::Delivered
                                                                                 : MessageShare::Held;
}

[[gnu::cold, gnu::noinline]] void ReportFullShare(CScript* receiver, GameObject* target, const std::string& name,
                                                  std::size_t bytes, MessageShare share)
{
  if (!ScriptMessageBudget::CountRefusal(share))
    return;
  const ScriptMessageBudget::Bounds& bound = ScriptMessageBudget::BoundsOf(share);
  const std::string whose = share == MessageShare::Delivered
                                ? "script components that are updated"
                                : "script components that are not updated (disabled, or in a level under the top one)";
  const std::string why = ScriptMessageBudget::WaitingMessages(share) >= bound.messages
                              ? std::to_string(bound.messages) + " messages are already waiting for " + whose
                              : "the messages waiting for " + whose + " hold " +
                                    std::to_string(ScriptMessageBudget::WaitingBytes(share)) + " bytes, and its " +
                                    std::to_string(bytes) +
                                    (bytes > ScriptMessageBudget::RoomInBytes(share) ? " or more" : "") +
                                    " would take them past " + std::to_string(bound.bytes);
  const std::uint64_t refusals = ScriptMessageBudget::Refusals(share);
  Log(3, "Message " + name + " to " + target->GetName() + " (" + ScriptNames(receiver) + ") refused: " + why + "; " +
             std::to_string(refusals) + (refusals == 1 ? " refusal" : " refusals") +
             " of this kind so far, the next line at " + std::to_string(refusals * 10));
}
}  // namespace

void PostScriptMessage(ScriptMessageQueue& queue, GameObject* target, const std::string& functionName,
                       BroadcastArgPack* argument)
{
  if (!target)
  {
    Log(3, "GameObject not found to invoke [" + functionName + "]");
    delete argument;
    return;
  }
  auto* found = ComponentCast<CScript>(target->FindComponent("CScript", false));
  if (!found)
  {
    LogMissingComponent("CScript");
    delete argument;
    throw std::runtime_error("Message broadcast from an object with no CScript");
  }
  if (queue.Size() >= kMaxWaitingMessages) [[unlikely]]
  {
    ReportFullQueue(found, target, functionName);
    delete argument;
    return;
  }
  const MessageShare share = ShareOf(*found, *target);
  const std::size_t bytes = MessageBytes(functionName, argument, ScriptMessageBudget::RoomInBytes(share));
  const ScriptMessageBudget::Ticket ticket = ScriptMessageBudget::Take(share, bytes);
  if (ticket == 0) [[unlikely]]
  {
    ReportFullShare(found, target, functionName, bytes, share);
    delete argument;
    return;
  }
  queue.Push({found, {functionName, argument}, ticket});
}

void BroadcastToObject(GameObject* target, BroadcastArgPack* argument, const std::string& functionName)
{
  if (!IsLiveObject(target))
  {
    Log(4, "GameObject to broadcast: " + functionName + " on could not be found");
    delete argument;
    return;
  }
  auto* script = ComponentCast<CScript>(target->FindComponent("CScript", false));
  if (!script)
  {
    Log(0, "GameObject to broadcast: " + functionName + " has no CScript - cannot call script function");
    delete argument;
    return;
  }
  PostScriptMessage(script->mMessageQueue, target, functionName, argument);
}

void BroadcastMessageWithArg(GameObject* target, const std::string& functionName, AngelScript::CScriptAny* argument)
{
  BroadcastArgPack* pack = nullptr;
  if (argument)
  {
    AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
    AngelScript::asIScriptEngine* engine = context ? context->GetEngine() : nullptr;
    if (engine)
      pack = BroadcastArgPack::FromAny(engine, argument);
  }
  if (!pack)
  {
    Log(0, "Could not deduce BroadcastMessage param type");
    return;
  }
  BroadcastToObject(target, pack, functionName);
}

void BroadcastToAll(const std::string& functionName)
{
  BaseState* top = GSM::GetInstance()->GetTopState();
  if (!top)
    return;
  std::vector<Component*> scripts;
  if (!top->GetComponentsOfType("CScript", scripts))
    return;
  for (Component* component : scripts)
  {
    GameObject* owner = component->gameObject;
    auto* script = ComponentCast<CScript>(component);
    if (script && IsLiveObject(owner))
      PostScriptMessage(script->mMessageQueue, owner, functionName, nullptr);
  }
}

CScript* RequireScriptComponent(GameObject* object)
{
  if (!object)
    return nullptr;
  LogMuted = true;
  Component* found = object->FindComponent("CScript", false);
  LogMuted = false;
  if (!found)
    found = object->RequireComponentByName("CScript");
  return ComponentCast<CScript>(found);
}

void PostToScriptComponent(CScript* script, const std::string& functionName)
{
  if (script)
    PostScriptMessage(script->mMessageQueue, script->gameObject, functionName, nullptr);
}
