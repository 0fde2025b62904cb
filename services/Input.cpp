#include "services/Input.h"

#include "services/InputManager.h"

float Input::GetTriggered(std::uint8_t playerIndex, std::string inputName)
{
  return InputManager::GetInstance()->GetTriggered(playerIndex, inputName);
}

float Input::GetHeld(std::uint8_t playerIndex, std::string inputName)
{
  return InputManager::GetInstance()->GetHeld(playerIndex, inputName);
}

float Input::GetValue(std::uint8_t playerIndex, std::string inputName)
{
  return InputManager::GetInstance()->GetValue(playerIndex, inputName);
}

int Input::GetMouseX() { return InputManager::GetInstance()->GetMouseX(); }
int Input::GetMouseY() { return InputManager::GetInstance()->GetMouseY(); }
int Input::GetMouseDeltaX() { return InputManager::GetInstance()->GetMouseDeltaX(); }
int Input::GetMouseDeltaY() { return InputManager::GetInstance()->GetMouseDeltaY(); }
int Input::GetMouseWheelDeltaY() { return InputManager::GetInstance()->GetMouseWheelDeltaY(); }

bool Input::IsPlayerUsingKeyboard(std::uint8_t playerIndex)
{
  return InputManager::GetInstance()->IsPlayerUsingKeyboard(playerIndex);
}
