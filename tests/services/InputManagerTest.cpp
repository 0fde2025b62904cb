/*
 * Tests the input manager frame by frame: the InputFixture's fake keys and pads are set, Update
 * samples them, and GetTriggered, GetHeld and GetValue answer per player and name from the
 * bindings that Load reads from text. Several tests build a fresh manager and set mIsActive,
 * because an inactive manager answers zero. Other tests check that unknown names, unknown players
 * and pad plugs are each logged only once, and that window messages for the mouse and activation
 * reach the shared singleton. The remaining tests check the stick dead zone, the order of input
 * codes and a player's input sources directly.
 */
#include "HeapInUse.h"
#include "InputTestSupport.h"

#include "core/Engine.h"
#include "platform/win32/Win32.h"
#include "services/Input.h"
#include "services/RawGamepad.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace
{

using Code = InputManager::INPUT_CODE;

// One frame of a sequence: whether the key is down before Update, then the three answers expected
// after it.
struct Expect
{
  bool down;
  float triggered, held, value;
};

// Press in frame 1, keep it down in frame 2, release in frame 3, press again.
const std::vector<Expect> kPressSequence = {
    {false, 0, 0, 0}, {true, 1, 0, 1}, {true, 0, 1, 1}, {false, 0, 0, 0}, {true, 1, 0, 1},
};

// Runs the five-frame press sequence once for each virtual-key code given to
// INSTANTIATE_TEST_SUITE_P.
class KeySequenceTest : public InputFixture, public ::testing::WithParamInterface<int>
{};

TEST_P(KeySequenceTest, TriggeredHeldValueOverFrames)
{
  const int vk = GetParam();
  // Binds Fire to the key under test with pad code 0, so only the keyboard half can answer.
  Load("Player: 0\n" + NameLine("Fire", vk, 0));
  for (size_t frame = 0; frame < kPressSequence.size(); ++frame)
  {
    const Expect& e = kPressSequence[frame];
    // The key state is set before Update, so the frame's sample sees it; triggered is 1 only on
    // the first down frame, and held only from the second.
    e.down ? keys.Press(vk) : keys.Release(vk);
    input->Update();
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(input->GetTriggered(0, "Fire"), e.triggered);
    EXPECT_EQ(input->GetHeld(0, "Fire"), e.held);
    EXPECT_EQ(input->GetValue(0, "Fire"), e.value);
  }
}

// A letter, Ctrl, the space bar and the three mouse buttons.
INSTANTIATE_TEST_SUITE_P(KeysAndMouseButtons, KeySequenceTest, ::testing::Values(65, 17, 32, 1, 2, 4));

// A key or button pressed and released between two frames counts as down for
// the one frame after it, so the tap triggers.
TEST_F(InputFixture, TapsShorterThanAFrameCountForOneFrame)
{
  struct
  {
    const char* name;
    int taps;        // before the frame
    bool holdAfter;  // pressed again and held into the frame
    float triggered, held, value;
  } frames[] = {
      {"quiet", 0, false, 0, 0, 0},           //
      {"one tap", 1, false, 1, 0, 1},         //
      {"after the tap", 0, false, 0, 0, 0},   //
      {"two taps", 2, false, 1, 0, 1},        //
      {"after the taps", 0, false, 0, 0, 0},  //
      {"tap then held", 1, true, 1, 0, 1},    //
      {"held on", 0, true, 0, 1, 1},          //
      {"released", 0, false, 0, 0, 0},        //
  };
  // Runs the table for a letter, the space bar and the left mouse button.
  for (const int vk : {65, 32, 1})
  {
    SCOPED_TRACE("vk " + std::to_string(vk));
    // A fresh manager for each code, so the last frame of the previous code does not count as this
    // code's previous frame.
    input = std::make_unique<InputManager>();
    input->mIsActive = true;
    Load("Player: 0\n" + NameLine("Jump", vk, 0));
    for (const auto& f : frames)
    {
      SCOPED_TRACE(f.name);
      // Taps happen before Update; two taps in one frame still count once, giving triggered 1 and
      // value 1 as for a single tap.
      for (int i = 0; i < f.taps; ++i)
        keys.Tap(vk);
      // With holdAfter, the key stays down into this frame and the next, so "held on" answers held
      // 1 and triggered 0.
      f.holdAfter ? keys.Press(vk) : keys.Release(vk);
      input->Update();
      EXPECT_EQ(input->GetTriggered(0, "Jump"), f.triggered);
      EXPECT_EQ(input->GetHeld(0, "Jump"), f.held);
      EXPECT_EQ(input->GetValue(0, "Jump"), f.value);
    }
  }
}

// The same through SDL: synthesised key and button events, 12 ms apart, go
// through the window layer's event pump between two input updates.
TEST(InputKeyTap, SdlEventsBetweenTwoFramesTriggerOnce)
{
  // The SDL event path needs the video layer up before events can be pushed.
  ASSERT_TRUE(win32::EnsureVideo());
  // Unlike the fixture tests, no key backend is set, so the keys here come through SDL.
  brivel::input::SetKeyBackend(nullptr);
  InputManager input;
  input.mIsActive = true;
  // Space (32) is bound to Jump and the left mouse button (1) to Click for player 0.
  std::istringstream file("Player: 0\n" + NameLine("Jump", 32, 0) + NameLine("Click", 1, 0));
  input.LoadFrom(file);
  MSG msg{};
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // whatever SDL held before
  // A first Update gives a baseline frame with nothing down.
  input.Update();
  ASSERT_EQ(input.GetValue(0, "Jump"), 0.0f);

  // Both key events are queued before the pump, so the press and the release 12 ms later fall
  // between the same two Updates.
  const Uint32 now = SDL_GetTicks();
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = SDL_SCANCODE_SPACE;
  event.key.keysym.sym = SDLK_SPACE;
  event.key.timestamp = now;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  event.key.timestamp = now + 12;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  // Cleared so that no key fields carry over into the button events.
  event = SDL_Event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = SDL_PRESSED;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  event.type = SDL_MOUSEBUTTONUP;
  event.button.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&event), 1);

  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the frame's pump
  // This frame sees each tap as down once, so both names trigger.
  input.Update();
  EXPECT_EQ(input.GetTriggered(0, "Jump"), 1.0f);
  EXPECT_EQ(input.GetTriggered(0, "Click"), 1.0f);
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  // A frame with no events: the taps are already over, so the values are 0.
  input.Update();
  EXPECT_EQ(input.GetValue(0, "Jump"), 0.0f) << "told once";
  EXPECT_EQ(input.GetValue(0, "Click"), 0.0f);
  // Leaves no messages queued for later tests.
  win32::ClearMessageQueue();
}

TEST_F(InputFixture, TwoNamesOnOneKeyShareOneRawEntry)
{
  Load("Player: 0\n" + NameLine("Jump", 32, 0) + NameLine("Confirm", 32, 0));
  // The player is owned by the manager; the pointer is only read here.
  InputManager::Player* p = input->players[0];
  // {32,0} and the shared pad entry {0,0}.
  EXPECT_EQ(p->rawFrameInputMap.size(), 2u);
  // The one press reaches both names through their shared raw entry.
  keys.Press(32);
  input->Update();
  EXPECT_EQ(input->GetTriggered(0, "Jump"), 1.0f);
  EXPECT_EQ(input->GetTriggered(0, "Confirm"), 1.0f);
}

// A script asks every frame; each name a player lacks is told once, naming
// the player.
TEST_F(InputFixture, UnknownNameIsToldOncePerNameAndPlayer)
{
  // Player 1 binds Jump only to pad code 4096; both players lack "Dash", and "jump" in lower case
  // is also treated as unbound.
  Load("Player: 0\n" + NameLine("Jump", 32, 0) + "Player: 1\n" + NameLine("Jump", 0, 4096));
  // 600 frames, each asking every missing name three times, must still yield one line per name and
  // player: 2 names × 2 players = 4.
  for (int frame = 0; frame < 600; ++frame)
  {
    input->Update();
    for (std::uint8_t player : {0, 1})
    {
      EXPECT_EQ(input->GetValue(player, "Dash"), 0.0f);
      EXPECT_EQ(input->GetTriggered(player, "Dash"), 0.0f);
      EXPECT_EQ(input->GetHeld(player, "jump"), 0.0f);
    }
  }
  EXPECT_EQ(CountLogLines("Could not find input name: "), 4);
  for (const char* told : {"Could not find input name: Dash for player 0 (ConfigInput.ini does not bind it",
                           "Could not find input name: Dash for player 1 (", "input name: jump for player 0 (",
                           "input name: jump for player 1 ("})
    EXPECT_EQ(CountLogLines(told), 1) << told;
  EXPECT_EQ(LogLevelOf("Could not find input name: "), 3);
}

// A script that makes names up every frame: the first 256 names are told once
// each and remembered; past them one line says further names go untold, and
// nothing more is kept, however many frames it goes on.
TEST_F(InputFixture, MadeUpNamesPastTheToldBoundCostOneLineAndNoMemory)
{
  const std::size_t told = 256;
  Load("Player: 0\n" + NameLine("Jump", 32, 0));
  InputManager::Player* p = input->players[0];
  // Starts from the names already told, so exactly 256 are remembered before the measured loop.
  for (std::size_t i = p->mToldMissing.size(); i < told; ++i)
    input->GetValue(0, "Made" + std::to_string(i));
  // Reset so that only lines from the loop below are counted.
  ResetLogForTests();
  // Baseline for heap growth across 100,000 new names (20 frames × 5000).
  const double heap = HeapInUse();
  for (int frame = 0; frame < 20; ++frame)
  {
    input->Update();
    for (int i = 0; i < 5000; ++i)
      EXPECT_EQ(input->GetValue(0, "New" + std::to_string(frame * 5000 + i)), 0.0f);
    EXPECT_EQ(input->GetValue(0, "Made" + std::to_string(told - 1)), 0.0f);  // told before, not again
  }
  // Growth under 64 KiB shows the names past the bound are not stored.
  EXPECT_LT(HeapInUse() - heap, 64.0 * 1024);
  EXPECT_EQ(CountLogLines("Could not find input name"), 1);
  // The single line names the first name past the bound, New0, and states the bound of 256.
  EXPECT_EQ(CountLogLines("Could not find input name: New0 for player 0 (ConfigInput.ini does not bind it; 256 "
                          "unbound names were told already, further ones are not told)"),
            1);
  EXPECT_EQ(p->mToldMissing.size(), told);
  keys.Press(32);
  input->Update();
  EXPECT_EQ(input->GetValue(0, "Jump"), 1.0f);  // bound names answer as before
}

// A name whose keyboard or pad entry is gone from the raw map answers {0, 0}.
TEST_F(InputFixture, NameWithoutItsRawEntryLogsAndAnswersZero)
{
  // One round removes the keyboard entry {65, 0}, the other the pad entry {0, 4096}.
  for (Code missing : {Code{65, 0}, Code{0, 4096}})
  {
    input = std::make_unique<InputManager>();
    input->mIsActive = true;
    ResetLogForTests();
    // Player 1 binds Jump to both key 65 and pad code 4096, and both are down, so the lookup goes
    // past the name to the raw entry.
    Load("Player: 1\n" + NameLine("Jump", 65, 4096));
    pads.Connect(0);
    pads.SetButtons(0, 4096);
    keys.Press(65);
    input->Update();
    // Erased after Update, so the next lookup finds the name but not its raw entry.
    input->players[1]->rawFrameInputMap.erase(missing);
    EXPECT_EQ(input->GetValue(1, "Jump"), 0.0f) << missing.kb_code;
    EXPECT_EQ(CountLogLines("ERROR: Could not map [Jump]->[input_code]->[value]"), 1) << missing.kb_code;
    EXPECT_EQ(LogLevelOf("ERROR: Could not map [Jump]"), 3);
  }
}

TEST_F(InputFixture, PlayerIndexOutsideTheTenSlots)
{
  Load("Player: 0\n" + NameLine("Fire", 65, 0));
  keys.Press(65);
  input->Update();
  // Each number is told once however often it is asked for (every frame).
  for (std::uint8_t index :
       {std::uint8_t(10), std::uint8_t(127), std::uint8_t(128), std::uint8_t(200), std::uint8_t(255)})
  {
    ResetLogForTests();
    for (int frame = 0; frame < 100; ++frame)
    {
      EXPECT_EQ(input->GetTriggered(index, "Fire"), 0.0f);
      EXPECT_EQ(input->GetHeld(index, "Fire"), 0.0f);
      EXPECT_EQ(input->GetValue(index, "Fire"), 0.0f);
    }
    // Both the bounds line and the missing-player line are logged once per index over 100 frames
    // of three calls each.
    EXPECT_EQ(CountLogLines("Failed to get player - index out of bounds"), 1) << int(index);
    EXPECT_EQ(CountLogLines("Player does not exist: " + std::to_string(index) + " "), 1) << int(index);
    EXPECT_EQ(LogLevelOf("Failed to get player - index out of bounds"), 3);
    EXPECT_EQ(LogLevelOf("Player does not exist"), 3);
  }
  ResetLogForTests();
  // Slot 5 is in range but was never loaded, so only the missing-player line is logged.
  for (int frame = 0; frame < 100; ++frame)
    EXPECT_EQ(input->GetValue(5, "Fire"), 0.0f);  // empty slot
  EXPECT_EQ(CountLogLines("Failed to get player"), 0);
  EXPECT_EQ(CountLogLines("Player does not exist: 5 "), 1);
}

TEST_F(InputFixture, TenPlayersEachAnswerTheirOwnBinding)
{
  std::string file;
  for (int p = 0; p < 10; ++p)
    file += "Player: " + std::to_string(p) + "\n" + NameLine("Fire", 'A' + p, 0);
  Load(file);
  for (int pressed = 0; pressed < 10; ++pressed)
  {
    keys.ReleaseAll();
    keys.Press('A' + pressed);
    input->Update();
    // Held needs the key down on the previous frame as well, so a second Update is needed before
    // checking GetHeld.
    input->Update();  // a clean frame: nothing else was down last frame
    for (int p = 0; p < 10; ++p)
    {
      EXPECT_EQ(input->GetHeld(static_cast<std::uint8_t>(p), "Fire"), p == pressed ? 1.0f : 0.0f)
          << "player " << p << " key of player " << pressed;
    }
  }
}

// Players 1 to 9 read XInput user indices 0 to 8, each its own pad only.
TEST_F(InputFixture, PadPlayersReadTheirOwnUserIndex)
{
  std::string file;
  for (int p = 1; p < 10; ++p)
    file += "Player: " + std::to_string(p) + "\n" + NameLine("Jump", 0, 4096);
  Load(file);
  for (std::uint32_t pad = 0; pad < XINPUT_MAX_USERS; ++pad)
    pads.Connect(pad);
  for (std::uint32_t pressed = 0; pressed < XINPUT_MAX_USERS; ++pressed)
  {
    for (std::uint32_t pad = 0; pad < XINPUT_MAX_USERS; ++pad)
      pads.SetButtons(pad, pad == pressed ? 4096 : 0);
    input->Update();
    for (int p = 1; p < 10; ++p)
    {
      EXPECT_EQ(input->GetValue(static_cast<std::uint8_t>(p), "Jump"), p == int(pressed) + 1 ? 1.0f : 0.0f)
          << "player " << p << " pad " << pressed;
    }
  }
}

TEST_F(InputFixture, ScriptFunctionsAskTheSingleton)
{
  // The script functions use the singleton, so its active flag is saved and restored around the
  // test.
  InputManager* shared = InputManager::GetInstance();
  bool wasActive = shared->mIsActive;
  shared->mIsActive = true;
  ResetLogForTests();
  // An index of 200 goes through the singleton and logs the bounds line.
  EXPECT_EQ(Input::GetTriggered(200, "Fire"), 0.0f);
  EXPECT_EQ(CountLogLines("Failed to get player - index out of bounds"), 1);
  // An inactive singleton answers 0 without being asked to update.
  shared->mIsActive = false;
  EXPECT_EQ(Input::GetValue(0, "Fire"), 0.0f);
  shared->mIsActive = wasActive;
}

// Mouse position, movement and wheel come from window messages.
TEST_F(InputFixture, MouseMoveDeltaAndWheel)
{
  // MAKELPARAM puts x in the low word and y in the high word.
  auto move = [&](int x, int y) { input->mMouse.HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
  move(100, 50);
  // Deltas are measured from the position at the last Update: 110 - 100 = 10 and 45 - 50 = -5.
  input->Update();  // the frame starts at (100, 50)
  move(110, 45);
  EXPECT_EQ(input->GetMouseX(), 110);
  EXPECT_EQ(input->GetMouseY(), 45);
  EXPECT_EQ(input->GetMouseDeltaX(), 10);
  EXPECT_EQ(input->GetMouseDeltaY(), -5);
  move(-20, 30);  // left of the client area: signed 16-bit
  EXPECT_EQ(input->GetMouseX(), -20);

  struct Wheel
  {
    int delta;
    int y;
  };
  for (Wheel w : {Wheel{120, 300}, Wheel{-120, 12}, Wheel{-360, -4}})
  {
    // The wheel delta sits in the high word of wParam; the cast to uint16 keeps -120 as its two's
    // complement bits.
    WPARAM wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(w.delta)) << 16;
    // lParam's high word (w.y) becomes wheelPosY.
    input->mMouse.HandleMessage(WM_MOUSEWHEEL, wParam, MAKELPARAM(5, w.y));
    EXPECT_EQ(input->GetMouseWheelDeltaY(), w.delta);
    EXPECT_EQ(input->mMouse.wheelPosY, w.y);
    input->Update();
    EXPECT_EQ(input->GetMouseWheelDeltaY(), 0) << "the wheel delta lasts one frame";
  }
}

TEST_F(InputFixture, MouseButtonBitsAndLeave)
{
  struct Step
  {
    UINT message;
    std::uint8_t buttons;
  };
  // The bits expected here are left 1, middle 2 and right 4: left then right gives 5, and adding
  // middle gives 7.
  const Step steps[] = {{WM_LBUTTONDOWN, 1}, {WM_RBUTTONDOWN, 5}, {WM_MBUTTONDOWN, 7},
                        {WM_LBUTTONUP, 6},   {WM_RBUTTONUP, 2},   {WM_MBUTTONUP, 0}};
  std::uint8_t previous = 0;
  for (const Step& s : steps)
  {
    input->mMouse.HandleMessage(s.message, 0, 0);
    EXPECT_EQ(input->mMouse.buttons, s.buttons);
    // prevButtons holds the bits from before each message.
    EXPECT_EQ(input->mMouse.prevButtons, previous);
    previous = s.buttons;
  }
  // Set to 1 first so that the leave message has something to clear.
  input->mMouse.cursorInside = 1;
  input->mMouse.HandleMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(input->mMouse.cursorInside, 0);
}

// The game window hands its activation and mouse messages to the singleton.
TEST(InputWindowMessages, EngineFeedsTheInputManager)
{
  InputManager* shared = InputManager::GetInstance();
  // The singleton's mouse and active flag are saved here and restored at the end, so other tests
  // see them unchanged.
  const InputManager::MouseState savedMouse = shared->mMouse;
  const bool wasActive = shared->mIsActive;
  shared->mMouse = InputManager::MouseState();
  // The fresh MouseState gets its owner again, since the singleton's handlers are reached through
  // it.
  shared->mMouse.owner = shared;
  Engine engine{};
  engine.mAspectRatio = 16.0f / 9.0f;

  // Activation reaches the manager through the engine's window handler.
  engine.HandleMessage(nullptr, WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_TRUE(shared->mIsActive);
  struct Step
  {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int x, y;
    std::uint8_t buttons;
    int wheel;
  };
  // Two notches back, packed into the high word in the same way as in the mouse test.
  const WPARAM wheelBack = static_cast<WPARAM>(static_cast<std::uint16_t>(-240)) << 16;
  // Button and wheel messages leave the position at 120, 45 whatever their lParam carries; only
  // WM_MOUSEMOVE moves it.
  const Step steps[] = {
      {WM_MOUSEMOVE, 0, MAKELPARAM(120, 45), 120, 45, 0, 0},
      {WM_LBUTTONDOWN, 0, MAKELPARAM(120, 45), 120, 45, 1, 0},
      {WM_RBUTTONDOWN, 0, 0, 120, 45, 5, 0},
      {WM_MBUTTONDOWN, 0, 0, 120, 45, 7, 0},
      {WM_LBUTTONUP, 0, 0, 120, 45, 6, 0},
      {WM_RBUTTONUP, 0, 0, 120, 45, 2, 0},
      {WM_MBUTTONUP, 0, 0, 120, 45, 0, 0},
      {WM_MOUSEWHEEL, wheelBack, MAKELPARAM(700, 500), 120, 45, 0, -240},
  };
  for (const Step& s : steps)
  {
    engine.HandleMessage(nullptr, s.message, s.wParam, s.lParam);
    EXPECT_EQ(shared->GetMouseX(), s.x) << s.message;
    EXPECT_EQ(shared->GetMouseY(), s.y) << s.message;
    EXPECT_EQ(shared->mMouse.buttons, s.buttons) << s.message;
    EXPECT_EQ(shared->GetMouseWheelDeltaY(), s.wheel) << s.message;
  }
  EXPECT_EQ(shared->mMouse.wheelPosY, 500);
  shared->mMouse.cursorInside = 1;
  engine.HandleMessage(nullptr, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(shared->mMouse.cursorInside, 0);

  engine.HandleMessage(nullptr, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(shared->mIsActive);
  // While inactive, button messages leave the button bits unchanged and the position stays at 120.
  engine.HandleMessage(nullptr, WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(shared->mMouse.buttons, 0) << "ignored while inactive";
  EXPECT_EQ(shared->mMouse.x, 120);

  shared->mMouse = savedMouse;
  shared->mIsActive = wasActive;
}

TEST_F(InputFixture, InactiveWindowFreezesInputAndAnswersZero)
{
  Load("Player: 0\n" + NameLine("Fire", 65, 0));
  input->mMouse.HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 60));
  keys.Press(65);
  input->Update();
  // Two Updates so that Fire counts as held.
  input->Update();
  ASSERT_EQ(input->GetHeld(0, "Fire"), 1.0f);

  // While inactive, mouse messages are dropped and Update does not sample the keys.
  input->mIsActive = false;
  input->mMouse.HandleMessage(WM_LBUTTONDOWN, 0, 0);
  input->mMouse.HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(90, 90));
  keys.Release(65);
  input->Update();
  EXPECT_EQ(input->GetValue(0, "Fire"), 0.0f);
  // GetMouseX answers 0 while inactive, even though the stored x keeps 40.
  EXPECT_EQ(input->GetMouseX(), 0);
  EXPECT_EQ(input->mMouse.buttons, 0);
  EXPECT_EQ(input->mMouse.x, 40) << "the position stays while inactive";

  input->mIsActive = true;
  EXPECT_EQ(input->GetHeld(0, "Fire"), 1.0f) << "values continue from where they stopped";
  // The first active Update then sees the key released.
  input->Update();
  EXPECT_EQ(input->GetHeld(0, "Fire"), 0.0f);
}

TEST_F(InputFixture, DisableGuardRestoresOnlyWhatWasActive)
{
  InputManager* shared = InputManager::GetInstance();
  bool wasActive = shared->mIsActive;
  // The guard clears the flag while it lives and on leaving puts back the value it found, so false
  // stays false.
  for (bool before : {true, false})
  {
    shared->mIsActive = before;
    {
      InputDisableGuard guard;
      EXPECT_FALSE(shared->mIsActive);
    }
    EXPECT_EQ(shared->mIsActive, before);
  }
  shared->mIsActive = wasActive;
}

// The radial dead zone: magnitude 8000 of 32767, outputs along the stick.
TEST(RawGamepadDeadZone, Figures)
{
  struct Row
  {
    std::int16_t x, y;
    float outX, outY;
  };
  // At full diagonal deflection the output is clamped to length 1 and split equally, about 0.7071
  // on each axis.
  const float kHalfDiagonal = std::sqrt(0.5f);
  // For example 16000 gives (16000 - 8000) / (32767 - 8000) ≈ 0.323; (5000, 5000) has a length of
  // about 7071, inside 8000, so it gives 0; -32768 is clamped to -1.
  const Row rows[] = {
      {16000, 0, (16000.0f - 8000.0f) / 24767.0f, 0.0f},
      {0, -16000, 0.0f, -(16000.0f - 8000.0f) / 24767.0f},
      {5000, 5000, 0.0f, 0.0f},
      {8000, 0, 0.0f, 0.0f},
      {32767, 32767, kHalfDiagonal, kHalfDiagonal},
      {-32768, 0, -1.0f, 0.0f},
      {32767, 0, 1.0f, 0.0f},
  };
  for (const Row& r : rows)
  {
    // Starts at 9 so that a zero output shows the values were written.
    float x = 9, y = 9;
    InputManager::RawGamepad::DeadZone(r.x, r.y, x, y);
    EXPECT_NEAR(x, r.outX, 1e-4f) << r.x << "," << r.y;
    EXPECT_NEAR(y, r.outY, 1e-4f) << r.x << "," << r.y;
  }
}

TEST_F(InputFixture, PadButtonsAndSticksReachPlayerOne)
{
  // Codes 0x8001 to 0x8004 read the four stick axes in SetSticks' argument order, as the results
  // below show; Shoulders binds two button bits.
  Load("Player: 1\n" + NameLine("Jump", 0, XINPUT_GAMEPAD_A) + NameLine("MoveX", 0, 0x8001) +
       NameLine("MoveY", 0, 0x8002) + NameLine("AimX", 0, 0x8003) + NameLine("AimY", 0, 0x8004) +
       NameLine("Shoulders", 0, XINPUT_GAMEPAD_LEFT_SHOULDER | XINPUT_GAMEPAD_RIGHT_SHOULDER));
  pads.Connect(0);
  pads.SetButtons(0, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_RIGHT_SHOULDER);
  pads.SetSticks(0, 32767, 0, 0, -32768);
  input->Update();
  EXPECT_EQ(input->GetTriggered(1, "Jump"), 1.0f);
  // Only the right shoulder is down, yet the value is 1.
  EXPECT_EQ(input->GetValue(1, "Shoulders"), 1.0f) << "any shared bit counts";
  EXPECT_NEAR(input->GetValue(1, "MoveX"), 1.0f, 1e-4f);
  EXPECT_EQ(input->GetValue(1, "MoveY"), 0.0f);
  EXPECT_EQ(input->GetValue(1, "AimX"), 0.0f);
  EXPECT_NEAR(input->GetValue(1, "AimY"), -1.0f, 1e-4f);
  // The pad source is the last entry in the player's input list.
  auto* pad = dynamic_cast<InputManager::RawGamepad*>(input->players[1]->input.back());
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->mControllerIndex, 0);
  EXPECT_TRUE(pad->mConnected);
  XINPUT_STATE state;
  // The packet number matches the one XInput reports for the same pad.
  ASSERT_EQ(XInputGetState(0, &state), XINPUT_ERROR_SUCCESS);
  EXPECT_EQ(pad->mPacketNumber, state.dwPacketNumber);
}

TEST_F(InputFixture, StickTriggersFromHalfDeflectionButNeverWhenNegative)
{
  Load("Player: 1\n" + NameLine("Right", 0, 0x8001));
  pads.Connect(0);
  struct Frame
  {
    std::int16_t x;
    float triggered;
  };
  // Half deflection, beyond (last value 0.5 rounds down to 0: fires again),
  // full, then the negative side.
  const Frame frames[] = {{20384, 1.0f}, {32767, 1.0f}, {32767, 0.0f}, {-32767, 0.0f}, {-32767, 0.0f}};
  for (const Frame& f : frames)
  {
    pads.SetSticks(0, f.x, 0, 0, 0);
    input->Update();
    EXPECT_EQ(input->GetTriggered(1, "Right") > 0.0f, f.triggered > 0.0f) << f.x;
  }
}

TEST_F(InputFixture, KeyHidesThePadForTheSameName)
{
  Load("Player: 1\n" + NameLine("Jump", 65, 4096));
  pads.Connect(0);
  struct Frame
  {
    bool key, pad;
    float value;
  };
  const Frame frames[] = {
      {true, false, 1}, {true, true, 1},   {true, false, 1},  // the key wins whatever the pad does
      {false, true, 0},                                       // key pair {0, 1}: still the key's
      {false, true, 1}, {false, false, 0},                    // then the pad's
  };
  for (size_t i = 0; i < std::size(frames); ++i)
  {
    // The pad keeps its button for the fourth frame, yet the value is still the key's 0.
    frames[i].key ? keys.Press(65) : keys.Release(65);
    pads.SetButtons(0, frames[i].pad ? 4096 : 0);
    input->Update();
    EXPECT_EQ(input->GetValue(1, "Jump"), frames[i].value) << "frame " << i;
  }
}

TEST_F(InputFixture, PadUnpluggedAndPluggedLogsOnceEach)
{
  // Player 2 reads pad user index 1.
  Load("Player: 2\n" + NameLine("Jump", 0, 4096));
  input->Update();  // never connected: nothing to report
  EXPECT_EQ(CountLogLines("connect controller"), 0);
  pads.Connect(1);
  pads.SetButtons(1, 4096);
  // The "found" line is logged at level 2 once, even over two Updates.
  input->Update();
  input->Update();
  EXPECT_EQ(CountLogLines("1 Controller Found!"), 1);
  EXPECT_EQ(input->GetHeld(2, "Jump"), 1.0f);

  // Unplugs pad 1; two Updates still give a single reconnect line at level 3.
  pads.Connect(1, false);
  input->Update();
  input->Update();
  EXPECT_EQ(CountLogLines("Please (re)connect controller 1!"), 1);
  EXPECT_EQ(LogLevelOf("Please (re)connect controller 1!"), 3);
  EXPECT_EQ(LogLevelOf("1 Controller Found!"), 2);
  EXPECT_EQ(input->GetHeld(2, "Jump"), 1.0f) << "raw values keep their last state";

  // Plugging it back in logs the "found" line again, bringing the count to 2.
  pads.Connect(1);
  input->Update();
  EXPECT_EQ(CountLogLines("1 Controller Found!"), 2);
}

// A pad plugged in and pulled out while the game runs, through SDL's
// controllers (a virtual one) rather than injected states.
TEST(InputPadHotPlug, SdlPadIsFoundReadAndLost)
{
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  XINPUT_STATE state;
  std::uint32_t index = 0;  // the first free user index (a real pad may hold one)
  // Finds the first user index with no pad, stopping at the last index.
  while (index < XINPUT_MAX_USERS - 1 && XInputGetState(index, &state) == XINPUT_ERROR_SUCCESS)
    ++index;
  ASSERT_EQ(XInputGetState(index, &state), XINPUT_ERROR_DEVICE_NOT_CONNECTED);
  gConsoleEnabled = true;
  ResetLogForTests();
  InputManager input;
  input.mIsActive = true;
  // Player index + 1 reads that user index.
  std::istringstream file("Player: " + std::to_string(index + 1) + "\n" + NameLine("Jump", 0, XINPUT_GAMEPAD_A));
  input.LoadFrom(file);
  const auto player = static_cast<std::uint8_t>(index + 1);
  const std::string id = std::to_string(index);
  input.Update();

  // Returns the SDL device index, which is negative on failure.
  const int device = AttachVirtualPad("Brivel hot-plug pad");
  ASSERT_GE(device, 0) << SDL_GetError();
  input.Update();
  EXPECT_EQ(CountLogLines(id + " Controller Found!"), 1);
  // Open now that the pad layer holds it.
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  // Presses A on the virtual joystick; SDL_GameControllerUpdate passes the state on before Update
  // reads it.
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_GameControllerUpdate();
  input.Update();
  EXPECT_EQ(input.GetTriggered(player, "Jump"), 1.0f);

  // Detaching gives one reconnect line and no second "found" line.
  SDL_JoystickDetachVirtual(device);
  SDL_GameControllerUpdate();
  input.Update();
  input.Update();
  EXPECT_EQ(CountLogLines("Please (re)connect controller " + id + "!"), 1);
  EXPECT_EQ(CountLogLines(id + " Controller Found!"), 1);
  // Leaves an empty log for later tests.
  ResetLogForTests();
}

TEST_F(InputFixture, KeyboardPlayerVersusPadPlayer)
{
  // Player 1 has both a key (66) and a pad binding.
  Load("Player: 0\n" + NameLine("Fire", 65, 0) + "Player: 1\n" + NameLine("Fire", 66, 4096));
  // Before any Update, player 0 counts as a keyboard player.
  EXPECT_TRUE(input->IsPlayerUsingKeyboard(0));
  input->Update();
  EXPECT_TRUE(input->IsPlayerUsingKeyboard(1)) << "no pad connected yet";
  pads.Connect(0);
  input->Update();
  // Once its pad is connected, player 1 no longer counts as a keyboard player; unloaded player 7
  // answers false.
  EXPECT_FALSE(input->IsPlayerUsingKeyboard(1));
  EXPECT_FALSE(input->IsPlayerUsingKeyboard(7));
  input->mIsActive = false;
  EXPECT_TRUE(input->IsPlayerUsingKeyboard(0)) << "answers while input is inactive";
}

TEST(InputCodeOrder, PadCodesFirstThenKeyboardBySignedCode)
{
  // The pad half is compared first and a pad code of 0 sorts last, so {0, 1} and {99, 1} come
  // before any keyboard-only code.
  EXPECT_TRUE((Code{0, 1} < Code{0, 0}));
  EXPECT_TRUE((Code{99, 1} < Code{-5, 0}));
  // Pad codes in ascending order: 4096 comes before 0x8001.
  EXPECT_TRUE((Code{0, 4096} < Code{0, 0x8001}));
  // With pad code 0, keyboard codes compare as signed values, so -1 comes before 17.
  EXPECT_TRUE((Code{-1, 0} < Code{17, 0}));
  // Same pad code: the same key whatever the keyboard half says.
  EXPECT_FALSE((Code{3, 4096} < Code{9, 4096}));
  EXPECT_FALSE((Code{9, 4096} < Code{3, 4096}));
}

TEST(PlayerSources, BitsAndOutOfRange)
{
  // A new player starts with one source; the pad source created below takes controller index 3 - 1
  // = 2.
  InputManager::Player player(3, false);
  EXPECT_EQ(player.input.size(), 1u);
  // Adding source 1 twice, then source 0, which is already present, leaves two sources, with bits
  // 0 and 1 set (3).
  player.AddInputSource(1);
  player.AddInputSource(1);
  player.AddInputSource(0);
  EXPECT_EQ(player.input.size(), 2u);
  EXPECT_EQ(player.currentInputSourceNum.to_ulong(), 3u);
  auto* pad = dynamic_cast<InputManager::RawGamepad*>(player.input.back());
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->mControllerIndex, 2);
  // A source number past the bitset's range throws out_of_range.
  EXPECT_THROW(player.AddInputSource(4), std::out_of_range);
}

}  // namespace
