#pragma once
// What "INTERNAL Add Scripts" attaches. Posted with EditorCommandQueue, whose
// waiting record owns it; the handler deletes it when the record runs, and a
// record discarded unrun deletes it with the record's call.

#include <string>

class CScript;

struct AddScriptRequest
{
  std::string mScriptName;
  CScript* mComponent = nullptr;  // checked to be on a live object before use
};
