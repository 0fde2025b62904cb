#pragma once
// What "INTERNAL Add Scripts" attaches: allocated with new by the poster,
// deleted by the handler.

#include <string>

class CScript;

struct AddScriptRequest
{
  std::string mScriptName;
  CScript* mComponent = nullptr;  // checked to be on a live object before use
};
