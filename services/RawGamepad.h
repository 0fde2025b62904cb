#pragma once
// Pad source: refreshes the player's pad codes from one XInput user index.
#include "services/RawInput.h"

#include <cstdint>

class InputManager::RawGamepad : public InputManager::RawInput
{
public:
  RawGamepad(Player* player, std::int32_t controllerIndex) : RawInput(player), mControllerIndex(controllerIndex) {}
  void Update() override;

  // Stick dead zone: radial, 8000 of 32767.
  static constexpr float kDeadZone = 8000.0f;
  static constexpr float kMaxMagnitude = 32767.0f;
  // Outputs of one stick after the dead zone, each -1..1.
  static void DeadZone(std::int16_t rawX, std::int16_t rawY, float& outX, float& outY);

  std::uint32_t mPacketNumber = 0;
  std::int32_t mControllerIndex;
  bool mConnected = false;
};
