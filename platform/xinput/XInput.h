#pragma once
// XInput-shaped pad queries over SDL's game controller API.
#include <cstdint>

constexpr std::uint16_t XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr std::uint16_t XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr std::uint16_t XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr std::uint16_t XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr std::uint16_t XINPUT_GAMEPAD_START = 0x0010;
constexpr std::uint16_t XINPUT_GAMEPAD_BACK = 0x0020;
constexpr std::uint16_t XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr std::uint16_t XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr std::uint16_t XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr std::uint16_t XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr std::uint16_t XINPUT_GAMEPAD_A = 0x1000;
constexpr std::uint16_t XINPUT_GAMEPAD_B = 0x2000;
constexpr std::uint16_t XINPUT_GAMEPAD_X = 0x4000;
constexpr std::uint16_t XINPUT_GAMEPAD_Y = 0x8000;

constexpr std::uint32_t XINPUT_ERROR_SUCCESS = 0;
constexpr std::uint32_t XINPUT_ERROR_DEVICE_NOT_CONNECTED = 1167;
// User indices 0..8: one pad for each of players 1 to 9.
constexpr std::uint32_t XINPUT_MAX_USERS = 9;

struct XINPUT_GAMEPAD
{
  std::uint16_t wButtons = 0;
  std::uint8_t bLeftTrigger = 0;
  std::uint8_t bRightTrigger = 0;
  std::int16_t sThumbLX = 0;  // sticks: +Y is up
  std::int16_t sThumbLY = 0;
  std::int16_t sThumbRX = 0;
  std::int16_t sThumbRY = 0;
};

struct XINPUT_STATE
{
  std::uint32_t dwPacketNumber = 0;  // changes whenever the pad's state changes
  XINPUT_GAMEPAD Gamepad;
};

// XINPUT_ERROR_SUCCESS and the state, or XINPUT_ERROR_DEVICE_NOT_CONNECTED.
std::uint32_t XInputGetState(std::uint32_t dwUserIndex, XINPUT_STATE* pState);

namespace brivel::xinput
{

// Where pad states come from; the default reads SDL game controllers.
class PadBackend
{
public:
  virtual ~PadBackend() = default;
  virtual bool GetState(std::uint32_t userIndex, XINPUT_STATE& state) = 0;
};

// Null restores the SDL backend. The caller keeps ownership.
void SetPadBackend(PadBackend* backend);

// Test pads: connect, disconnect and set states by user index. The packet
// number moves on every change, as a real pad's does.
class InjectedPads : public PadBackend
{
public:
  void Connect(std::uint32_t userIndex, bool connected = true);
  void SetButtons(std::uint32_t userIndex, std::uint16_t buttons);
  void SetSticks(std::uint32_t userIndex, std::int16_t lx, std::int16_t ly, std::int16_t rx, std::int16_t ry);
  bool GetState(std::uint32_t userIndex, XINPUT_STATE& state) override;

private:
  struct Pad
  {
    bool connected = false;
    XINPUT_STATE state;
  };
  Pad* Find(std::uint32_t userIndex);
  Pad mPads[XINPUT_MAX_USERS];
};

// SDL axis (-32768..32767, +Y down) to an XInput stick value (+Y up).
std::int16_t FlipAxis(std::int16_t sdlAxis);
// SDL trigger axis (0..32767) to 0..255.
std::uint8_t TriggerOf(std::int16_t sdlAxis);

}  // namespace brivel::xinput
