/*
 * Builds a player's input sources and name bindings, and answers a named input from the raw value
 * pairs those sources refresh. AddInputName registers every bound code in rawFrameInputMap. The
 * keyboard and pad sources walk only that map, so a code that is never registered is never
 * updated. GetInputValue looks the name up and chooses between the keyboard pair and the pad pair.
 * Names the player lacks are reported through TellMissing, which remembers only a bounded number
 * of them.
 */
#include "services/Player.h"

#include "core/Log.h"
#include "services/RawGamepad.h"
#include "services/RawPC.h"

#include <stdexcept>

InputManager::Player::Player(std::uint8_t number, bool usePad) : mIndex(number)
{
  AddInputSource(kKeyboardSource);
  if (usePad)
    AddInputSource(kPadSource);
}

InputManager::Player::~Player()
{
  for (RawInput* source : input)
    delete source;
}

void InputManager::Player::AddInputSource(std::size_t n)
{
  if (n >= currentInputSourceNum.size())
    throw std::out_of_range("invalid bitset<N> position");
  // RawGamepad::Update calls this on every frame that it reads the pad, and this check makes those
  // calls add no second source.
  if (currentInputSourceNum.test(n))
    return;
  currentInputSourceNum.set(n);
  if (n == kKeyboardSource)
  {
    input.push_back(new RawPC(this));
  }
  else if (n == kPadSource)
  {
    input.push_back(new RawGamepad(this, static_cast<std::int32_t>(mIndex) - 1));
  }
}

void InputManager::Player::AddInputName(const std::string& name, const InputNameMap_value& value)
{
  if (nameMap.count(name))
  {
    Log(3, "Input name exists - did not add");
    return;
  }
  // Both codes get a zeroed pair so that the sources start refreshing them. A code that another
  // name already binds is reset to zero as well.
  nameMap[name] = value;
  rawFrameInputMap[value.kb_key] = Input_value();
  rawFrameInputMap[value.gp_button] = Input_value();
}

void InputManager::Player::TellMissing(const std::string& name)
{
  if (mToldMissing.count(name) || mToldMissingFull)
    return;
  const std::string player = " for player " + std::to_string(mIndex) + " (" + InputManager::kSettingsFile;
  if (mToldMissing.size() < kMaxToldMissing)
  {
    mToldMissing.insert(name);
    Log(3, "Could not find input name: " + name + player + " does not bind it; told once)");
    return;
  }
  mToldMissingFull = true;
  Log(3, "Could not find input name: " + name + player + " does not bind it; " + std::to_string(kMaxToldMissing) +
             " unbound names were told already, further ones are not told)");
}

InputManager::Input_value InputManager::Player::GetInputValue(const std::string& name)
{
  auto named = nameMap.find(name);
  if (named == nameMap.end())
  {
    TellMissing(name);
    return {};
  }
  // Built only when needed: scripts ask every frame.
  auto unmapped = [&name] {
    Log(3, "ERROR: Could not map [" + name + "]->[input_code]->[value]");
    return Input_value();
  };
  Input_value keyboard;
  if (currentInputSourceNum.test(kKeyboardSource))
  {
    auto raw = rawFrameInputMap.find(named->second.kb_key);
    if (raw == rawFrameInputMap.end())
      return unmapped();
    keyboard = raw->second;
  }
  if (!currentInputSourceNum.test(kPadSource))
    return keyboard;
  auto pad = rawFrameInputMap.find(named->second.gp_button);
  if (pad == rawFrameInputMap.end())
    return unmapped();
  // A key that is down, or was down last frame, hides the pad.
  if (keyboard.currentFrameValue != 0.0f || keyboard.lastFrameValue != 0.0f)
    return keyboard;
  return pad->second;
}
