/*
 * Frees an undelivered message's argument; nulling it means a repeated call deletes nothing.
 */
#include "script/ScriptFuncCallDataPack.h"

#include "script/BroadcastArgPack.h"

void ReleaseMessage(ScriptFuncCallDataPack& pack)
{
  delete pack.argument;
  pack.argument = nullptr;
}
