#pragma once
// Components added to a test-owned object (one on the stack or without a
// state) belong to the test: nothing else deletes them.
#include "objects/Component.h"
#include "objects/GameObject.h"

inline void DeleteComponents(GameObject& object)
{
  // A script's OnEnd, run as its component goes, must not reach a deleted
  // transform.
  object.transform = nullptr;
  for (Component* c : object.mComponents)
    delete c;
  object.mComponents.clear();
  object.mComponentLookupTable.clear();
}
