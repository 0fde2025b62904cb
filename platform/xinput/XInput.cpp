/*
 * Answers XInputGetState from a swappable pad source. By default, a backend created on first use
 * opens SDL game controllers into fixed slots indexed by user index; tests can install
 * InjectedPads to script states instead. On every query, the SDL backend starts SDL's controller
 * subsystem once and rescans, dropping detached pads and giving new ones the lowest free slot. It
 * then reads buttons, triggers and sticks into XInput layout through FlipAxis and TriggerOf. The
 * packet number moves only when the read state differs from the last one returned.
 */
#include "platform/xinput/XInput.h"

#include <SDL.h>

namespace brivel::xinput
{
namespace
{

// Links one SDL button to its XInput bit. Read ORs together the masks of all pressed buttons.
struct ButtonRow
{
  SDL_GameControllerButton sdl;
  std::uint16_t mask;
};

constexpr ButtonRow kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
    {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
    {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
    {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
};

// Compares every gamepad field. The packet number is left out because this comparison decides
// whether it moves.
bool SameGamepad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b)
{
  return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger && a.bRightTrigger == b.bRightTrigger &&
         a.sThumbLX == b.sThumbLX && a.sThumbLY == b.sThumbLY && a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
}

// Pads get the lowest free user index when they appear and keep it until
// they are unplugged, as XInput assigns them.
class SdlPads : public PadBackend
{
public:
  // userIndex must be below XINPUT_MAX_USERS; XInputGetState checks this before calling.
  // Rescanning on every call means a plugged or unplugged pad shows up on the next query.
  bool GetState(std::uint32_t userIndex, XINPUT_STATE& state) override
  {
    if (!Ready())
      return false;
    Rescan();
    Slot& slot = mSlots[userIndex];
    if (!slot.controller)
      return false;
    XINPUT_GAMEPAD pad = Read(slot.controller);
    if (!SameGamepad(pad, slot.last.Gamepad))
    {
      slot.last.Gamepad = pad;
      ++slot.last.dwPacketNumber;
    }
    state = slot.last;
    return true;
  }

private:
  // An id of -1 marks an empty slot. last holds the state most recently returned, including its
  // packet number.
  struct Slot
  {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    XINPUT_STATE last;
  };

  bool Ready()
  {
    // Returns true if any code has already started the subsystem. A failed start-up is remembered
    // and never retried.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
      return true;
    if (mInitFailed)
      return false;
    mInitFailed = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0;
    return !mInitFailed;
  }

  void Rescan()
  {
    for (Slot& slot : mSlots)
    {
      // Detached pads are freed first, so their slots are free for new devices in the same pass.
      if (slot.controller && !SDL_GameControllerGetAttached(slot.controller))
      {
        SDL_GameControllerClose(slot.controller);
        slot = Slot();
      }
    }
    int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device)
    {
      // Pads already held first: the controller check searches SDL's mapping list.
      SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
      if (Has(id) || !SDL_IsGameController(device))
        continue;
      Slot* free = FreeSlot();
      // Once every slot is taken, the remaining devices stay unopened until a slot frees up on a
      // later scan.
      if (!free)
        return;
      free->controller = SDL_GameControllerOpen(device);
      // If opening fails, the slot stays free and the device is tried again on the next scan.
      if (!free->controller)
        continue;
      free->id = id;
      free->last = XINPUT_STATE();
      // A new pad starts at packet 1 with its current reading, so the GetState call that follows
      // does not bump the packet unless the input changes.
      free->last.dwPacketNumber = 1;
      free->last.Gamepad = Read(free->controller);
    }
  }

  bool Has(SDL_JoystickID id) const
  {
    for (const Slot& slot : mSlots)
    {
      if (slot.controller && slot.id == id)
        return true;
    }
    return false;
  }

  Slot* FreeSlot()
  {
    for (Slot& slot : mSlots)
    {
      if (!slot.controller)
        return &slot;
    }
    return nullptr;
  }

  static XINPUT_GAMEPAD Read(SDL_GameController* c)
  {
    // Starts from an all-zero gamepad through the member defaults. The Y axes are flipped because
    // SDL's +Y points down.
    XINPUT_GAMEPAD pad;
    for (const ButtonRow& row : kButtons)
    {
      if (SDL_GameControllerGetButton(c, row.sdl))
        pad.wButtons |= row.mask;
    }
    pad.bLeftTrigger = TriggerOf(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.bRightTrigger = TriggerOf(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.sThumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    pad.sThumbLY = FlipAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    pad.sThumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    pad.sThumbRY = FlipAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return pad;
  }

  // Indexed directly by user index.
  Slot mSlots[XINPUT_MAX_USERS];
  bool mInitFailed = false;
};

SdlPads* SdlBackend()
{
  // Used only while no backend has been set with SetPadBackend.
  static SdlPads* pads = new SdlPads();  // lives until exit, like the pads it holds
  return pads;
}

// Not owned here. nullptr selects the SDL backend.
PadBackend* gBackend = nullptr;

}  // namespace

void SetPadBackend(PadBackend* backend) { gBackend = backend; }

std::int16_t FlipAxis(std::int16_t sdlAxis)
{
  // Negation is done in int, so -32768 becomes 32768, which is then clamped to 32767. Full down
  // (32767) becomes -32767.
  int flipped = -static_cast<int>(sdlAxis);
  return static_cast<std::int16_t>(flipped > 32767 ? 32767 : flipped);
}

std::uint8_t TriggerOf(std::int16_t sdlAxis)
{
  // Negative values count as released. For example, 16384 * 255 / 32767 = 127 after integer
  // division, and 32767 maps to 255.
  int v = sdlAxis < 0 ? 0 : sdlAxis;
  return static_cast<std::uint8_t>(v * 255 / 32767);
}

InjectedPads::Pad* InjectedPads::Find(std::uint32_t userIndex)
{
  // Out-of-range indices give nullptr, so the setters below ignore them.
  return userIndex < XINPUT_MAX_USERS ? &mPads[userIndex] : nullptr;
}

void InjectedPads::Connect(std::uint32_t userIndex, bool connected)
{
  if (Pad* pad = Find(userIndex))
  {
    pad->connected = connected;
    // Disconnecting also advances the packet number.
    ++pad->state.dwPacketNumber;
  }
}

void InjectedPads::SetButtons(std::uint32_t userIndex, std::uint16_t buttons)
{
  if (Pad* pad = Find(userIndex))
  {
    pad->state.Gamepad.wButtons = buttons;
    ++pad->state.dwPacketNumber;
  }
}

void InjectedPads::SetSticks(std::uint32_t userIndex, std::int16_t lx, std::int16_t ly, std::int16_t rx,
                             std::int16_t ry)
{
  if (Pad* pad = Find(userIndex))
  {
    pad->state.Gamepad.sThumbLX = lx;
    pad->state.Gamepad.sThumbLY = ly;
    pad->state.Gamepad.sThumbRX = rx;
    pad->state.Gamepad.sThumbRY = ry;
    ++pad->state.dwPacketNumber;
  }
}

bool InjectedPads::GetState(std::uint32_t userIndex, XINPUT_STATE& state)
{
  Pad* pad = Find(userIndex);
  // A disconnected pad reports not connected, but keeps its last state for when it reconnects.
  if (!pad || !pad->connected)
    return false;
  state = pad->state;
  return true;
}

}  // namespace brivel::xinput

std::uint32_t XInputGetState(std::uint32_t dwUserIndex, XINPUT_STATE* pState)
{
  using namespace brivel::xinput;
  if (dwUserIndex >= XINPUT_MAX_USERS || !pState)
    return XINPUT_ERROR_DEVICE_NOT_CONNECTED;
  PadBackend* backend = gBackend ? gBackend : SdlBackend();
  // The state goes into a local first, so *pState is left untouched on failure.
  XINPUT_STATE state;
  if (!backend->GetState(dwUserIndex, state))
    return XINPUT_ERROR_DEVICE_NOT_CONNECTED;
  *pState = state;
  return XINPUT_ERROR_SUCCESS;
}
