/*
 * Tests how InputManager reads its settings text, ConfigInput.ini. InputFixture tests pass text
 * through Load, which wraps it in a stream for LoadFrom. They then inspect the players array, each
 * player's nameMap, rawFrameInputMap and input sources, and the captured log. SettingsFileTest
 * moves the working directory into a temporary folder for each process, so the manager's own Load
 * finds or misses a real file there. Players and log lines carry over between loads, so tests that
 * load again first replace input or reset the log.
 */
#include "InputTestSupport.h"

#include "objects/QuarnException.h"
#include "services/RawGamepad.h"
#include "services/RawPC.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Code = InputManager::INPUT_CODE;

TEST_F(InputFixture, GoodFileDeclaresPlayersAndBindings)
{
  // Player 0 binds Ctrl to key 17 and Jump to pad code 4096. Player 1's MoveX line starts with a
  // tab and ends with extra words, and it is still read.
  Load(
      "# players of the test\n"
      "\n"
      "Player: 0\n" +
      NameLine("Ctrl", 17, 0) + NameLine("Jump", 32, 4096) + "Player: 1\n" + NameLine("Jump", 0, 4096) +
      "\tMoveX  Key: 37 Gamepad: 32769 trailing words\n");
  InputManager::Player* zero = input->players[0];
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->mIndex, 0);
  // The bitset value 1 means only bit 0 is set. Player 0 gets no pad source even though its Jump
  // binds a pad code.
  EXPECT_EQ(zero->currentInputSourceNum.to_ulong(), 1u) << "player 0 is keyboard only";
  ASSERT_EQ(zero->input.size(), 1u);
  EXPECT_NE(dynamic_cast<InputManager::RawPC*>(zero->input.front()), nullptr);
  const auto& ctrl = zero->nameMap.at("Ctrl");
  EXPECT_EQ(ctrl.kb_key.kb_code, 17);
  EXPECT_EQ(ctrl.kb_key.gb_code, 0);
  EXPECT_EQ(ctrl.gp_button.kb_code, 0);
  EXPECT_EQ(ctrl.gp_button.gb_code, 0);
  // One binding's key code and pad code become two separate keys here, {17, 0} and {0, 4096}.
  EXPECT_EQ(zero->rawFrameInputMap.count(Code{17, 0}), 1u);
  EXPECT_EQ(zero->rawFrameInputMap.count(Code{0, 4096}), 1u);

  InputManager::Player* one = input->players[1];
  ASSERT_NE(one, nullptr);
  // Here 3 means bits 0 and 1 are set: the keyboard source plus a pad.
  EXPECT_EQ(one->currentInputSourceNum.to_ulong(), 3u);
  auto* pad = dynamic_cast<InputManager::RawGamepad*>(one->input.back());
  ASSERT_NE(pad, nullptr);
  // Player 1 gets pad 0, one below its number, as player 9 gets pad 8 further down.
  EXPECT_EQ(pad->mControllerIndex, 0);
  // The injected pads start with nothing connected.
  EXPECT_FALSE(pad->mConnected);
  // 32769, written in decimal in the file, equals 0x8001.
  EXPECT_EQ(one->nameMap.at("MoveX").gp_button.gb_code, 0x8001);
  EXPECT_EQ(one->nameMap.at("MoveX").kb_key.kb_code, 37);
  for (int p = 2; p < InputManager::kMaxPlayers; ++p)
    EXPECT_EQ(input->players[p], nullptr);
}

TEST_F(InputFixture, PlayerLinesThatDeclareNothing)
{
  // Player 12 and Player -1 declare nobody. After Player 3 reads A, Player 42 declares nobody, so
  // B belongs to no player.
  Load(
      "#Player: 1\n"  // a comment, whatever follows the #
      "Player: 12\n"  // out of range: logged
      "Player: -1\n"  // likewise
      "Player: 3\n" +
      NameLine("A", 65, 0) + "Player: 42\n" +  // logged: the names below belong to nobody
      NameLine("B", 66, 0));
  // The commented "#Player: 1" line creates no player.
  EXPECT_EQ(input->players[1], nullptr);
  ASSERT_NE(input->players[3], nullptr);
  EXPECT_EQ(input->players[3]->nameMap.size(), 1u);
  EXPECT_EQ(input->players[3]->nameMap.count("B"), 0u);
  int players = 0;
  for (auto* p : input->players)
    players += p != nullptr;
  EXPECT_EQ(players, 1);
}

// A player line that declares nobody is logged with its number, and its name
// lines are skipped up to the next valid player line, never given to the
// player before it.
TEST_F(InputFixture, PlayerLineThatDeclaresNobodySkipsItsNames)
{
  struct Row
  {
    std::string line;
    std::string logged;
  };
  // The 20-digit number is reported as 4294967295, so an overflowing value saturates at the
  // largest 32-bit unsigned value instead of wrapping. A sign, trailing letters or a second number
  // count as "not a number"; no digits at all counts as "too short".
  const Row rows[] = {
      {"Player: 99", "player 99 out of range (0 to 9)"},
      {"Player: 10", "player 10 out of range (0 to 9)"},
      {"Player:12", "player 12 out of range (0 to 9)"},
      {"Player: 99999999999999999999", "player 4294967295 out of range (0 to 9)"},
      {"Player: -1", "player not a number"},
      {"Player: +2", "player not a number"},
      {"Player: 3x", "player not a number"},
      {"Player: 3 4", "player not a number"},
      {"Player:", "player too short"},
      {"Player: two", "player not a number"},
  };
  for (const Row& r : rows)
  {
    // Each row gets an empty log and a new manager; reloading players 0 and 2 into the old manager
    // would throw as duplicates.
    ResetLogForTests();
    input = std::make_unique<InputManager>();
    Load("Player: 0\n" + NameLine("Fire", 70, 0) + r.line + "\n" + NameLine("Dash", 68, 0) + "Player: 2\n" +
         NameLine("Jump", 32, 4096));
    EXPECT_EQ(CountLogLines("ConfigInput.ini line 3: " + r.logged + ", its name lines are skipped"), 1) << r.line;
    ASSERT_NE(input->players[0], nullptr) << r.line;
    // Dash follows the bad line and must not fall to player 0, the last valid player.
    EXPECT_EQ(input->players[0]->nameMap.count("Dash"), 0u) << r.line;
    EXPECT_EQ(input->players[0]->nameMap.size(), 1u) << r.line;
    ASSERT_NE(input->players[2], nullptr) << r.line;
    EXPECT_EQ(input->players[2]->nameMap.count("Jump"), 1u) << "reading resumes at the next player: " << r.line;
  }
}

TEST_F(InputFixture, PlayerNumberIsEveryDigitAfterTheColon)
{
  // "Player:12" is player 12, not player 1 from its first digit. The space after the colon is
  // optional, and tabs, spaces and a carriage return around 5 are dropped.
  Load("Player:12\n" + NameLine("A", 65, 0) + "Player:7\n" + NameLine("B", 66, 0) + "Player: \t5 \t\r\n" +
       NameLine("C", 67, 0));
  EXPECT_EQ(input->players[1], nullptr);
  EXPECT_EQ(input->players[2], nullptr);
  ASSERT_NE(input->players[7], nullptr);
  EXPECT_EQ(input->players[7]->nameMap.size(), 1u);
  ASSERT_NE(input->players[5], nullptr);
  EXPECT_EQ(input->players[5]->nameMap.count("C"), 1u);
}

TEST_F(InputFixture, NameBeforeAnyPlayerThrows)
{
  try
  {
    // A name line before any player line is an error, unlike name lines after an invalid player
    // line.
    Load("# no player yet\n" + NameLine("Jump", 32, 0));
    FAIL() << "no exception";
  }
  catch (const QuarnException& e)
  {
    EXPECT_STREQ(e.what(), "InputManager::Load - No player specified before name map value was set");
  }
  // After a player line out of range the names are skipped, not an error.
  input = std::make_unique<InputManager>();
  // Player 10 is out of range, so its Jump line is skipped and no slot is filled.
  EXPECT_NO_THROW(Load("Player: 10\n" + NameLine("Jump", 32, 0)));
  for (auto* p : input->players)
    EXPECT_EQ(p, nullptr);
}

TEST_F(InputFixture, DuplicatePlayerThrowsAndKeepsTheFirst)
{
  Load("Player: 4\n" + NameLine("A", 65, 0));
  InputManager::Player* first = input->players[4];
  try
  {
    Load("# again\n\nPlayer: 4\n");
    FAIL() << "no exception";
  }
  catch (const QuarnException& e)
  {
    EXPECT_STREQ(e.what(), "Duplicate Player Added (ConfigInput.ini line 3)");
  }
  // The Player object from the first load is the one kept.
  EXPECT_EQ(input->players[4], first);
}

// AddPlayer on its own: ten slots, nothing written outside them.
TEST_F(InputFixture, AddPlayerFillsOnlyTheTenSlots)
{
  // Each of these indexes is logged and does not throw.
  for (int index : {-1, 10, 255, 100000})
  {
    ResetLogForTests();
    EXPECT_NO_THROW(input->AddPlayer(index, true)) << index;
    EXPECT_EQ(CountLogLines("Failed to add player - index out of bounds"), 1) << index;
  }
  // The array keeps its ten slots, and every one is still empty.
  EXPECT_EQ(input->players.size(), 10u);
  for (auto* p : input->players)
    EXPECT_EQ(p, nullptr);
  input->AddPlayer(9, true);
  ASSERT_NE(input->players[9], nullptr);
  // With true, player 9 gets a RawGamepad at the back of its input list.
  auto* pad = dynamic_cast<InputManager::RawGamepad*>(input->players[9]->input.back());
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->mControllerIndex, 8);
  // Adding a player to an occupied slot throws whatever the second argument.
  EXPECT_THROW(input->AddPlayer(9, false), QuarnException);
}

TEST_F(InputFixture, DuplicateNameKeepsTheFirstBinding)
{
  // The second Jump is logged and dropped, and its key code 87 never reaches rawFrameInputMap.
  Load("Player: 0\n" + NameLine("Jump", 32, 0) + NameLine("Jump", 87, 0));
  EXPECT_EQ(CountLogLines("Input name exists - did not add"), 1);
  EXPECT_EQ(input->players[0]->nameMap.at("Jump").kb_key.kb_code, 32);
  EXPECT_EQ(input->players[0]->rawFrameInputMap.count(Code{87, 0}), 0u);
}

TEST_F(InputFixture, BrokenLinesAreLoggedWithTheirNumberAndSkipped)
{
  struct Row
  {
    std::string line;
    std::string problem;
  };
  // Missing fields, even with only spaces left, give "too short". Letters or a minus give "not a
  // number", and a key code beyond int range gives "code out of range". Errors in the labels are
  // reported by the width of the separator before each code.
  const Row rows[] = {
      {"Jump", "too short"},
      {"Jump  Key:", "too short"},
      {"Jump  Key: 32", "too short"},
      {"Jump  Key: 32 Gamepad:", "too short"},
      {"Jump  Key: 32 Gamepad:   ", "too short"},
      {"Jump  Key: ab Gamepad: 0", "not a number"},
      {"Jump  Key: 32 Gamepad: x1", "not a number"},
      {"Jump  Key: -3 Gamepad: 0", "not a number"},
      {"Jump  Key: 99999999999 Gamepad: 0", "code out of range"},
      // A separator one character short reads the code from its second digit.
      {"Jump Key:32 Button: 0", "the separator before the key code is not 6 characters wide"},
      {"Jump Key: 32 Button:4096", "the separator before the button code is not 9 characters wide"},
      {"Jump Ky: 32 Button: 0", "the separator before the key code is not 6 characters wide"},
      {"   ", "too short"},
  };
  for (const Row& r : rows)
  {
    ResetLogForTests();
    input = std::make_unique<InputManager>();
    // Set again because the fresh manager replaces the one the fixture's SetUp prepared.
    input->mIsActive = true;
    Load("Player: 0\n" + NameLine("Fire", 70, 0) + r.line + "\n" + NameLine("Dash", 68, 0));
    EXPECT_EQ(CountLogLines("ConfigInput.ini line 3: " + r.problem + ", line skipped: \"" + r.line + "\""), 1)
        << r.line;
    // Two entries here means both Fire and Dash were read.
    EXPECT_EQ(input->players[0]->nameMap.size(), 2u) << "the lines around it are read: " << r.line;
    EXPECT_EQ(input->players[0]->nameMap.count("Jump"), 0u) << r.line;
  }
}

TEST_F(InputFixture, WindowsLineEndsAreAccepted)
{
  // Blank and comment lines end in CR LF as well.
  Load(
      "Player: 0\r\n\r\n# note\r\n"
      "Fire  Key: 70 Gamepad: 0\r\n");
  ASSERT_NE(input->players[0], nullptr);
  EXPECT_EQ(input->players[0]->nameMap.at("Fire").kb_key.kb_code, 70);
  // No log line at all containing "line" means nothing was reported against a line number.
  EXPECT_EQ(CountLogLines("line"), 0);
}

// Load reads the file in the working directory.
class SettingsFileTest : public InputFixture
{
protected:
  void SetUp() override
  {
    InputFixture::SetUp();
    previous = std::filesystem::current_path();
    // The process id in the folder name keeps test processes running at once from sharing a
    // folder.
    dir = std::filesystem::temp_directory_path() / ("brivel_input_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Load reads ConfigInput.ini from the working directory, so the test changes into the empty
    // folder.
    std::filesystem::current_path(dir);
  }
  void TearDown() override
  {
    // The old directory is restored before the folder is removed, so the process is not left in a
    // deleted folder.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    InputFixture::TearDown();
  }
  std::filesystem::path previous, dir;
};

TEST_F(SettingsFileTest, MissingFileLeavesNoPlayers)
{
  input->Load();
  EXPECT_EQ(CountLogLines("ERROR: ConfigInput.ini not found, not loading any input settings"), 1);
  for (auto* p : input->players)
    EXPECT_EQ(p, nullptr);
  // The missing player 0 was reported once during Load, so looking it up adds no "Player does not
  // exist" line.
  EXPECT_EQ(input->GetValue(0, "Ctrl"), 0.0f);
  EXPECT_EQ(CountLogLines("ConfigInput.ini declares no player 0"), 1);
  EXPECT_EQ(CountLogLines("Player does not exist"), 0) << "player 0 was told at start";
  EXPECT_EQ(input->GetValue(1, "Jump"), 0.0f);
  // Player 1 was not reported at start, so this look-up logs once.
  EXPECT_EQ(CountLogLines("Player does not exist: 1 "), 1);
}

// The names the engine asks player 0 for each frame (Ctrl, Alt and Del for
// the minimise rule, MouseLClick for the click to objects): what the file
// lacks is told once at start, naming the file, the player and what the name
// does, and the engine's look-ups over many frames add nothing.
TEST_F(SettingsFileTest, EngineNamesTheFileLacksAreToldOnceAtStart)
{
  // The four names the engine asks player 0 for, with the key codes the sample file gives them.
  const std::string all =
      NameLine("Ctrl", 17, 0) + NameLine("Alt", 18, 0) + NameLine("Del", 46, 0) + NameLine("MouseLClick", 1, 0);
  struct
  {
    const char* name;
    std::string file;  // empty: no file at all
    std::vector<std::string> told;
  } cases[] = {
      {"all four", "Player: 0\n" + all, {}},
      {"none",
       "Player: 0\n" + NameLine("Jump", 32, 0),
       {"ConfigInput.ini binds no Ctrl, Alt, Del for player 0, so this stays silent: Ctrl+Alt+Del held together "
        "minimises the window",
        "ConfigInput.ini binds no MouseLClick for player 0, so this stays silent: a left click reaches the object "
        "under the mouse"}},
      {"no Del",
       "Player: 0\n" + NameLine("Ctrl", 17, 0) + NameLine("Alt", 18, 0) + NameLine("MouseLClick", 1, 0),
       {"ConfigInput.ini binds no Del for player 0, so this stays silent: Ctrl+Alt+Del"}},
      {"only player 1", "Player: 1\n" + all, {"ConfigInput.ini declares no player 0, so the engine's own inputs"}},
      {"no file", "", {"ConfigInput.ini declares no player 0, so the engine's own inputs"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    input = std::make_unique<InputManager>();
    input->mIsActive = true;
    ResetLogForTests();
    // Each case starts with no file, and the case's file is written only when its text is not
    // empty.
    std::filesystem::remove(dir / "ConfigInput.ini");
    if (!c.file.empty())
      std::ofstream(dir / "ConfigInput.ini") << c.file;
    input->Load();
    // Across 600 frames of Update and look-ups, nothing may be logged beyond the notices from
    // start-up.
    for (int frame = 0; frame < 600; ++frame)
    {
      input->Update();
      // As the frame loop and the camera ask.
      for (const char* name : {"Ctrl", "Alt", "Del"})
        EXPECT_EQ(input->GetHeld(0, name), 0.0f);
      EXPECT_EQ(input->GetTriggered(0, "MouseLClick"), 0.0f);
    }
    for (const std::string& line : c.told)
    {
      EXPECT_EQ(CountLogLines(line), 1) << line;
      // Each start-up notice is logged at level 2.
      EXPECT_EQ(LogLevelOf(line), 2) << line;
    }
    // The notices found equal the expected ones, so none was repeated and none added.
    EXPECT_EQ(CountLogLines("for player 0, so this stays silent") + CountLogLines("declares no player 0"),
              static_cast<int>(c.told.size()));
    EXPECT_EQ(CountLogLines("Could not find input name"), 0);
    EXPECT_EQ(CountLogLines("Player does not exist"), 0);
  }
}

// A settings file that is no regular file is refused at once with its reason:
// a pipe would block start-up and /dev/zero would fill the memory.
TEST_F(SettingsFileTest, SettingsFileThatIsNoRegularFileIsRefused)
{
  struct
  {
    const char* name;
    // Each function puts something other than a regular file at the settings path in the working
    // directory.
    void (*make)();
  } cases[] = {
      {"a pipe", [] { ASSERT_EQ(::mkfifo("ConfigInput.ini", 0600), 0); }},
      {"a link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", "ConfigInput.ini"); }},
      {"a folder", [] { std::filesystem::create_directory("ConfigInput.ini"); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    c.make();
    // Load must return with the refusal, not block on the pipe or read /dev/zero without end.
    input->Load();
    EXPECT_EQ(CountLogLines("ERROR: ConfigInput.ini cannot be read (not a regular file), not loading any input "
                            "settings"),
              1);
    for (auto* p : input->players)
      EXPECT_EQ(p, nullptr);
    // This removes the pipe, the link itself (not /dev/zero) or the folder before the next case.
    std::filesystem::remove_all("ConfigInput.ini");
  }
}

// Start-up tells which of the players' pads are there; from then on only the
// changes are told, each once.
TEST_F(SettingsFileTest, PadsAtStartAreToldThenOnlyTheirChanges)
{
  // Players 1 and 3 get pads 0 and 2, by the one-below rule.
  std::ofstream(dir / "ConfigInput.ini") << "Player: 0\n" + NameLine("Jump", 32, 0) + "Player: 1\n" +
                                                NameLine("Jump", 0, 4096) + "Player: 3\n" + NameLine("Jump", 0, 4096);
  // Pad 2 is connected before Load and pad 0 is not, so the start-up line names one of each.
  pads.Connect(2);
  input->Load();
  EXPECT_EQ(CountLogLines("] Game pads at start: pad 0 (player 1) not connected, pad 2 (player 3) connected"), 1);
  EXPECT_EQ(LogLevelOf("Game pads at start"), 1);
  // Two Updates with no change must log nothing new.
  input->Update();
  input->Update();
  EXPECT_EQ(CountLogLines("Controller Found!"), 0) << "the pad at start was told already";
  EXPECT_EQ(CountLogLines("connect controller"), 0) << "a pad never there is not lost";

  // Pad 2 is lost and pad 0 appears. Each change is logged once over the two Updates, and the
  // start-up line is not repeated.
  pads.Connect(2, false);
  pads.Connect(0);
  input->Update();
  input->Update();
  EXPECT_EQ(CountLogLines("Please (re)connect controller 2!"), 1);
  EXPECT_EQ(CountLogLines("0 Controller Found!"), 1);
  EXPECT_EQ(CountLogLines("Game pads at start"), 1);
}

TEST_F(SettingsFileTest, NoPadLineWithoutPadPlayers)
{
  std::ofstream(dir / "ConfigInput.ini") << "Player: 0\n" + NameLine("Jump", 32, 0);
  input->Load();
  // Player 0 is keyboard only, so no "Game pads" line is written.
  EXPECT_EQ(CountLogLines("Input player 0: keyboard, 1 named inputs"), 1);
  EXPECT_EQ(CountLogLines("Game pads"), 0);
}

TEST_F(SettingsFileTest, SampleGameFileDefinesWhatTheEngineAsks)
{
  std::filesystem::copy_file(std::filesystem::path(BRIVEL_SOURCE_DIR) / "ConfigInput.ini", dir / "ConfigInput.ini");
  ASSERT_NO_THROW(input->Load());
  // No log line names the file, so no line of it was reported as broken.
  EXPECT_EQ(CountLogLines("ConfigInput.ini"), 0) << "no line of the sample file is broken";
  InputManager::Player* zero = input->players[0];
  ASSERT_NE(zero, nullptr);
  const std::pair<const char*, int> engineNames[] = {{"Ctrl", 17}, {"Alt", 18}, {"Del", 46}, {"MouseLClick", 1}};
  for (const auto& [name, code] : engineNames)
  {
    ASSERT_EQ(zero->nameMap.count(name), 1u) << name;
    EXPECT_EQ(zero->nameMap.at(name).kb_key.kb_code, code) << name;
  }
  int padPlayers = 0;
  // At least one of players 1 to 9 is declared, besides player 0.
  for (int p = 1; p < InputManager::kMaxPlayers; ++p)
    padPlayers += input->players[p] != nullptr;
  EXPECT_GE(padPlayers, 1);
}

// The game itself, headless, reads the sample file and names its players.
TEST_F(SettingsFileTest, EngineStartsWithTheSampleFileAndLogsItsPlayers)
{
  namespace fs = std::filesystem;
  // The engine executable is optional in a build directory, so the test is skipped without it.
  if (!fs::exists(BRIVEL_EXE))
    GTEST_SKIP() << "brivel is not built in this build directory";
  const fs::path source = BRIVEL_SOURCE_DIR;
  for (const char* file : {"Config.ini", "ConfigInput.ini"})
    fs::copy(source / file, dir / file);
  fs::copy(source / "Assets", dir / "Assets", fs::copy_options::recursive);
  // DISPLAY and WAYLAND_DISPLAY are removed from the engine's environment, and all its output goes
  // to run.log in the temporary folder.
  const std::string command = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY BRIVEL_FRAMES=10 '" +
                              BRIVEL_EXE + "' > run.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir / "run.log");
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(output.find("] Input player 0: keyboard, "), std::string::npos) << output;
  EXPECT_NE(output.find("] Input player 1: keyboard and pad 0, "), std::string::npos) << output;
  EXPECT_NE(output.find("] Game pads at start: pad 0 (player 1) "), std::string::npos) << output;
  // The run must report no broken settings line and no FMOD error.
  EXPECT_EQ(output.find("ConfigInput.ini line"), std::string::npos) << output;
  EXPECT_EQ(output.find("FMOD error"), std::string::npos) << output;
}

}  // namespace
