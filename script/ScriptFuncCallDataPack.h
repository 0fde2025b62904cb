#pragma once
// One queued call of a script method by name.

#include <string>

struct ScriptFuncCallDataPack
{
  std::string functionName;
  void* argument = nullptr;  // null, or a BroadcastArgPack owned by the message
};
