/*
 * Polls one XInput user index each frame and writes the pad's state into its player's raw value
 * pairs. Sticks pass through a radial dead zone before their axes are stored, and every other pad
 * code is treated as a button mask. Connects and disconnects are logged only when the connection
 * state changes.
 */
#include "services/RawGamepad.h"

#include "core/Log.h"
#include "platform/xinput/XInput.h"
#include "services/Player.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr std::int32_t kLeftX = 0x8001;
constexpr std::int32_t kLeftY = 0x8002;
constexpr std::int32_t kRightX = 0x8003;
constexpr std::int32_t kRightY = 0x8004;

}  // namespace

void InputManager::RawGamepad::DeadZone(std::int16_t rawX, std::int16_t rawY, float& outX, float& outY)
{
  float x = rawX;
  float y = rawY;
  float sum = x * x + y * y;
  float m = static_cast<float>(std::sqrt(static_cast<double>(sum)));
  if (m <= kDeadZone)
  {
    outX = outY = 0.0f;
    return;
  }
  // For example, a raw reading of (16383, 0) gives m = 16383 and scale = 8383 / 24767 ≈ 0.338, so
  // outX ≈ 0.338 and outY = 0. A corner reading whose m is above 32767 clamps scale to 1.
  float scale = (std::min(m, kMaxMagnitude) - kDeadZone) / (kMaxMagnitude - kDeadZone);
  outX = x / m * scale;
  outY = y / m * scale;
}

void InputManager::RawGamepad::Update()
{
  XINPUT_STATE state;
  if (XInputGetState(static_cast<std::uint32_t>(mControllerIndex), &state) != XINPUT_ERROR_SUCCESS)
  {
    if (mConnected)
      Log(3, "Please (re)connect controller " + std::to_string(mControllerIndex) + "!");
    // While the pad cannot be read, its values are not refreshed and keep their last pair.
    mConnected = false;
    return;
  }
  if (!mConnected)
    Log(2, std::to_string(mControllerIndex) + " Controller Found!");
  myPlayer->AddInputSource(Player::kPadSource);
  mConnected = true;
  mPacketNumber = state.dwPacketNumber;

  const XINPUT_GAMEPAD& pad = state.Gamepad;
  float lx, ly, rx, ry;
  DeadZone(pad.sThumbLX, pad.sThumbLY, lx, ly);
  DeadZone(pad.sThumbRX, pad.sThumbRY, rx, ry);
  for (auto& [code, value] : myPlayer->rawFrameInputMap)
  {
    if (code.gb_code == 0)
      continue;  // keyboard codes belong to the keyboard source
    value.lastFrameValue = value.currentFrameValue;
    switch (code.gb_code)
    {
      case kLeftX:
        value.currentFrameValue = lx;
        break;
      case kLeftY:
        value.currentFrameValue = ly;
        break;
      case kRightX:
        value.currentFrameValue = rx;
        break;
      case kRightY:
        value.currentFrameValue = ry;
        break;
      default:
        // A mask with several bits reads 1 when any one of those buttons is down.
        value.currentFrameValue = (code.gb_code & pad.wButtons) ? 1.0f : 0.0f;
        break;
    }
  }
}
