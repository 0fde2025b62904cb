#pragma once
// Script calls by name between objects: a message names a script method and
// carries at most one argument; it waits in the target's script component
// queue and is delivered when that component next updates.

#include <cstddef>
#include <string>

#include "script/ScriptFuncCallDataPack.h"
#include "script/iMsgQueue.h"

namespace AngelScript
{
class CScriptAny;
}
class CScript;
class GameObject;
struct BroadcastArgPack;

using ScriptMessageQueue = pvx::iMsgQueue<ScriptFuncCallDataPack>;

// Messages that may wait in one script component's queue. Far above what a
// game sends (a full particle emitter posts 5000 a frame, and an object may
// carry a few), far below what messages that post messages reach when they
// multiply: a post past it is refused, what waits already is kept.
inline constexpr std::size_t kMaxWaitingMessages = 16384;
// Refused message names reported per component, each once; past this many
// the component's further refusals are not reported.
inline constexpr std::size_t kMaxReportedRefusals = 32;

// Queues one call for the target's script component on `queue` (callers pass
// that component's own queue). A null target is logged and nothing queued; a
// target without script component throws std::runtime_error; a full queue
// (kMaxWaitingMessages) refuses the post with one line per message name, and
// so does a post that would take the waiting messages of its queue's share
// (ScriptMessageBudget: queues delivered, or not) past that share's bounds,
// told at the share's 1st, 10th, 100th... refusal. What waits already is
// kept. The argument belongs to the message: a post that queues nothing frees
// it.
void PostScriptMessage(ScriptMessageQueue& queue, GameObject* target, const std::string& functionName,
                       BroadcastArgPack* argument);

// A message to one object: checked (alive, not being destroyed, scripted),
// then queued. Takes the argument; a refused message frees it.
void BroadcastToObject(GameObject* target, BroadcastArgPack* argument, const std::string& functionName);

// "void BroadcastMessage(GameObject @, string, any@)": the any's content is
// copied through the script engine and travels with the message.
void BroadcastMessageWithArg(GameObject* target, const std::string& functionName, AngelScript::CScriptAny* argument);

// Calls without argument to every scripted, live object of the top state.
void BroadcastToAll(const std::string& functionName);

// True for an object a message may still reach: not null, not marked for
// destruction, and for a managed object still in its slot.
bool IsLiveObject(const GameObject* object);

// The object's script component, added when missing; null without an object.
CScript* RequireScriptComponent(GameObject* object);
// Queues a call without argument on the component's own queue, its object as target.
void PostToScriptComponent(CScript* script, const std::string& functionName);
