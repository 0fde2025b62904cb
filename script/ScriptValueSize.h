#pragma once
// The memory a script value holds, for bounding what may wait in message
// queues: the value itself and everything it keeps alive (the buffers of its
// strings and arrays, its members, what `any`, `ref` and handles refer to,
// a delegate's object), each object counted once. An estimate from above: an
// object that a handle reaches is counted although others may share it, and
// an array's or a string's whole capacity counts, not only what is in use.
// Nesting cannot hide memory from it: the walk follows every reference, keeps
// its own stack (a chain a million handles long does not overflow the
// machine's) and stops as soon as the count passes the caller's limit.

#include <cstddef>

#include "script/AngelScriptFwd.h"

class ScriptValueSize
{
public:
  // The bytes of the value at `address`, given as the script engine hands
  // values out: for a handle type the address of the handle, for an object
  // type the object, for a primitive the number. Once the count passes
  // `limit` the walk ends and a number above `limit` is returned.
  static std::size_t Of(asIScriptEngine* engine, const void* address, int typeId, std::size_t limit);
};
