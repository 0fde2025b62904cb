#include "script/ScriptExtensions.h"

void ScriptExtensions::BroadcastMessageToAll(std::string) {}
