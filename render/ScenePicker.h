#pragma once
// How a camera finds the object under the mouse. The physics engine, which
// stands above the renderer, answers: start-up sets its pick as the picker.

#include "platform/dxmath/DirectXMath.h"

class GameObject;

// The nearest object hit by the ray from origin along direction, or null.
using ScenePicker = GameObject* (*)(FXMVECTOR origin, FXMVECTOR direction);
void SetScenePicker(ScenePicker picker);
// Asks the picker; null while none is set.
GameObject* PickSceneObject(FXMVECTOR origin, FXMVECTOR direction);
