/*
 * Keeps the one picker start-up sets and forwards each pick to it.
 */
#include "render/ScenePicker.h"

namespace
{
ScenePicker gPicker = nullptr;
}

void SetScenePicker(ScenePicker picker) { gPicker = picker; }

GameObject* PickSceneObject(FXMVECTOR origin, FXMVECTOR direction)
{
  return gPicker ? gPicker(origin, direction) : nullptr;
}
