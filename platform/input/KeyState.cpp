/*
 * Answers Windows-style key queries from SDL input. A backend's IsDown reads live key or mouse
 * state, and its Presses gives a count of presses. For the SDL backend those counts come from
 * NotePressEvent, so it must be given each SDL event for them to grow. A virtual key resolves to
 * one or two scancodes, found by range arithmetic in FirstScancode or in the kKeys table, or to a
 * mouse button mask. GetAsyncKeyState compares a key's press count with the one stored at its
 * previous query to set the low bit, so each query uses up that news. SetKeyBackend swaps in
 * another KeyBackend and resyncs those stored counts.
 */
#include "platform/input/KeyState.h"

#include <SDL.h>

#include <array>
#include <atomic>

namespace brivel::input
{
namespace
{

// Null means the SDL backend answers. It is set by SetKeyBackend and never deleted here.
const KeyBackend* gBackend = nullptr;

// Presses counted from SDL's events, by scancode and by mouse button.
std::array<std::atomic<std::uint32_t>, SDL_NUM_SCANCODES> gScancodePresses{};
// Indexed directly by SDL's button number, so only buttons 0 to 7 are counted and NotePressEvent
// drops higher ones.
std::array<std::atomic<std::uint32_t>, 8> gButtonPresses{};

// The press count each virtual key had at its previous query.
constexpr int kVirtualKeys = 256;
// Written only by GetAsyncKeyState and SetKeyBackend, and not atomic, unlike the counters above.
std::array<std::uint32_t, kVirtualKeys> gPressesSeen{};

struct KeyRow
{
  int vk;
  SDL_Scancode a;
  // SDL_SCANCODE_UNKNOWN when the key has a single scancode.
  SDL_Scancode b;  // second key for the side-less modifiers
};

// Windows virtual-key codes a game binds, with the SDL scancodes that press them.
// Letters, digits, F-keys and the numeric pad are ranges handled in code.
constexpr KeyRow kKeys[] = {
    {0x08, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_UNKNOWN},
    {0x09, SDL_SCANCODE_TAB, SDL_SCANCODE_UNKNOWN},
    {0x0C, SDL_SCANCODE_CLEAR, SDL_SCANCODE_UNKNOWN},
    {0x0D, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},  // Windows reports both enters as VK_RETURN
    {0x10, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
    {0x11, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
    {0x12, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
    {0x13, SDL_SCANCODE_PAUSE, SDL_SCANCODE_UNKNOWN},
    {0x14, SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_UNKNOWN},
    {0x1B, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN},
    {0x20, SDL_SCANCODE_SPACE, SDL_SCANCODE_UNKNOWN},
    {0x21, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_UNKNOWN},
    {0x22, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UNKNOWN},
    {0x23, SDL_SCANCODE_END, SDL_SCANCODE_UNKNOWN},
    {0x24, SDL_SCANCODE_HOME, SDL_SCANCODE_UNKNOWN},
    {0x25, SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN},
    {0x26, SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN},
    {0x27, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN},
    {0x28, SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN},
    {0x2C, SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_UNKNOWN},
    {0x2D, SDL_SCANCODE_INSERT, SDL_SCANCODE_UNKNOWN},
    {0x2E, SDL_SCANCODE_DELETE, SDL_SCANCODE_UNKNOWN},
    {0x5B, SDL_SCANCODE_LGUI, SDL_SCANCODE_UNKNOWN},
    {0x5C, SDL_SCANCODE_RGUI, SDL_SCANCODE_UNKNOWN},
    {0x5D, SDL_SCANCODE_APPLICATION, SDL_SCANCODE_UNKNOWN},
    {0x6A, SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_UNKNOWN},
    {0x6B, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_UNKNOWN},
    {0x6D, SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_UNKNOWN},
    {0x6E, SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_UNKNOWN},
    {0x6F, SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_UNKNOWN},
    {0x90, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_UNKNOWN},
    {0x91, SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_UNKNOWN},
    {0xA0, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_UNKNOWN},
    {0xA1, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_UNKNOWN},
    {0xA2, SDL_SCANCODE_LCTRL, SDL_SCANCODE_UNKNOWN},
    {0xA3, SDL_SCANCODE_RCTRL, SDL_SCANCODE_UNKNOWN},
    {0xA4, SDL_SCANCODE_LALT, SDL_SCANCODE_UNKNOWN},
    {0xA5, SDL_SCANCODE_RALT, SDL_SCANCODE_UNKNOWN},
    {0xBA, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_UNKNOWN},
    {0xBB, SDL_SCANCODE_EQUALS, SDL_SCANCODE_UNKNOWN},
    {0xBC, SDL_SCANCODE_COMMA, SDL_SCANCODE_UNKNOWN},
    {0xBD, SDL_SCANCODE_MINUS, SDL_SCANCODE_UNKNOWN},
    {0xBE, SDL_SCANCODE_PERIOD, SDL_SCANCODE_UNKNOWN},
    {0xBF, SDL_SCANCODE_SLASH, SDL_SCANCODE_UNKNOWN},
    {0xC0, SDL_SCANCODE_GRAVE, SDL_SCANCODE_UNKNOWN},
    {0xDB, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_UNKNOWN},
    {0xDC, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_UNKNOWN},
    {0xDD, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_UNKNOWN},
    {0xDE, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_UNKNOWN},
};

// Handles the contiguous ranges, e.g. 'C' (0x43) gives SDL_SCANCODE_A + 2 and 0x72 gives F1 + 2,
// F3. 0x7C to 0x87 give F13 to F24.
int FirstScancode(int vKey)
{
  if (vKey >= 'A' && vKey <= 'Z')
    return SDL_SCANCODE_A + (vKey - 'A');
  if (vKey == '0')
    return SDL_SCANCODE_0;  // SDL puts 0 after 9
  if (vKey >= '1' && vKey <= '9')
    return SDL_SCANCODE_1 + (vKey - '1');
  if (vKey == 0x60)
    return SDL_SCANCODE_KP_0;
  if (vKey >= 0x61 && vKey <= 0x69)
    return SDL_SCANCODE_KP_1 + (vKey - 0x61);
  if (vKey >= 0x70 && vKey <= 0x7B)
    return SDL_SCANCODE_F1 + (vKey - 0x70);
  if (vKey >= 0x7C && vKey <= 0x87)
    return SDL_SCANCODE_F13 + (vKey - 0x7C);
  return SDL_SCANCODE_UNKNOWN;
}

class SdlKeys : public KeyBackend
{
public:
  bool IsDown(int vKey) const override
  {
    // Mouse buttons are checked first and never reach the keyboard table.
    if (std::uint32_t mask = MouseMaskOfVirtualKey(vKey))
    {
      return (SDL_GetMouseState(nullptr, nullptr) & mask) != 0;
    }
    int codes[2];
    int count = ScancodesOfVirtualKey(vKey, codes);
    if (count == 0)
      return false;
    int numKeys = 0;
    const Uint8* state = SDL_GetKeyboardState(&numKeys);
    for (int i = 0; i < count; ++i)
    {
      // A scancode past the length SDL reports counts as up.
      if (codes[i] < numKeys && state[codes[i]])
        return true;
    }
    return false;
  }

  std::uint32_t Presses(int vKey) const override
  {
    switch (vKey)
    {
      case kVkLButton:
        return gButtonPresses[SDL_BUTTON_LEFT];
      case kVkRButton:
        return gButtonPresses[SDL_BUTTON_RIGHT];
      case kVkMButton:
        return gButtonPresses[SDL_BUTTON_MIDDLE];
      default:
        break;
    }
    int codes[2];
    std::uint32_t presses = 0;
    // Side-less keys sum both scancodes, e.g. 0x10 adds the left and right shift counts.
    for (int i = 0, count = ScancodesOfVirtualKey(vKey, codes); i < count; ++i)
      presses += gScancodePresses[static_cast<std::size_t>(codes[i])];
    return presses;
  }
};

const SdlKeys gSdlKeys;

// Falls back to the SDL backend whenever no backend is set.
const KeyBackend& Backend() { return gBackend ? *gBackend : gSdlKeys; }

}  // namespace

void SetKeyBackend(const KeyBackend* backend)
{
  gBackend = backend;
  // Presses the new backend counted before it answered are not news.
  for (int vKey = 0; vKey < kVirtualKeys; ++vKey)
    gPressesSeen[static_cast<std::size_t>(vKey)] = Backend().Presses(vKey);
}

void NotePressEvent(const SDL_Event& event)
{
  // Auto-repeat events are skipped, so holding a key counts one press.
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
  {
    const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
    if (code < gScancodePresses.size())
      ++gScancodePresses[code];
  }
  else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button < gButtonPresses.size())
    ++gButtonPresses[event.button.button];
}

int ScancodesOfVirtualKey(int vKey, int out[2])
{
  int first = FirstScancode(vKey);
  if (first != SDL_SCANCODE_UNKNOWN)
  {
    out[0] = first;
    return 1;
  }
  // A linear search that stops at the first row for the key, e.g. 0x0D yields RETURN and KP_ENTER,
  // and returns 2.
  for (const KeyRow& row : kKeys)
  {
    if (row.vk != vKey)
      continue;
    out[0] = row.a;
    if (row.b == SDL_SCANCODE_UNKNOWN)
      return 1;
    out[1] = row.b;
    return 2;
  }
  // 0 means the key is unmapped, and out is left untouched.
  return 0;
}

std::uint32_t MouseMaskOfVirtualKey(int vKey)
{
  switch (vKey)
  {
    case kVkLButton:
      return SDL_BUTTON_LMASK;
    case kVkRButton:
      return SDL_BUTTON_RMASK;
    case kVkMButton:
      return SDL_BUTTON_MMASK;
    default:
      return 0;
  }
}

}  // namespace brivel::input

std::int16_t GetAsyncKeyState(int vKey)
{
  using namespace brivel::input;
  const KeyBackend& backend = Backend();
  // The high bit means held down now. Keys outside 0 to 255 get only this bit.
  std::uint16_t state = backend.IsDown(vKey) ? 0x8000 : 0;
  if (vKey >= 0 && vKey < kVirtualKeys)
  {
    const std::uint32_t presses = backend.Presses(vKey);
    std::uint32_t& seen = gPressesSeen[static_cast<std::size_t>(vKey)];
    // Any difference sets the bit, so several presses between queries set it once, and a wrapped
    // counter still differs. The next query clears it unless new presses arrive.
    if (presses != seen)
      state |= 0x0001;
    seen = presses;
  }
  // As an int16, a held key reads negative: 0x8000 is -32768, or -32767 with the low bit set.
  return static_cast<std::int16_t>(state);
}
