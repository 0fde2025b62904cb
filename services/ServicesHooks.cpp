/*
 * Copies the engine's current window hooks, replaces five of them with calls into the audio and
 * input singletons, and writes the set back. Hooks that are not set here keep their values.
 */
#include "services/ServicesHooks.h"

#include "core/Engine.h"
#include "services/AudioManager.h"
#include "services/InputManager.h"

void InstallServicesHooks()
{
  Engine::WindowHooks window = Engine::GetWindowHooks();
  window.pauseSounds = [] { AudioManager::GetInstance()->PauseAll(); };
  window.resumeSounds = [] { AudioManager::GetInstance()->ResumeAll(); };
  window.inputActive = [](bool active) { InputManager::GetInstance()->mIsActive = active; };
  window.mouseMessage = [](UINT message, WPARAM wParam, LPARAM lParam) {
    InputManager::GetInstance()->mMouse.HandleMessage(message, wParam, lParam);
  };
  window.ctrlAltDelHeld = [] {
    InputManager* input = InputManager::GetInstance();
    // Because of short-circuit evaluation, Alt and Del are asked only while Ctrl is held.
    return input->GetHeld(0, "Ctrl") != 0 && input->GetHeld(0, "Alt") != 0 && input->GetHeld(0, "Del") != 0;
  };
  Engine::SetWindowHooks(window);
}
