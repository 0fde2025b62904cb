#pragma once
// Input for tests without real devices: keys and pads injected through the
// platform layers, and SDL's virtual game controllers for the SDL pad path.
#include "platform/input/KeyState.h"
#include "platform/xinput/XInput.h"

#include <SDL.h>

// Injected keys and pads answer for as long as this lives, so a test that
// stops at a failed assertion leaves no dangling backend behind.
struct InjectedInput
{
  InjectedInput()
  {
    brivel::input::SetKeyBackend(&keys);
    brivel::xinput::SetPadBackend(&pads);
  }
  ~InjectedInput()
  {
    brivel::input::SetKeyBackend(nullptr);
    brivel::xinput::SetPadBackend(nullptr);
  }
  InjectedInput(const InjectedInput&) = delete;
  InjectedInput& operator=(const InjectedInput&) = delete;

  brivel::input::InjectedKeys keys;
  brivel::xinput::InjectedPads pads;
};

// Plugs in a virtual controller with every standard axis and button; its
// device index, or a negative number with the reason in SDL_GetError().
inline int AttachVirtualPad(const char* name)
{
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = name;
  return SDL_JoystickAttachVirtualEx(&desc);
}
