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
// target without script component throws std::runtime_error. A post past a
// bound (a full queue, kMaxWaitingMessages, or a share of ScriptMessageBudget
// at its bounds) to a component that is updated is refused, what waits
// already kept: one line per message name for a full queue, the share's 1st,
// 10th, 100th... refusal for a full share. To a component that is not
// updated (disabled, as in a pool, or in a level under the top one), or that
// is again but has not had its queue delivered since, it is queued, and the
// oldest messages waiting for such components give way to it: the queue's
// own oldest when the queue is full, the game's oldest when the share is;
// counted, and told on the 1st and then each time the count has grown
// tenfold. When all that may give way would not make room, it is refused as
// for a full share, and nothing gives way. The argument belongs to the
// message: a post that queues nothing frees it.
void PostScriptMessage(ScriptMessageQueue& queue, GameObject* target, const std::string& functionName,
                       BroadcastArgPack* argument);

// Tells how many waiting messages gave way to newer ones since the last line
// that told it (nothing when none did): called as the game closes, so every
// one is counted in a line.
void TellMessagesGivenWay();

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
