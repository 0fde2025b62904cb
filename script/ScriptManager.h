#pragma once
// The script manager's getter and start-up. This build runs no scripts yet:
// Init registers nothing.

#include "objects/ISingleton.h"

class ScriptManager : public ISingleton
{
public:
  // Creates the manager and runs Init on the first call.
  static ScriptManager* GetInstance();
  void Init();
};
