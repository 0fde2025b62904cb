/*
 * Loads each player's named input bindings from the settings file and answers per-frame input
 * queries. Parsing turns each line into a player line or a name line with fixed-width labels.
 * LoadFrom adds players to a fixed slot table and gives them names, and Load then logs players,
 * pads and any engine-used names left unbound. Each frame, Update saves the mouse's previous
 * values and updates every player's sources, while window messages feed MouseState. Every query
 * returns 0 while mIsActive is false, and InputDisableGuard clears that flag for a scope.
 */
#include "services/InputManager.h"

#include "core/GameFile.h"
#include "core/Log.h"
#include "objects/QuarnException.h"
#include "platform/win32/Win32.h"
#include "platform/xinput/XInput.h"
#include "services/Player.h"
#include "services/RawGamepad.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace
{

// A parsed ConfigInput.ini line.
struct SettingsLine
{
  // Skip covers blank and '#' lines, and Bad always carries a problem text. Only PlayerLine and
  // NameLine change the loaded players.
  enum Kind
  {
    Skip,
    PlayerLine,
    NameLine,
    Bad
  } kind = Skip;
  // This is wide enough to hold any capped value, so LoadFrom's range check cannot wrap.
  long long player = 0;
  std::string name;
  // Both codes are at most 0x7FFFFFFF, so LoadFrom can cast them to int32_t.
  std::uint32_t kbCode = 0;
  std::uint32_t padCode = 0;
  std::string problem;
};

void SkipSpaces(const std::string& s, std::size_t& pos)
{
  while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
    ++pos;
}

// Digits after optional white space; false (with the reason) when the line
// ends first or no digit follows.
bool ReadDigits(const std::string& s, std::size_t& pos, std::uint64_t& out, std::string& problem)
{
  SkipSpaces(s, pos);
  if (pos >= s.size())
  {
    problem = "too short";
    return false;
  }
  if (!std::isdigit(static_cast<unsigned char>(s[pos])))
  {
    problem = "not a number";
    return false;
  }
  out = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
  {
    // Accumulation stops once the value passes 0xFFFFFFFF, but the remaining digits are still
    // consumed. For "99999999999", ten digits give 9999999999, the eleventh is skipped, and no
    // overflow occurs.
    if (out <= 0xFFFFFFFFull)
      out = out * 10 + static_cast<unsigned>(s[pos] - '0');
    ++pos;
  }
  return true;
}

bool ReadCode(const std::string& s, std::size_t& pos, std::uint32_t& out, std::string& problem)
{
  std::uint64_t value = 0;
  if (!ReadDigits(s, pos, value, problem))
    return false;
  // Anything above int32_t's range is refused. For example, 2147483648 gives "code out of range".
  if (value > 0x7FFFFFFFull)
  {
    problem = "code out of range";
    return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

// "Player:", then blanks and the player's digits, nothing else but blanks.
SettingsLine ParsePlayerLine(const std::string& line)
{
  SettingsLine out;
  out.kind = SettingsLine::Bad;
  // Parsing starts just past the seven characters of "Player:".
  std::size_t pos = 7;
  std::uint64_t value = 0;
  if (!ReadDigits(line, pos, value, out.problem))
    return out;
  SkipSpaces(line, pos);
  // Trailing text after the digits is refused, so "Player: 1x" is Bad rather than player 1.
  if (pos < line.size())
  {
    out.problem = "not a number";
    return out;
  }
  out.kind = SettingsLine::PlayerLine;
  // The cap only bounds the value; LoadFrom reports anything at or above kMaxPlayers as out of
  // range.
  out.player = static_cast<long long>(std::min<std::uint64_t>(value, 0xFFFFFFFFull));
  return out;
}

// The labels are skipped by their width alone. One that is narrower than its
// width ends inside the code after it ("Key:32" read from its second digit),
// which would bind another key without a word.
bool SeparatorCutsNumber(const std::string& line, std::size_t pos)
{
  // For "Jump Key:32", the name ends at index 4, and adding 6 lands on index 10, the '2', with the
  // digit '3' before it. The line is refused rather than read as code 2.
  return pos > 0 && pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos - 1])) &&
         std::isdigit(static_cast<unsigned char>(line[pos]));
}

SettingsLine ParseNameLine(const std::string& line)
{
  SettingsLine out;
  out.kind = SettingsLine::Bad;
  std::size_t pos = 0;
  SkipSpaces(line, pos);
  std::size_t start = pos;
  // The name is the first run of non-blank characters.
  while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos])))
    ++pos;
  out.name = line.substr(start, pos - start);
  // The offset counts from the first blank after the name.
  pos += 6;  // the label between the name and the keyboard code
  // A position equal to the length is allowed here, and ReadCode then reports the line as "too
  // short".
  if (out.name.empty() || pos > line.size())
  {
    out.problem = "too short";
    return out;
  }
  if (SeparatorCutsNumber(line, pos))
  {
    out.problem = "the separator before the key code is not 6 characters wide";
    return out;
  }
  if (!ReadCode(line, pos, out.kbCode, out.problem))
    return out;
  // The offset counts from just after the keyboard code's last digit.
  pos += 9;  // the label between the two codes
  if (pos > line.size())
  {
    out.problem = "too short";
    return out;
  }
  if (SeparatorCutsNumber(line, pos))
  {
    out.problem = "the separator before the button code is not 9 characters wide";
    return out;
  }
  if (!ReadCode(line, pos, out.padCode, out.problem))
    return out;
  out.kind = SettingsLine::NameLine;
  return out;
}

// A line as the log shows it: quoted, without a CRLF file's carriage return,
// and cut short when it is longer than any real settings line.
std::string Quoted(std::string line)
{
  constexpr std::size_t kShown = 120;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  if (line.size() > kShown)
  {
    std::size_t cut = kShown;
    // line[cut] exists because the line is longer than kShown. The loop steps back over UTF-8
    // continuation bytes (10xxxxxx) so the cut falls on a character's first byte.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
      --cut;  // not inside a UTF-8 character
    line = line.substr(0, cut) + "...";
  }
  return "\"" + line + "\"";
}

// The prefix must match exactly, so "player:" or "Player 1" without the colon is parsed as a name
// line.
bool IsPlayerLine(const std::string& line) { return line.compare(0, 7, "Player:") == 0; }

SettingsLine ParseLine(std::string line)
{
  // The carriage return is removed before the emptiness test, so a blank line from a CRLF file is
  // Skip, not Bad.
  if (!line.empty() && line.back() == '\r')
    line.pop_back();  // files saved with CRLF
  // Only a '#' in the first column marks a comment; an indented "# note" is parsed as a name line.
  if (line.empty() || line[0] == '#')
    return {};
  if (IsPlayerLine(line))
    return ParsePlayerLine(line);
  return ParseNameLine(line);
}

}  // namespace

// Pad codes sort before keyboard codes, and each kind sorts by its own code field.
bool InputManager::INPUT_CODE::operator<(const INPUT_CODE& other) const
{
  if (IsPad() != other.IsPad())
    return IsPad();  // pad codes first
  if (IsPad())
    return gb_code < other.gb_code;
  return kb_code < other.kb_code;
}

InputManager* InputManager::GetInstance()
{
  static InputManager* instance = new InputManager();  // lives until the process exits
  return instance;
}

// The table starts with every slot empty. The owner pointer lets MouseState::HandleMessage see
// mIsActive.
InputManager::InputManager() : ISerializeable(this, "InputManager"), players(kMaxPlayers, nullptr)
{
  mMouse.owner = this;
}

InputManager::~InputManager()
{
  for (Player*& player : players)
  {
    delete player;
    player = nullptr;
  }
}

void InputManager::Load()
{
  std::error_code error;
  // The error_code overload makes a filesystem error count as a missing file instead of throwing.
  if (!std::filesystem::exists(kSettingsFile, error))
  {
    Log(3, std::string("ERROR: ") + kSettingsFile + " not found, not loading any input settings");
    CheckEngineNames();
    return;
  }
  // Only a regular file is read, and only up to a size no settings file has.
  std::string text, why;
  if (!GameFile::Read(kSettingsFile, text, why))
  {
    Log(3, std::string("ERROR: ") + kSettingsFile + " cannot be read (" + why + "), not loading any input settings");
    CheckEngineNames();
    return;
  }
  // LoadFrom can throw QuarnException for a duplicate player or a name line before any player. The
  // exception leaves Load before the logs and the engine-name check below.
  std::istringstream file(std::move(text));
  LoadFrom(file);
  LogPlayers();
  LogPads();
  // Every path that returns normally ends with this check, so a missing player 0 or missing engine
  // names are always reported.
  CheckEngineNames();
}

namespace
{
// What the engine itself does with player 0's names.
struct EngineFeature
{
  std::vector<const char*> names;
  const char* what;
};
// The no-player-0 message below takes these by index, 0 then 1, so their order matters.
const EngineFeature kEngineFeatures[] = {
    {{"Ctrl", "Alt", "Del"}, "Ctrl+Alt+Del held together minimises the window"},
    {{"MouseLClick"}, "a left click reaches the object under the mouse (OnMouseClick)"},
};
}  // namespace

void InputManager::CheckEngineNames()
{
  Player* zero = players[0];
  if (!zero)
  {
    // Told here; the engine's look-ups each frame then say nothing.
    mToldNoPlayer.set(0);
    Log(2, std::string(kSettingsFile) +
               " declares no player 0, so the engine's own inputs stay silent: Ctrl, Alt and Del (" +
               kEngineFeatures[0].what + ") and MouseLClick (" + kEngineFeatures[1].what + ")");
    return;
  }
  for (const EngineFeature& feature : kEngineFeatures)
  {
    std::string missing;
    for (const char* name : feature.names)
    {
      if (zero->nameMap.count(name))
        continue;
      missing += std::string(missing.empty() ? "" : ", ") + name;
      // Each unbound name is recorded on player 0's mToldMissing set as it is reported.
      zero->mToldMissing.insert(name);
    }
    if (!missing.empty())
      Log(2,
          std::string(kSettingsFile) + " binds no " + missing + " for player 0, so this stays silent: " + feature.what);
  }
}

void InputManager::LogPads()
{
  std::string pads;
  for (Player* player : players)
  {
    if (!player)
      continue;
    for (RawInput* source : player->input)
    {
      auto* pad = dynamic_cast<RawGamepad*>(source);
      if (!pad)
        continue;
      // Asked now, so the first frame does not announce a pad told here.
      XINPUT_STATE state;
      // The pad's connection state is set from XInput at load time, not left at its default.
      pad->mConnected =
          XInputGetState(static_cast<std::uint32_t>(pad->mControllerIndex), &state) == XINPUT_ERROR_SUCCESS;
      pads += std::string(pads.empty() ? "" : ", ") + "pad " + std::to_string(pad->mControllerIndex) + " (player " +
              std::to_string(player->mIndex) + ")" + (pad->mConnected ? " connected" : " not connected");
    }
  }
  if (!pads.empty())
    Log(1, "Game pads at start: " + pads);
}

void InputManager::LogPlayers() const
{
  for (const Player* player : players)
  {
    if (!player)
      continue;
    std::string sources = "keyboard";
    if (player->currentInputSourceNum.test(Player::kPadSource))
    {
      // The pad number is the player index minus one, so player 1 uses pad 0. Player 0 is added
      // without a pad.
      sources += " and pad " + std::to_string(player->mIndex - 1);
    }
    Log(1, "Input player " + std::to_string(player->mIndex) + ": " + sources + ", " +
               std::to_string(player->nameMap.size()) + " named inputs");
  }
}

void InputManager::LoadFrom(std::istream& in)
{
  // The value stays -1 until the first valid player line; a name line before then throws.
  int current = -1;
  // After a player line that declares nobody, its name lines are skipped
  // rather than given to the player before it.
  bool skippingPlayer = false;
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber)
  {
    const std::string where = std::string(kSettingsFile) + " line " + std::to_string(lineNumber);
    const std::string quoted = Quoted(line);
    SettingsLine parsed = ParseLine(line);
    switch (parsed.kind)
    {
      case SettingsLine::Skip:
        break;
      case SettingsLine::Bad:
        // A broken player line also starts skipping, so its name lines are not given to the
        // previous player.
        if (IsPlayerLine(line))
        {
          Log(3, where + ": player " + parsed.problem + ", its name lines are skipped: " + quoted);
          skippingPlayer = true;
          break;
        }
        Log(3, where + ": " + parsed.problem + ", line skipped: " + quoted);
        break;
      case SettingsLine::PlayerLine:
        // A line such as "Player: 12" passes parsing but falls outside the slot table.
        if (parsed.player >= kMaxPlayers)
        {
          Log(3, where + ": player " + std::to_string(parsed.player) +
                     " out of range (0 to 9), its name lines are skipped: " + quoted);
          skippingPlayer = true;
          break;
        }
        try
        {
          // Only player 0 gets no pad source; every other player is added with one.
          AddPlayer(static_cast<int>(parsed.player), parsed.player != 0);
        }
        catch (const QuarnException& e)
        {
          // The duplicate-player error is rethrown with the file and line number appended.
          throw QuarnException(e.mMessage + " (" + where + ")");
        }
        current = static_cast<int>(parsed.player);
        // A valid player line ends any skipping started by an earlier bad one.
        skippingPlayer = false;
        break;
      case SettingsLine::NameLine:
      {
        if (skippingPlayer)
          break;
        if (current < 0)
        {
          throw QuarnException("InputManager::Load - No player specified before name map value was set");
        }
        InputNameMap_value value;
        // The keyboard code fills kb_key's first field and the pad code fills gp_button's second
        // field; the other fields are 0.
        value.kb_key = {static_cast<std::int32_t>(parsed.kbCode), 0};
        value.gp_button = {0, static_cast<std::int32_t>(parsed.padCode)};
        players[static_cast<std::size_t>(current)]->AddInputName(parsed.name, value);
        break;
      }
    }
  }
}

void InputManager::AddPlayer(int index, bool usePad)
{
  if (index < 0 || index >= kMaxPlayers)
  {
    // The slot table has ten places; anything else would write past it.
    Log(3, "Failed to add player - index out of bounds");
    return;
  }
  Player*& slot = players[static_cast<std::size_t>(index)];
  // Only LoadFrom adds the file and line to this exception.
  if (slot)
    throw QuarnException("Duplicate Player Added");
  slot = new Player(static_cast<std::uint8_t>(index), usePad);
}

void InputManager::Update()
{
  // While inactive, nothing moves to the previous values, so deltas taken later span the whole
  // inactive stretch.
  if (!mIsActive)
    return;
  // Current values become the previous ones, so mouse deltas measure movement since this Update.
  // The wheel delta and previous buttons start each frame at 0.
  mMouse.prevWheelPosY = mMouse.wheelPosY;
  mMouse.prevX = mMouse.x;
  mMouse.prevY = mMouse.y;
  mMouse.prevButtons = 0;
  mMouse.wheelDelta = 0;
  for (Player* player : players)
  {
    if (!player)
      continue;
    for (RawInput* source : player->input)
      source->Update();
  }
}

InputManager::Player* InputManager::FindPlayer(std::uint8_t playerIndex)
{
  Player* player = playerIndex < kMaxPlayers ? players[playerIndex] : nullptr;
  // Only the first failed lookup for an index is logged; later ones quietly return null.
  if (player || mToldNoPlayer.test(playerIndex))
    return player;
  mToldNoPlayer.set(playerIndex);
  if (playerIndex >= kMaxPlayers)
    Log(3, "Failed to get player - index out of bounds");
  Log(3, "Player does not exist: " + std::to_string(playerIndex) + " (told once)");
  return nullptr;
}

float InputManager::GetTriggered(std::uint8_t playerIndex, const std::string& inputName)
{
  if (!mIsActive)
    return 0.0f;
  Player* player = FindPlayer(playerIndex);
  if (!player)
    return 0.0f;
  Input_value v = player->GetInputValue(inputName);
  // The previous value is floored, so "was up" means it was in [0, 1). With a last value of 0.6
  // and a current value of 0.9, this returns 0.9, and GetHeld also returns 0.9.
  bool wasUp = static_cast<int>(std::floor(v.lastFrameValue)) == 0;
  return (v.currentFrameValue > 0.0f && wasUp) ? v.currentFrameValue : 0.0f;
}

float InputManager::GetHeld(std::uint8_t playerIndex, const std::string& inputName)
{
  if (!mIsActive)
    return 0.0f;
  Player* player = FindPlayer(playerIndex);
  if (!player)
    return 0.0f;
  Input_value v = player->GetInputValue(inputName);
  // Both frames must be above 0, so the first frame of a press is triggered but not held.
  return (v.currentFrameValue > 0.0f && v.lastFrameValue > 0.0f) ? v.currentFrameValue : 0.0f;
}

float InputManager::GetValue(std::uint8_t playerIndex, const std::string& inputName)
{
  if (!mIsActive)
    return 0.0f;
  Player* player = FindPlayer(playerIndex);
  if (!player)
    return 0.0f;
  return player->GetInputValue(inputName).currentFrameValue;
}

int InputManager::GetMouseX() const { return mIsActive ? mMouse.x : 0; }
int InputManager::GetMouseY() const { return mIsActive ? mMouse.y : 0; }
// This is the current position minus the position Update saved.
int InputManager::GetMouseDeltaX() const { return mIsActive ? mMouse.x - mMouse.prevX : 0; }
int InputManager::GetMouseDeltaY() const { return mIsActive ? mMouse.y - mMouse.prevY : 0; }
int InputManager::GetMouseWheelDeltaY() const { return mIsActive ? mMouse.wheelDelta : 0; }

// Unlike the other queries, this answers even while input is switched off.
bool InputManager::IsPlayerUsingKeyboard(std::uint8_t playerIndex)
{
  Player* player = FindPlayer(playerIndex);
  if (!player)
    return false;
  // The keyboard is the player's input unless a pad source is in use.
  if (!player->currentInputSourceNum.test(Player::kKeyboardSource))
    return false;
  // For example, a player with a pad source and no connected pad still counts as using the
  // keyboard.
  return !player->currentInputSourceNum.test(Player::kPadSource) || !HasConnectedPad(*player);
}

bool InputManager::HasConnectedPad(const Player& player)
{
  for (RawInput* source : player.input)
  {
    // Only gamepad sources are considered, and each reports the state last stored in mConnected.
    if (auto* pad = dynamic_cast<RawGamepad*>(source); pad && pad->mConnected)
      return true;
  }
  return false;
}

void InputManager::MouseState::HandleMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
  // While inactive, buttons, wheel and cursorInside are cleared, but x and y keep their last
  // values.
  if (owner && !owner->mIsActive)
  {
    buttons = prevButtons = 0;
    wheelPosY = prevWheelPosY = wheelDelta = 0;
    cursorInside = 0;
    return;
  }
  prevWheelPosY = wheelPosY;
  prevButtons = buttons;
  switch (message)
  {
    case WM_MOUSEMOVE:
      x = GET_X_LPARAM(lParam);
      y = GET_Y_LPARAM(lParam);
      break;
    case WM_LBUTTONDOWN:
      // The button bits are left 1, middle 2 and right 4, set on down and cleared on up.
      buttons |= 1;
      break;
    case WM_LBUTTONUP:
      buttons &= static_cast<std::uint8_t>(~1u);
      break;
    case WM_RBUTTONDOWN:
      buttons |= 4;
      break;
    case WM_RBUTTONUP:
      buttons &= static_cast<std::uint8_t>(~4u);
      break;
    case WM_MBUTTONDOWN:
      buttons |= 2;
      break;
    case WM_MBUTTONUP:
      buttons &= static_cast<std::uint8_t>(~2u);
      break;
    case WM_MOUSEWHEEL:
      wheelPosY = GET_Y_LPARAM(lParam);
      wheelDelta = GET_WHEEL_DELTA_WPARAM(wParam);
      break;
    case WM_MOUSELEAVE:
      cursorInside = 0;
      break;
    default:
      break;
  }
}

// The guard remembers whether input was already off, so with nested guards only the outermost one
// switches it back on.
InputDisableGuard::InputDisableGuard() : mWasInactive(!InputManager::GetInstance()->mIsActive)
{
  InputManager::GetInstance()->mIsActive = false;
}

InputDisableGuard::~InputDisableGuard()
{
  if (!mWasInactive)
    InputManager::GetInstance()->mIsActive = true;
}
