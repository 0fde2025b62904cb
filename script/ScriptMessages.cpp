#include "script/ScriptMessages.h"

#include <scriptany.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <stdexcept>
#include <utility>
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

// True while `receiver`, the script component of `target`, is updated:
// enabled, and its object in the top level.
[[gnu::always_inline]] inline bool IsUpdated(const CScript& receiver, const GameObject& target)
{
  const BaseState* level = target.mState;
  return receiver.enabled && level && level == GSM::GetInstance()->GetTopState();
}

// The share of the game's budget a post to `queue`, the queue of `receiver`
// (the script component of `target`), takes: Delivered while the component's
// updates empty the queue, else Held. A queue that held messages for a
// component that was not updated stays Held until an update of the component
// delivers it, even once the component is enabled again or its level is on
// top again: the messages it kept are still charged to Held until they leave,
// and charging the ones a game sends it on being brought back (its Launch) to
// Held too keeps the whole queue under one share and one rule. So such a
// message is never refused while older ones of the queue, or of other waiting
// queues, may give way to it; the Held share's bounds still bound all the
// memory such queues hold; and a pool brought back at once never takes the
// Delivered share from the objects that play. Inlined, as every post asks.
[[gnu::always_inline]] inline MessageShare ShareOf(const CScript& receiver, const GameObject& target,
                                                   const ScriptMessageQueue& queue)
{
  return IsUpdated(receiver, target) && !(receiver.mQueueHeld && !queue.Empty()) ? MessageShare::Delivered
                                                                                 : MessageShare::Held;
}

const char* const kNotUpdated = "script components that are not updated (disabled, or in a level under the top one)";

[[gnu::cold, gnu::noinline]] void ReportFullShare(CScript* receiver, GameObject* target, const std::string& name,
                                                  std::size_t bytes, MessageShare share)
{
  if (!ScriptMessageBudget::CountRefusal(share))
    return;
  const ScriptMessageBudget::Bounds& bound = ScriptMessageBudget::BoundsOf(share);
  const std::string whose = share == MessageShare::Delivered ? "script components that are updated" : kNotUpdated;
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

// The script component a queue's messages are for; null for another listener.
CScript* Receiver(const ScriptMessageQueue& queue)
{
  return queue.Empty() ? nullptr : dynamic_cast<CScript*>(queue.Oldest().listener);
}

// True for the entry at `index` of `queue`: charged to the Held share, in the
// queue of a component whose queue is Held (see ShareOf). Such messages may
// give way.
bool MayGiveWay(const ScriptMessageQueue& queue, std::size_t index)
{
  const CScript* receiver = Receiver(queue);
  return receiver && receiver->gameObject && index < queue.Size() &&
         ScriptMessageBudget::ShareOf(queue.Entries()[index].ticket) == MessageShare::Held &&
         ShareOf(*receiver, *receiver->gameObject, queue) == MessageShare::Held;
}

// The messages that are to give way to a new one of `bytes` in the Held
// share, chosen before any leaves: the oldest of `own` when it is full, then,
// when the share has no room for the new one, the oldest messages waiting in
// the Held share, of every queue that is Held, until the new one fits with
// room to spare: a 1/1024th of the share's bounds, so that a game that keeps
// the share full walks its queues once per thousands of posts, not on each.
struct GiveWayPlan
{
  std::vector<ScriptMessageQueue*> from;  // one per message, in the order they go, each its queue's front then
  bool fits = false;                      // the new message fits the share once they have gone
  bool shareFull = false;                 // the share had no room once the own queue's oldest had gone
  std::size_t heldBytes = 0;              // what the share held then, in bytes
  bool shareCountFull = false;            // and whether its count was at its bound
};

GiveWayPlan PlanGiveWay(ScriptMessageQueue& own, bool ownFull, std::size_t bytes)
{
  const ScriptMessageBudget::Bounds& bound = ScriptMessageBudget::BoundsOf(MessageShare::Held);
  std::size_t messages = ScriptMessageBudget::WaitingMessages(MessageShare::Held);
  std::size_t held = ScriptMessageBudget::WaitingBytes(MessageShare::Held);
  GiveWayPlan plan;
  auto leave = [&](ScriptMessageQueue& queue, std::size_t index) {
    const ScriptMessageBudget::Ticket ticket = queue.Entries()[index].ticket;
    if (ticket != 0 && ScriptMessageBudget::ShareOf(ticket) == MessageShare::Held)
    {
      --messages;
      held -= ScriptMessageBudget::BytesOf(ticket);
    }
    plan.from.push_back(&queue);
  };
  // As ScriptMessageBudget::Take asks.
  auto fits = [&] { return messages < bound.messages && bytes <= bound.bytes - held; };
  const std::size_t ownTaken = ownFull ? 1 : 0;
  if (ownFull)
    leave(own, 0);
  plan.heldBytes = held;
  plan.shareCountFull = messages >= bound.messages;
  plan.shareFull = !fits();
  if (plan.shareFull)
  {
    const std::size_t roomyCount = bound.messages - bound.messages / 1024 - 1;
    const std::size_t room = std::min(bound.bytes, bytes + bound.bytes / 1024);
    auto roomy = [&] { return messages <= roomyCount && bound.bytes - held >= room; };
    // The queues by their oldest message that may go, the oldest on top.
    struct Front
    {
      std::uint64_t order;
      ScriptMessageQueue* queue;
      std::size_t index;
      bool operator>(const Front& other) const { return order > other.order; }
    };
    std::priority_queue<Front, std::vector<Front>, std::greater<>> oldest;
    for (ScriptMessageQueue* queue = ScriptMessageQueue::First(); queue; queue = queue->Next())
    {
      const std::size_t index = queue == &own ? ownTaken : 0;
      if (MayGiveWay(*queue, index))
        oldest.push({queue->Entries()[index].order, queue, index});
    }
    while (!roomy() && !oldest.empty())
    {
      const Front front = oldest.top();
      oldest.pop();
      leave(*front.queue, front.index);
      const std::size_t next = front.index + 1;
      if (next < front.queue->Size() &&
          ScriptMessageBudget::ShareOf(front.queue->Entries()[next].ticket) == MessageShare::Held)
        oldest.push({front.queue->Entries()[next].order, front.queue, next});
    }
  }
  plan.fits = fits();
  return plan;
}

// Why messages gave way, as the line tells it.
struct GiveWayReason
{
  bool queueFull;         // the receiver's own queue held kMaxWaitingMessages
  std::size_t heldBytes;  // else: what the Held share held, in bytes
  std::size_t bytes;      // and what the new message would add
  bool shareCountFull;    // true when the count, not the bytes, was at its bound
};

[[gnu::cold, gnu::noinline]] void TellGivenWay(std::size_t count, const std::string& first, CScript* receiver,
                                               GameObject* target, const std::string& name, const GiveWayReason& why)
{
  if (!ScriptMessageBudget::CountGivenWay(count))
    return;
  const ScriptMessageBudget::Bounds& bound = ScriptMessageBudget::BoundsOf(MessageShare::Held);
  const std::string reason =
      why.queueFull        ? std::to_string(kMaxWaitingMessages) + " messages were already waiting for it"
      : why.shareCountFull ? std::to_string(bound.messages) + " messages were already waiting for " + kNotUpdated
                           : "the messages waiting for " + std::string(kNotUpdated) + " held " +
                                 std::to_string(why.heldBytes) + " bytes, and its " + std::to_string(why.bytes) +
                                 " would have taken them past " + std::to_string(bound.bytes);
  const std::uint64_t total = ScriptMessageBudget::GivenWay();
  Log(3, "Message " + name + " to " + target->GetName() + " (" + ScriptNames(receiver) + "): " + reason + ", so the " +
             std::to_string(count) + (count == 1 ? " oldest message" : " oldest messages") +
             " waiting there gave way to it, the first of them " + first + "; " + std::to_string(total) +
             " given way so far, the next line at " + std::to_string(total * 10));
}

// A post that passes a bound. A message to a queue that is Delivered is
// refused, as the queue empties on its component's next update. One to a
// queue that is Held (an object kept in a pool, a level under the top one, or
// one of them brought back and not yet updated) is kept, and the oldest
// messages waiting in Held queues give way to it: in its own queue when that
// is full, in all of them when their share is. Only to a message that is
// queued: when even all that may give way would not make room for it, it is
// refused and nothing leaves. What the messages that gave way own is released
// after the new message is queued, as that may run script code that posts
// again.
[[gnu::cold, gnu::noinline]] void PostPastABound(ScriptMessageQueue& queue, CScript* receiver, GameObject* target,
                                                 const std::string& name, BroadcastArgPack* argument)
{
  const bool queueFull = queue.Size() >= kMaxWaitingMessages;
  const MessageShare share = ShareOf(*receiver, *target, queue);
  const ScriptMessageBudget::Bounds& bound = ScriptMessageBudget::BoundsOf(share);
  const std::size_t bytes =
      MessageBytes(name, argument, share == MessageShare::Held ? bound.bytes : ScriptMessageBudget::RoomInBytes(share));
  if (share == MessageShare::Delivered || bytes > bound.bytes)
  {
    if (queueFull)
      ReportFullQueue(receiver, target, name);
    else
      ReportFullShare(receiver, target, name, bytes, share);
    delete argument;
    return;
  }
  const GiveWayPlan plan = PlanGiveWay(queue, queueFull, bytes);
  if (!plan.fits)
  {
    // Only messages that may not give way hold the share: those of queues
    // being delivered, or behind the oldest of a queue that is charged to
    // the Delivered share. They leave it on their components' next updates.
    ReportFullShare(receiver, target, name, bytes, share);
    delete argument;
    return;
  }
  std::vector<ScriptFuncCallDataPack> taken;
  taken.reserve(plan.from.size());
  for (ScriptMessageQueue* from : plan.from)
    taken.push_back(from->TakeOldest());
  queue.Push({receiver, {name, argument}, ScriptMessageBudget::Take(share, bytes)});
  receiver->mQueueHeld = true;
  if (!taken.empty())
  {
    const GiveWayReason why{!plan.shareFull, plan.heldBytes, bytes, plan.shareCountFull};
    TellGivenWay(taken.size(), taken.front().functionName, receiver, target, name, why);
  }
  for (ScriptFuncCallDataPack& pack : taken)
    ReleaseMessage(pack);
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
  if (queue.Size() < kMaxWaitingMessages) [[likely]]
  {
    const MessageShare share = ShareOf(*found, *target, queue);
    const std::size_t bytes = MessageBytes(functionName, argument, ScriptMessageBudget::RoomInBytes(share));
    const ScriptMessageBudget::Ticket ticket = ScriptMessageBudget::Take(share, bytes);
    if (ticket != 0) [[likely]]
    {
      queue.Push({found, {functionName, argument}, ticket});
      found->mQueueHeld = share == MessageShare::Held;
      return;
    }
  }
  PostPastABound(queue, found, target, functionName, argument);
}

void TellMessagesGivenWay()
{
  const std::uint64_t untold = ScriptMessageBudget::GivenWayNotTold();
  if (untold == 0)
    return;
  ScriptMessageBudget::NoteGivenWayTold();
  Log(3, std::to_string(ScriptMessageBudget::GivenWay()) + " waiting messages gave way to newer ones in all, " +
             std::to_string(untold) + " of them since the last line");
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
