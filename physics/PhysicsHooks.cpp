/*
 * Gives the renderer a picker that sends each pick's origin and direction to the engine
 * singleton's PickObject.
 */
#include "physics/PhysicsHooks.h"

#include "physics/PhysicEngine.h"
#include "render/ScenePicker.h"

void InstallPhysicsHooks()
{
  SetScenePicker(
      [](FXMVECTOR origin, FXMVECTOR direction) { return PhysicEngine::GetInstance()->PickObject(origin, direction); });
}
