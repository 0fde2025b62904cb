#include "physics/PhysicEngine.h"

PhysicEngine* PhysicEngine::GetInstance()
{
  static PhysicEngine* instance = new PhysicEngine;
  return instance;
}

bool PhysicEngine::Update() { return false; }

GameObject* PhysicEngine::PickObject(FXMVECTOR origin, FXMVECTOR offset)
{
  XMStoreFloat4(&mLastPickOrigin, origin);
  XMStoreFloat4(&mLastPickOffset, offset);
  ++mPickCount;
  return mPickAnswerForTests;
}
