#include "script/ScriptManager.h"

ScriptManager* ScriptManager::GetInstance()
{
  static ScriptManager* instance = [] {
    auto* manager = new ScriptManager;
    manager->Init();
    return manager;
  }();
  return instance;
}

void ScriptManager::Init() {}
