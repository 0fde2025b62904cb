#pragma once
// Base of a player's input sources; each refreshes the raw values it owns.
#include "services/InputManager.h"

class InputManager::RawInput
{
public:
  explicit RawInput(Player* player) : myPlayer(player) {}
  virtual ~RawInput() = default;
  virtual void Update() {}

  Player* myPlayer;
};
