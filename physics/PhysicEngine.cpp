#include "physics/PhysicEngine.h"

PhysicEngine* PhysicEngine::GetInstance()
{
  static PhysicEngine* instance = new PhysicEngine;
  return instance;
}

bool PhysicEngine::Update() { return false; }

GameObject* PhysicEngine::PickObject(FXMVECTOR, FXMVECTOR) { return nullptr; }
