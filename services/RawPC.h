#pragma once
// Keyboard and mouse-button source: refreshes the player's keyboard codes.
#include "services/RawInput.h"

class InputManager::RawPC : public InputManager::RawInput
{
public:
  using RawInput::RawInput;
  void Update() override;
};
