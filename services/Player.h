#pragma once
// One player's named inputs, the raw value pair of every code they use and
// the sources (keyboard, pad) that refresh those values each frame.
#include "services/InputManager.h"

#include <bitset>
#include <cstddef>
#include <list>
#include <map>
#include <set>
#include <string>

class InputManager::Player
{
public:
  Player() = default;
  // Keyboard source always; a pad on user index number - 1 when usePad.
  Player(std::uint8_t number, bool usePad);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Bit 0 keyboard, bit 1 pad; a bit already set adds nothing. Throws
  // std::out_of_range for n >= 4.
  void AddInputSource(std::size_t n);
  void AddInputName(const std::string& name, const InputNameMap_value& value);
  // The pair a name reads: the keyboard's, unless it is idle and a pad exists.
  // A name the player lacks answers {0, 0}, told once per name: scripts ask
  // every frame.
  Input_value GetInputValue(const std::string& name);
  // Logs that the player lacks `name`, once per name, for the first
  // kMaxToldMissing names; one line then says further names go untold.
  void TellMissing(const std::string& name);

  static constexpr std::size_t kKeyboardSource = 0;
  static constexpr std::size_t kPadSource = 1;

  std::map<std::string, InputNameMap_value> nameMap;
  std::map<INPUT_CODE, Input_value> rawFrameInputMap;
  std::list<RawInput*> input;  // owned, polled in order
  std::bitset<4> currentInputSourceNum;
  std::uint8_t mIndex = 0;
  // Names asked for that the player lacks are remembered up to this many,
  // each told once; a script may make names up every frame, so the first
  // name past it is told that further names go untold, and none is
  // remembered past it.
  static constexpr std::size_t kMaxToldMissing = 256;
  // Names asked for that the player lacks, already told (not saved).
  std::set<std::string> mToldMissing;
  // Set once the names past kMaxToldMissing have been said to go untold.
  bool mToldMissingFull = false;
};
