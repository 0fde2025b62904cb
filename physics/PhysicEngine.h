#pragma once
// The physics engine's getter and per-frame step. This build has no physics
// yet: the step does nothing and no object is ever picked.

#include "objects/ISingleton.h"
#include "platform/dxmath/DirectXMath.h"

class GameObject;

class PhysicEngine : public ISingleton
{
public:
  static PhysicEngine* GetInstance();

  // Called once per frame by the main loop; false when no step was made.
  bool Update();
  // The object under origin + offset (x and y), or null.
  GameObject* PickObject(FXMVECTOR origin, FXMVECTOR offset);

  // Test seam while the physics is a stand-in: the object every pick answers
  // (null: nothing is picked), and what the last pick was asked.
  GameObject* mPickAnswerForTests = nullptr;
  XMFLOAT4 mLastPickOrigin{0.0f, 0.0f, 0.0f, 0.0f};
  XMFLOAT4 mLastPickOffset{0.0f, 0.0f, 0.0f, 0.0f};
  int mPickCount = 0;
};
