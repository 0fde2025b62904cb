#pragma once
// The optional argument of a queued script call.

#include "script/AngelScriptFwd.h"

struct BroadcastArgPack
{
  // For a handle, the object itself (not owned); for a value, a copy owned
  // by the pack: an object type's copy made by the script engine
  // (CreateScriptObjectCopy), a primitive's in a new unsigned char[].
  void* value = nullptr;
  bool isHandle = false;
  int typeId = 0;  // the script type id of the argument
};

// Frees the pack and the value copy it owns.
void FreeBroadcastArgPack(BroadcastArgPack* pack);
