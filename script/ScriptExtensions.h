#pragma once
// Script messages sent by engine code. This build has no script components,
// so a broadcast reaches nobody.

#include <string>

class ScriptExtensions
{
public:
  // Posts a call of the named function to every scripted object of the top state.
  static void BroadcastMessageToAll(std::string functionName);
};
