#pragma once
// Script-facing input functions (bound as globals by the script manager);
// each asks the InputManager singleton.
#include <cstdint>
#include <string>

class Input
{
public:
  static float GetTriggered(std::uint8_t playerIndex, std::string inputName);
  static float GetHeld(std::uint8_t playerIndex, std::string inputName);
  static float GetValue(std::uint8_t playerIndex, std::string inputName);
  static int GetMouseX();
  static int GetMouseY();
  static int GetMouseDeltaX();
  static int GetMouseDeltaY();
  static int GetMouseWheelDeltaY();
  static bool IsPlayerUsingKeyboard(std::uint8_t playerIndex);
};
