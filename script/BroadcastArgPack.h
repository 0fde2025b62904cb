#pragma once
// The one argument of a queued script call: a handle or a value, with the
// script type id it was sent as.

#include <angelscript.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/ScriptCallPlan.h"

namespace AngelScript
{
class CScriptAny;
}

struct BroadcastArgPack
{
  BroadcastArgPack() = default;
  // A handle the sender keeps alive (e.g. a particle of its emitter).
  static BroadcastArgPack* BorrowedHandle(void* object, int typeId);
  // A copy of what a script `any` holds (handle, object or number), taken and
  // later released through the script engine; null when it holds nothing.
  static BroadcastArgPack* FromAny(AngelScript::asIScriptEngine* engine, const AngelScript::CScriptAny* any);
  ~BroadcastArgPack();
  // The bytes the pack holds: itself, and the value it keeps alive with all
  // that value reaches (ScriptValueSize). Past `limit` (of the value) the
  // count stops above it.
  std::size_t HeldBytes(std::size_t limit) const;
  // What the pack passes, for the receiver's call plan.
  ScriptCallPlan::Passed Passed() const;
  BroadcastArgPack(const BroadcastArgPack&) = delete;
  BroadcastArgPack& operator=(const BroadcastArgPack&) = delete;

  // For a handle the object itself; for an object value the pack's own copy;
  // for a number the address of `number`.
  void* value = nullptr;
  bool isHandle = false;
  int typeId = 0;

  // A number as the script engine stored it (typeId says which primitive).
  std::uint64_t number = 0;
  // The number converted to the receiving parameter's type at delivery.
  std::uint64_t converted = 0;
  // Set when value holds a reference or copy this pack must give back.
  AngelScript::asIScriptEngine* owner = nullptr;
};

// Sets argument 0 of a call prepared on `context` from the pack as `plan`
// (made for the pack's Passed()) says: a number converted to the parameter's
// type, an object or handle by address or as a handle. The script engine's
// result (negative when the argument was refused).
int SetBroadcastArgument(AngelScript::asIScriptContext* context, const ScriptCallPlan& plan, BroadcastArgPack& pack,
                         ScriptCallPlan::Held& held);

// True for the script engine's primitive type ids (bool, integers, reals, enums).
bool IsPrimitiveTypeId(AngelScript::asIScriptEngine* engine, int typeId);
