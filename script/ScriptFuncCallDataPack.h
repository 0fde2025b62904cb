#pragma once
// One queued call of a script method by name, with at most one argument.

#include <string>

struct BroadcastArgPack;

struct ScriptFuncCallDataPack
{
  std::string functionName;
  // Null for a call without argument. Owned by the message: the receiver
  // deletes it after delivery, a queue dropped undelivered deletes it too.
  BroadcastArgPack* argument = nullptr;
};

// Frees what an undelivered message owns.
void ReleaseMessage(ScriptFuncCallDataPack& pack);
