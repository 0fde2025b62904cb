#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"

namespace
{
namespace fs = std::filesystem;

struct ConfigCase
{
  const char* name;
  std::string text;
  std::string startMap;
  bool console;
  bool fullscreen;
  bool prefabs;
  int width;
  int height;
  std::string extra;
};

class ConfigTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetConfigToDefaults();
    ResetLogForTests();
    dir = fs::temp_directory_path() / ("brivel_config_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override
  {
    ResetConfigToDefaults();
    fs::remove_all(dir);
  }
  std::string Write(const std::string& text)
  {
    const fs::path file = dir / "Config.ini";
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  fs::path dir;
};

const std::string kLongLabel(255, 'L');

const ConfigCase kCases[] = {
    {"all seven values", "Map:\tLevel1.xml\nConsole:\t1\nFull:\t1\nPrefabs:\t1\nW:\t1280\nH:\t720\nX:\tnone\n",
     "Level1.xml", true, true, true, 1280, 720, "none"},
    {"word true stops the reading", "Map:\tA.xml\nConsole:\ttrue\nFull:\t1\nPrefabs:\t1\nW:\t8\nH:\t9\nX:\ty\n",
     "A.xml", false, false, false, 0, 0, ""},
    {"bool other than 0 or 1 stops the reading", "Map:\tA\nConsole:\t2\nFull:\t1\n", "A", false, false, false, 0, 0,
     ""},
    {"a blank cuts the map name", "Map:\tMy Map.xml\nConsole:\t1\nFull:\t0\nPrefabs:\t0\nW:\t10\nH:\t20\nX:\tz\n", "My",
     true, false, false, 10, 20, "z"},
    {"fewer values keep defaults", "Map:\tB\nConsole:\t1\nFull:\t1\n", "B", true, true, false, 0, 0, ""},
    {"signed integers", "Map:\tB\nConsole:\t0\nFull:\t0\nPrefabs:\t0\nW:\t+64\nH:\t-3\nX:\tq\n", "B", false, false,
     false, 64, -3, "q"},
    {"letters for a number stop the reading", "Map:\tB\nConsole:\t1\nFull:\t0\nPrefabs:\t1\nW:\tabc\nH:\t5\nX:\tq\n",
     "B", true, false, true, 0, 0, ""},
    {"labels may hold anything but a TAB", "a b c\tM\n#!?\t1\n\t1\nxx\t0\n \t3\n  \t4\n=\te\n", "M", true, true, false,
     3, 4, "e"},
    // 256 characters (line break and label) without a TAB: the next value is
    // read from inside the label text.
    {"over-long label", "Map:\tA\n" + kLongLabel + "1\t0\n", "A", true, false, false, 0, 0, ""},
};

TEST_F(ConfigTest, ReadsValuesByTheFileRules)
{
  for (const ConfigCase& c : kCases)
  {
    SCOPED_TRACE(c.name);
    ResetConfigToDefaults();
    ReadConfigFrom(Write(c.text));
    EXPECT_EQ(gStartMap, c.startMap);
    EXPECT_EQ(gConsoleEnabled, c.console);
    EXPECT_EQ(gFullscreen, c.fullscreen);
    EXPECT_EQ(gLoadPrefabsAtStart, c.prefabs);
    EXPECT_EQ(gConfigWidth, c.width);
    EXPECT_EQ(gConfigHeight, c.height);
    EXPECT_EQ(gConfigExtra, c.extra);
  }
}

TEST_F(ConfigTest, MissingAndUnreadableFilesLogAndKeepValues)
{
  // The console flag is set by hand so the messages reach the history.
  struct
  {
    const char* name;
    std::string path;
    const char* message;
    int level;
  } cases[] = {
      {"missing", (dir / "nothing.ini").string(), "Config not found, did not load", 0},
      {"a directory", dir.string(), "ERROR: Problem loading Config", 3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    gConsoleEnabled = true;
    gConfigWidth = 77;
    ReadConfigFrom(c.path);
    EXPECT_EQ(gConfigWidth, 77);
    auto history = GetLogHistory();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(history[0].line.find(c.message), std::string::npos) << history[0].line;
    EXPECT_EQ(history[0].level, c.level);
  }
}

TEST_F(ConfigTest, MissingFileWritesNothingWhileConsoleIsOff)
{
  ReadConfigFrom((dir / "nothing.ini").string());
  EXPECT_TRUE(GetLogHistory().empty());
  EXPECT_FALSE(gConsoleEnabled);
  EXPECT_EQ(gStartMap, "");
}

// The log cannot show a broken file (the console setting comes from the file
// itself), so the reader tells the first value it cannot read on its problem
// stream; the values read are those of the rules above.
TEST_F(ConfigTest, TellsTheFirstValueItCannotRead)
{
  const std::string sample =
      "StartMap:\tStartMap.xml\nConsole:\t1\nFullscreen:\t0\nLoadPrefabs:\t0\n"
      "Width:\t1280\nHeight:\t720\nExtra:\tnone\n";
  std::string spaced = sample;
  for (char& c : spaced)
    c = c == '\t' ? ' ' : c;
  struct
  {
    const char* name;
    std::string text;
    const char* told;  // null: nothing told
    int width;
    bool console;
  } cases[] = {
      {"the sample file", sample, nullptr, 1280, true},
      {"without the unused last word", "M:\tA\nC:\t1\nF:\t0\nP:\t0\nW:\t64\nH:\t36\n", nullptr, 64, true},
      {"spaces for TABs", spaced,
       "cannot read the start map setting (value 1 of 7): its label has no TAB after it (a label ends with a TAB, "
       "not with spaces); it and every later setting keep their defaults",
       0, false},
      {"word true for the console", "M:\tA\nC:\ttrue\nF:\t1\n",
       "cannot read the console setting (value 2 of 7): it reads \"true\", which is not 0 or 1", 0, false},
      {"letters for the width", "M:\tA\nC:\t1\nF:\t0\nP:\t0\nW:\t12OO\nH:\t720\n", nullptr, 12,
       true},  // the width stops at the letters; the height skips them with its label
      {"a width too large", "M:\tA\nC:\t1\nF:\t0\nP:\t0\nW:\t99999999999\nH:\t720\nX:\tx\n",
       "cannot read the width setting (value 5 of 7): it reads \"99999999999\", which is not a whole number", 0, true},
      {"a height with no digits", "M:\tA\nC:\t1\nF:\t0\nP:\t0\nW:\t8\nH:\tauto\nX:\tx\n",
       "cannot read the height setting (value 6 of 7): it reads \"auto\"", 8, true},
      {"three values", "M:\tA\nC:\t1\nF:\t0\n",
       "cannot read the load prefabs setting (value 4 of 7): the file ends before it", 0, true},
      {"a label and no value", "M:\tA\nC:\t1\nF:\t0\nP:\t0\nW:\t",
       "cannot read the width setting (value 5 of 7): the file ends before it", 0, true},
      {"an empty file", "", "cannot read the start map setting (value 1 of 7): the file ends before it", 0, false},
      {"an over-long label", "Map:\tA\n" + kLongLabel + "1\t0\nP:\t0\nW:\t5\nH:\t6\nX:\tx\n",
       "the console setting (value 2 of 7) has no TAB within 256 characters before it", 5, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetConfigToDefaults();
    std::ostringstream problems;
    ReadConfigFrom(Write(c.text), problems);
    EXPECT_EQ(gConfigWidth, c.width);
    EXPECT_EQ(gConsoleEnabled, c.console);
    const std::string told = problems.str();
    if (c.told == nullptr)
      EXPECT_EQ(told, "");
    else
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), c.told == nullptr ? 0 : 1) << told;
  }
}

// A label followed by spaces instead of a TAB makes the skip swallow its
// whole line, so the values from there on come from the lines after their
// own. The values stay as the reading rule gives them; the report names the
// line without its TAB and the values read from the wrong line, before the
// value that finally failed.
TEST_F(ConfigTest, NamesTheLineThatLacksItsTab)
{
  const std::string lines[] = {"StartMap:\tCoinHunt.xml",
                               "Console:\t1",
                               "Fullscreen:\t0",
                               "LoadPrefabs:\t0",
                               "Width:\t1280",
                               "Height:\t720",
                               "Extra:\tnone"};
  // The sample with line `spaced` (0-based) written with a blank for its TAB.
  auto withSpace = [&](int spaced) {
    std::string text;
    for (int i = 0; i < 7; ++i)
    {
      std::string line = lines[i];
      if (i == spaced)
        line[line.find('\t')] = ' ';
      text += line + "\n";
    }
    return text;
  };
  struct
  {
    const char* name;
    std::string text;
    std::vector<std::string> told;  // in order, one line each
    std::string startMap;
    int width;
    int height;
  } cases[] = {
      {"start map",
       withSpace(0),
       {"line 1 \"StartMap: CoinHunt.xml\" has no TAB after its label (a label ends with a TAB, not with spaces), "
        "so these settings were read from the wrong line: start map \"1\" (line 2), console \"0\" (line 3), "
        "full screen \"0\" (line 4)",
        "cannot read the load prefabs setting (value 4 of 7): it reads \"1280\", which is not 0 or 1"},
       "1",
       0,
       0},
      {"width",
       withSpace(4),
       {"line 5 \"Width: 1280\" has no TAB after its label (a label ends with a TAB, not with spaces), so these "
        "settings were read from the wrong line: width \"720\" (line 6)",
        "cannot read the height setting (value 6 of 7): it reads \"none\""},
       "CoinHunt.xml",
       720,
       0},
      {"unused last word (nothing read after it)",
       withSpace(6),
       {"cannot read the extra word setting (value 7 of 7): its label has no TAB after it (a label ends with a TAB, "
        "not with spaces); it keeps its default (line 7 \"Extra: none\" has no TAB after its label"},
       "CoinHunt.xml",
       1280,
       720},
      // Every value still reads from its own line: the line is part of the
      // next label, which the rule allows, and nothing is told.
      {"a line of its own before a label",
       "M:\tA\nC:\t1\nF:\t0\nP:\t0\n# for the laptop\nW:\t64\nH:\t36\nX:\tx\n",
       {},
       "A",
       64,
       36},
      {"a blank line and CRLF line ends",
       "M:\tA\r\n\r\nC:\t1\r\nF 1\r\nP:\t0\r\nW:\t64\r\nH:\t36\r\n",
       {"line 4 \"F 1\" has no TAB after its label (a label ends with a TAB, not with spaces), so these settings were "
        "read from the wrong line: full screen \"0\" (line 5)",
        "cannot read the load prefabs setting (value 4 of 7): it reads \"64\""},
       "A",
       0,
       0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetConfigToDefaults();
    std::ostringstream problems;
    ReadConfigFrom(Write(c.text), problems);
    EXPECT_EQ(gStartMap, c.startMap);
    EXPECT_EQ(gConfigWidth, c.width);
    EXPECT_EQ(gConfigHeight, c.height);
    std::istringstream told(problems.str());
    std::string line;
    for (const std::string& expected : c.told)
    {
      ASSERT_TRUE(std::getline(told, line)) << problems.str();
      EXPECT_NE(line.find(expected), std::string::npos) << line;
    }
    EXPECT_FALSE(std::getline(told, line)) << problems.str();
  }
}

// Whatever the console setting, a missing or unreadable file is told on
// standard error by the reader the start-up uses.
TEST_F(ConfigTest, MissingAndUnreadableFilesAreToldOnStandardError)
{
  // A pipe would block start-up and /dev/zero would fill the memory.
  const fs::path fifo = dir / "Fifo.ini", zero = dir / "Zero.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero);
  struct
  {
    const char* name;
    std::string path;
    const char* told;
  } cases[] = {
      {"missing", (dir / "nothing.ini").string(), "nothing.ini: not found in "},
      {"a directory", dir.string(), ": cannot be opened; every setting keeps its default"},
      {"a pipe", fifo.string(), "Fifo.ini: cannot be opened; every setting keeps its default"},
      {"a link to /dev/zero", zero.string(), "Zero.ini: cannot be opened; every setting keeps its default"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    ReadConfigFrom(c.path);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_EQ(told.find("(not a regular file)") != std::string::npos, c.path != (dir / "nothing.ini").string()) << told;
    EXPECT_FALSE(gConsoleEnabled);
  }
}

TEST(SampleConfig, HoldsTheSampleGameSettings)
{
  ResetConfigToDefaults();
  ReadConfigFrom(std::string(BRIVEL_SOURCE_DIR) + "/Config.ini");
  EXPECT_FALSE(gStartMap.empty());
  EXPECT_TRUE(gConsoleEnabled);
  EXPECT_FALSE(gFullscreen);
  EXPECT_FALSE(gLoadPrefabsAtStart);
  EXPECT_EQ(gConfigWidth, 1280);
  EXPECT_EQ(gConfigHeight, 720);
  ResetConfigToDefaults();
}
}  // namespace
