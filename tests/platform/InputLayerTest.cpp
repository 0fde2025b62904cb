/*
 * Checks the input layer that answers Windows key and pad calls. It covers the table from
 * virtual-key codes to SDL scancodes and mouse masks, GetAsyncKeyState fed either by injected keys
 * or by SDL events passed through the window layer's translation, and XInputGetState fed by
 * injected pads or by an SDL game controller. The injected tests act on the members of an
 * InjectedInput and read back through the Windows calls. The SDL tests bring up the subsystems
 * they use themselves.
 */
#include "TestInput.h"
#include "platform/input/KeyState.h"
#include "platform/win32/Win32.h"
#include "platform/xinput/XInput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace
{

using brivel::input::ScancodesOfVirtualKey;

// One expected mapping: a virtual key and the scancodes it should yield, in order. An empty list
// means nothing maps the key.
struct KeyRow
{
  int vk;
  std::vector<int> scancodes;
};

// Windows virtual-key codes as ConfigInput.ini stores them.
const KeyRow kKeyTable[] = {
    {'A', {SDL_SCANCODE_A}},
    {'M', {SDL_SCANCODE_M}},
    {'Z', {SDL_SCANCODE_Z}},
    {'0', {SDL_SCANCODE_0}},
    {'1', {SDL_SCANCODE_1}},
    {'9', {SDL_SCANCODE_9}},
    {0x70, {SDL_SCANCODE_F1}},
    {0x7B, {SDL_SCANCODE_F12}},
    {0x7C, {SDL_SCANCODE_F13}},
    {0x87, {SDL_SCANCODE_F24}},
    {0x25, {SDL_SCANCODE_LEFT}},
    {0x26, {SDL_SCANCODE_UP}},
    {0x27, {SDL_SCANCODE_RIGHT}},
    {0x28, {SDL_SCANCODE_DOWN}},
    {0x10, {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}},
    {0x11, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL}},
    {0x12, {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}},
    {0xA0, {SDL_SCANCODE_LSHIFT}},
    {0xA3, {SDL_SCANCODE_RCTRL}},
    {0xA5, {SDL_SCANCODE_RALT}},
    {0x20, {SDL_SCANCODE_SPACE}},
    {0x0D, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
    {0x1B, {SDL_SCANCODE_ESCAPE}},
    {0x09, {SDL_SCANCODE_TAB}},
    {0x08, {SDL_SCANCODE_BACKSPACE}},
    {0x2D, {SDL_SCANCODE_INSERT}},
    {0x2E, {SDL_SCANCODE_DELETE}},
    {0x24, {SDL_SCANCODE_HOME}},
    {0x23, {SDL_SCANCODE_END}},
    {0x21, {SDL_SCANCODE_PAGEUP}},
    {0x22, {SDL_SCANCODE_PAGEDOWN}},
    {0x60, {SDL_SCANCODE_KP_0}},
    {0x61, {SDL_SCANCODE_KP_1}},
    {0x69, {SDL_SCANCODE_KP_9}},
    {0x6A, {SDL_SCANCODE_KP_MULTIPLY}},
    {0x6B, {SDL_SCANCODE_KP_PLUS}},
    {0x6D, {SDL_SCANCODE_KP_MINUS}},
    {0x6E, {SDL_SCANCODE_KP_PERIOD}},
    {0x6F, {SDL_SCANCODE_KP_DIVIDE}},
    {0x90, {SDL_SCANCODE_NUMLOCKCLEAR}},
    {0xBA, {SDL_SCANCODE_SEMICOLON}},
    {0xC0, {SDL_SCANCODE_GRAVE}},
    // Not keys: mouse buttons and codes nothing maps.
    {0x00, {}},
    {0x01, {}},
    {0x02, {}},
    {0x04, {}},
    {0x07, {}},
    {0xFF, {}},
    {-3, {}},
};

// The count must match exactly before any code is compared. The buffer holds two, the most any row
// expects (the generic shift, ctrl, alt and return rows).
TEST(KeyTable, VirtualKeysToScancodes)
{
  for (const KeyRow& row : kKeyTable)
  {
    // The -1 fill makes a slot the call left unwritten show up as a mismatch.
    int codes[2] = {-1, -1};
    int count = ScancodesOfVirtualKey(row.vk, codes);
    // ASSERT stops the test on a wrong count, so the loop below never indexes row.scancodes past
    // its size.
    ASSERT_EQ(count, static_cast<int>(row.scancodes.size())) << "vk " << row.vk;
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(codes[i], row.scancodes[i]) << "vk " << row.vk;
  }
}

// Only 1, 2 and 4 yield a button mask here; 3 and a letter yield 0.
TEST(KeyTable, MouseButtons)
{
  EXPECT_EQ(brivel::input::MouseMaskOfVirtualKey(1), SDL_BUTTON_LMASK);
  EXPECT_EQ(brivel::input::MouseMaskOfVirtualKey(2), SDL_BUTTON_RMASK);
  EXPECT_EQ(brivel::input::MouseMaskOfVirtualKey(4), SDL_BUTTON_MMASK);
  EXPECT_EQ(brivel::input::MouseMaskOfVirtualKey(3), 0u);
  EXPECT_EQ(brivel::input::MouseMaskOfVirtualKey('A'), 0u);
}

TEST(KeyTable, InjectedKeysAnswerWithTheHighBit)
{
  InjectedInput injected;
  brivel::input::InjectedKeys& keys = injected.keys;
  keys.Press('Q');
  // Only the high bit is masked because the first read after a press also carries the low press
  // bit. That bit is used up here, which is why the read after release is exactly 0.
  EXPECT_EQ(GetAsyncKeyState('Q') & 0x8000, 0x8000);
  EXPECT_EQ(GetAsyncKeyState('W'), 0);
  keys.Release('Q');
  EXPECT_EQ(GetAsyncKeyState('Q'), 0);
}

// The low bit tells a press since the previous call for that key, once.
TEST(KeyTable, PressSinceTheLastCallIsToldOnce)
{
  InjectedInput injected;
  brivel::input::InjectedKeys& keys = injected.keys;
  // The cast to uint16 lets a set high bit compare as 0x8000 instead of as a negative short.
  const auto state = [](int vk) { return static_cast<std::uint16_t>(GetAsyncKeyState(vk)); };
  keys.Tap('Q');
  EXPECT_EQ(state('Q'), 0x0001) << "down and up before the call";
  EXPECT_EQ(state('Q'), 0x0000) << "told once";
  // Held down: the first read tells the press (0x8001), the next only the held state (0x8000).
  keys.Press('Q');
  EXPECT_EQ(state('Q'), 0x8001);
  EXPECT_EQ(state('Q'), 0x8000);
  keys.Release('Q');
  keys.Tap('Q');
  keys.Tap('Q');
  EXPECT_EQ(state('Q'), 0x0001) << "two taps between calls are one press told";
  EXPECT_EQ(state('W'), 0x0000);
}

// SDL key and button events reaching the window layer's pump count as presses
// for every virtual key that stands for them, each key told once.
TEST(KeyTable, SdlEventsCountPressesPerVirtualKey)
{
  // Stops the test if SDL video cannot be brought up, since the events below go through the window
  // layer.
  ASSERT_TRUE(win32::EnsureVideo());
  brivel::input::SetKeyBackend(nullptr);
  // Reading every code once uses up press bits left by earlier tests, as each is told only once.
  for (int vk = 0; vk < 256; ++vk)
    GetAsyncKeyState(vk);  // forget earlier presses
  const auto pressBit = [](int vk) { return GetAsyncKeyState(vk) & 0x0001; };
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = SDL_SCANCODE_LCTRL;
  // Left ctrl down should count for both generic ctrl 0x11 and left ctrl 0xA2, but not right ctrl
  // 0xA3.
  win32::TranslateSDLEvent(&event);
  event.key.keysym.scancode = SDL_SCANCODE_SPACE;
  event.key.repeat = 1;  // a held key's repeat is no new press
  win32::TranslateSDLEvent(&event);
  event = SDL_Event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_RIGHT;
  // The right button press counts for virtual key 2 only, not for 1.
  win32::TranslateSDLEvent(&event);
  // Order matters: 0x11 and 0x02 are read twice, and the second read is 0 because the first used
  // up the bit.
  const struct
  {
    int vk;
    int bit;
  } cases[] = {{0x11, 1}, {0xA2, 1}, {0xA3, 0}, {0x20, 0}, {0x02, 1}, {0x01, 0}, {0x11, 0}, {0x02, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(pressBit(c.vk), c.bit) << "vk " << c.vk;
  EXPECT_EQ(GetAsyncKeyState(0x11) & 0x8000, 0) << "the key state itself is SDL's, which saw no real key";
  // Drops the messages these events queued so they cannot reach later tests.
  win32::ClearMessageQueue();
}

// FlipAxis turns SDL's down-positive Y into up-positive. -32768 clamps to 32767, because 32768
// does not fit. TriggerOf scales 0..32767 to 0..255, and negatives give 0.
TEST(PadLayer, AxesFlipToUpAndTriggersScale)
{
  using brivel::xinput::FlipAxis;
  using brivel::xinput::TriggerOf;
  EXPECT_EQ(FlipAxis(-32768), 32767);  // SDL's full up
  // 32767 flips to -32767, not -32768.
  EXPECT_EQ(FlipAxis(32767), -32767);
  EXPECT_EQ(FlipAxis(0), 0);
  EXPECT_EQ(FlipAxis(-100), 100);
  EXPECT_EQ(TriggerOf(0), 0);
  EXPECT_EQ(TriggerOf(32767), 255);
  EXPECT_EQ(TriggerOf(-5), 0);
}

TEST(PadLayer, InjectedPadsByUserIndex)
{
  InjectedInput injected;
  brivel::xinput::InjectedPads& pads = injected.pads;
  XINPUT_STATE state;
  EXPECT_EQ(XInputGetState(0, &state), XINPUT_ERROR_DEVICE_NOT_CONNECTED);
  // Index 8, the last of the nine user indices the layer accepts.
  pads.Connect(8);
  pads.SetButtons(8, XINPUT_GAMEPAD_B);
  ASSERT_EQ(XInputGetState(8, &state), XINPUT_ERROR_SUCCESS);
  EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_B);
  // Kept to show that a stick change alone moves the packet number.
  std::uint32_t packet = state.dwPacketNumber;
  pads.SetSticks(8, 1, 2, 3, 4);
  ASSERT_EQ(XInputGetState(8, &state), XINPUT_ERROR_SUCCESS);
  EXPECT_NE(state.dwPacketNumber, packet);
  EXPECT_EQ(XInputGetState(9, &state), XINPUT_ERROR_DEVICE_NOT_CONNECTED) << "nine user indices";
  EXPECT_EQ(XInputGetState(0, nullptr), XINPUT_ERROR_DEVICE_NOT_CONNECTED);
}

// The SDL path, with a virtual game controller plugged in and out.
TEST(PadLayer, SdlControllerPluggedInReadAndPulledOut)
{
  // The SDL error is printed if the controller subsystem fails to start.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  XINPUT_STATE state;
  std::uint32_t index = 0;  // the first free user index (a real pad may hold one)
  // Skips indices already answering, so the virtual pad is expected at the first free one. The
  // ASSERT requires one to be left.
  while (index < XINPUT_MAX_USERS && XInputGetState(index, &state) == XINPUT_ERROR_SUCCESS)
    ++index;
  ASSERT_LT(index, XINPUT_MAX_USERS);

  // The helper returns an SDL device index, negative on failure.
  const int device = AttachVirtualPad("Brivel test pad");
  ASSERT_GE(device, 0) << SDL_GetError();
  ASSERT_EQ(XInputGetState(index, &state), XINPUT_ERROR_SUCCESS);
  EXPECT_EQ(state.Gamepad.wButtons, 0);
  const std::uint32_t packet = state.dwPacketNumber;

  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 12000);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL: pushed up
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, 20000);  // SDL: pulled down
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  // Pumps the virtual inputs into the controller state before it is read.
  SDL_GameControllerUpdate();
  ASSERT_EQ(XInputGetState(index, &state), XINPUT_ERROR_SUCCESS);
  EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_RIGHT_SHOULDER);
  EXPECT_EQ(state.Gamepad.sThumbLX, 12000);
  // -32768 (pushed up) flips to 32767. Likewise 20000 on the right Y becomes -20000, and the full
  // trigger 32767 becomes 255.
  EXPECT_EQ(state.Gamepad.sThumbLY, 32767);
  EXPECT_EQ(state.Gamepad.sThumbRY, -20000);
  EXPECT_EQ(state.Gamepad.bRightTrigger, 255);
  EXPECT_NE(state.dwPacketNumber, packet);

  // After detaching and pumping, the same index reports not connected.
  SDL_JoystickDetachVirtual(device);
  SDL_GameControllerUpdate();
  EXPECT_EQ(XInputGetState(index, &state), XINPUT_ERROR_DEVICE_NOT_CONNECTED);
}

}  // namespace
