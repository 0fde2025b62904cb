#pragma once
// Named inputs per player (0..9) answered from the keyboard, the mouse buttons
// and pads, read from ConfigInput.ini; the mouse position and wheel come from
// window messages.
#include "core/ISingleton.h"
#include "core/ISerializeable.h"

#include <bitset>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Registered as the settings object "InputManager" (its players are saved when
// the window closes; they are never read back).
class InputManager : public ISingleton, public ISerializeable
{
public:
  struct INPUT_CODE
  {
    std::int32_t kb_code = 0;  // Windows virtual-key code, 0 = none
    std::int32_t gb_code = 0;  // pad button mask or 0x8001..0x8004 stick axis, 0 = none
    bool IsPad() const { return gb_code != 0; }
    bool operator<(const INPUT_CODE& other) const;
  };
  struct Input_value
  {
    float currentFrameValue = 0.0f;
    float lastFrameValue = 0.0f;
  };
  struct InputNameMap_value
  {
    INPUT_CODE kb_key;
    INPUT_CODE gp_button;
  };

  class Player;      // services/Player.h
  class RawInput;    // services/RawInput.h
  class RawPC;       // services/RawPC.h
  class RawGamepad;  // services/RawGamepad.h

  struct MouseState
  {
    std::int32_t prevX = 0, prevY = 0, x = 0, y = 0;
    std::int32_t wheelPosY = 0, prevWheelPosY = 0, wheelDelta = 0;
    std::uint8_t buttons = 0, prevButtons = 0, cursorInside = 0;
    // Mouse window messages (move, buttons, wheel, leave). Buttons: bit 1
    // left, bit 4 right, bit 2 middle.
    void HandleMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    InputManager* owner = nullptr;  // whose mIsActive gates the messages
  };

  static constexpr int kMaxPlayers = 10;
  static constexpr const char* kSettingsFile = "ConfigInput.ini";

  static InputManager* GetInstance();

  // Test-owned managers are fine; the engine uses GetInstance.
  InputManager();
  ~InputManager();
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  // Reads ConfigInput.ini from the working directory. Throws QuarnException
  // for a name line before any player and for a duplicate player.
  void Load();
  // The parser behind Load, on any stream (tests feed strings).
  void LoadFrom(std::istream& in);
  // One notice line per declared player.
  void LogPlayers() const;
  // The names the engine itself asks player 0 for (Ctrl+Alt+Del, the mouse
  // click to objects): what the settings lack is told here, once, and the
  // engine's per-frame look-ups of it then stay quiet.
  void CheckEngineNames();
  // One notice line telling which players' pads are connected now (none when
  // no player has a pad); the pads' later connects and disconnects are told
  // by their own updates.
  void LogPads();
  void AddPlayer(int index, bool usePad);
  void Update();

  // The queries behind the script functions of Input. They answer 0 while
  // input is inactive and for a player that does not exist.
  float GetTriggered(std::uint8_t playerIndex, const std::string& inputName);
  float GetHeld(std::uint8_t playerIndex, const std::string& inputName);
  float GetValue(std::uint8_t playerIndex, const std::string& inputName);
  int GetMouseX() const;
  int GetMouseY() const;
  int GetMouseDeltaX() const;
  int GetMouseDeltaY() const;
  int GetMouseWheelDeltaY() const;
  bool IsPlayerUsingKeyboard(std::uint8_t playerIndex);

  // Null when the index is out of range or the slot empty, told once per
  // index: scripts ask every frame.
  Player* FindPlayer(std::uint8_t playerIndex);
  static bool HasConnectedPad(const Player& player);

  MouseState mMouse;
  std::vector<Player*> players;  // exactly kMaxPlayers slots
  bool mIsActive = false;
  // Player numbers whose absence was told already.
  std::bitset<256> mToldNoPlayer;
};

// Clears mIsActive for a scope; restores it only if input was active before.
class InputDisableGuard
{
public:
  InputDisableGuard();
  ~InputDisableGuard();
  InputDisableGuard(const InputDisableGuard&) = delete;
  InputDisableGuard& operator=(const InputDisableGuard&) = delete;

private:
  bool mWasInactive;
};
