#pragma once
// Windows-style key query answered from SDL's keyboard and mouse state.
// ConfigInput.ini stores Windows virtual-key codes, so the input manager asks
// in those codes and this layer translates them.
#include <cstdint>
#include <map>
#include <set>

union SDL_Event;

// Most significant bit set (0x8000) while the key or mouse button is down;
// least significant bit set (0x0001) when it was pressed since the previous
// call for that key, so a tap shorter than the time between two calls is
// reported once.
std::int16_t GetAsyncKeyState(int vKey);

namespace brivel::input
{

// Where key states come from. The default answers from SDL; tests install
// an InjectedKeys so sequences of frames can be played without a keyboard.
class KeyBackend
{
public:
  virtual ~KeyBackend() = default;
  virtual bool IsDown(int vKey) const = 0;
  // A running count of the key's presses; a change between two calls of
  // GetAsyncKeyState means it went down in between.
  virtual std::uint32_t Presses(int vKey) const = 0;
};

// Null restores the SDL backend. The caller keeps ownership.
void SetKeyBackend(const KeyBackend* backend);

// Counts the press an SDL key-down or mouse-button-down event stands for.
// The window layer's event pump hands every event it takes from SDL here,
// which is how a press and its release between two frames are still seen.
void NotePressEvent(const SDL_Event& event);

class InjectedKeys : public KeyBackend
{
public:
  void Press(int vKey)
  {
    if (mDown.insert(vKey).second)
      ++mPresses[vKey];
  }
  void Release(int vKey) { mDown.erase(vKey); }
  // Down and up again before anyone asks.
  void Tap(int vKey)
  {
    Press(vKey);
    Release(vKey);
  }
  void ReleaseAll() { mDown.clear(); }
  bool IsDown(int vKey) const override { return mDown.count(vKey) != 0; }
  std::uint32_t Presses(int vKey) const override
  {
    auto it = mPresses.find(vKey);
    return it == mPresses.end() ? 0 : it->second;
  }

private:
  std::set<int> mDown;
  std::map<int, std::uint32_t> mPresses;
};

// Mouse buttons as virtual-key codes (1 left, 2 right, 4 middle).
enum MouseVirtualKey
{
  kVkLButton = 0x01,
  kVkRButton = 0x02,
  kVkMButton = 0x04
};

// The SDL scancodes a virtual-key code stands for (generic modifiers such as
// VK_CONTROL stand for both sides). Returns how many were written (0..2);
// mouse buttons and unknown codes give 0.
int ScancodesOfVirtualKey(int vKey, int out[2]);

// SDL mouse button mask bit for a mouse virtual-key code, 0 for other codes.
std::uint32_t MouseMaskOfVirtualKey(int vKey);

}  // namespace brivel::input
