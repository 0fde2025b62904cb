#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "core/LogConsoleHooks.h"
#include "StandingLogClock.h"

namespace
{
const char* const kMarker = "<< Omitted repeat messages >>";

class LogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gConsoleEnabled = true;
    LogMuted = false;
    SetLogScriptLocation(nullptr);
    ResetLogForTests();
  }
  void TearDown() override
  {
    gConsoleEnabled = false;
    LogMuted = false;
    SetLogScriptLocation(nullptr);
    InstallStandingLogClock();
    ResetLogForTests();
  }
  // The history's messages without their time stamps.
  static std::vector<std::string> Messages()
  {
    std::vector<std::string> out;
    for (const LogRecord& record : GetLogHistory())
      out.push_back(record.line.substr(record.line.find("] ") + 2));
    return out;
  }
  static std::vector<int> Levels()
  {
    std::vector<int> out;
    for (const LogRecord& record : GetLogHistory())
      out.push_back(record.level);
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(LogTest, LineIsTimeStampThenMessageOnStandardOutput)
{
  ::testing::internal::CaptureStdout();
  Log(2, "hello world");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[\d\d:\d\d:\d\d\] hello world\n)"))) << out;
  ASSERT_EQ(GetLogHistory().size(), 1u);
  EXPECT_EQ(GetLogHistory()[0].line, out.substr(0, out.size() - 1));
  EXPECT_EQ(GetLogHistory()[0].level, 2);
  EXPECT_EQ(GetLogLineCount(), 1u);
}

// What a game and the engine say (levels 0 to 2): only copies in a row are
// cut; a message that comes back after another is written again.
TEST_F(LogTest, RepeatsAreCutAfterFiveCopies)
{
  struct
  {
    const char* name;
    Lines input;
    Lines written;
  } cases[] = {
      {"seven copies then another message",
       {"a", "a", "a", "a", "a", "a", "a", "a", "b"},
       {"a", "a", "a", "a", "a", kMarker, "b"}},
      {"a message, the same again, another, the first again", {"a", "a", "b", "a"}, {"a", "a", "b", "a"}},
      {"a different message resets the count",
       {"a", "a", "a", "a", "a", "b", "a", "a", "a", "a", "a", "a"},
       {"a", "a", "a", "a", "a", "b", "a", "a", "a", "a", "a", kMarker}},
      {"messages in turn are all written",
       {"a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "c"},
       {"a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "c"}},
      // The marker itself is always written and leaves the count alone.
      {"marker passes and keeps the state",
       {"x", "x", "x", "x", kMarker, kMarker, "x", "x"},
       {"x", "x", "x", "x", kMarker, kMarker, "x", kMarker}},
  };
  for (int level = 0; level < kLogFoldedLevel; ++level)
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      ResetLogForTests();
      for (const std::string& message : c.input)
        Log(level, message);
      TellLogRepeatCounts();  // nothing of these is counted
      EXPECT_EQ(Messages(), c.written);
    }
}

TEST_F(LogTest, RepeatComparisonIgnoresTheLevel)
{
  for (int level = 0; level < 6; ++level)
    Log(level % 4, "same");
  EXPECT_EQ(Messages(), (Lines{"same", "same", "same", "same", "same", kMarker}));
}

TEST_F(LogTest, ConsoleCommandsEchoThenReply)
{
  const char* const report = "\nDumping objects ->\nObject dump complete.\n\n";
  struct
  {
    const char* command;
    Lines written;
    std::vector<int> levels;
    const char* printed;  // also on standard output, outside the history
  } cases[] = {
      {"!ux sucks", {"ux sucks", "I agree"}, {1, 3}, ""},
      {"!trebin sucks", {"trebin sucks", "I disagree wholeheartedly"}, {1, 3}, ""},
      {"!oru sucks", {"oru sucks", "Basic Physics Programmer"}, {1, 3}, ""},
      {"!DebugOn", {"DebugOn", "Debug draw enabled"}, {1, 2}, ""},
      {"!DebugOff", {"DebugOff", "Debug draw disabled"}, {1, 2}, ""},
      {"!DumpMem", {"DumpMem"}, {1}, report},
      {"!DebugOn ", {"DebugOn "}, {1}, ""},
      {"!debugon", {"debugon"}, {1}, ""},
      {"!", {""}, {1}, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.command);
    ResetLogForTests();
    ::testing::internal::CaptureStdout();
    Log(0, c.command);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Messages(), c.written);
    EXPECT_EQ(Levels(), c.levels);
    EXPECT_NE(out.find(c.printed), std::string::npos) << out;
  }
}

// What the console's debug-draw hook was last told (-1: nothing).
int gDebugDrawSwitched = -1;
void RecordDebugDraw(bool on) { gDebugDrawSwitched = on ? 1 : 0; }

TEST_F(LogTest, DebugCommandsSwitchDebugDrawingThroughTheHook)
{
  SetConsoleDebugDrawHook(&RecordDebugDraw);
  gDebugDrawSwitched = -1;
  Log(0, "!DebugOn");
  EXPECT_EQ(gDebugDrawSwitched, 1);
  Log(0, "!DebugOff");
  EXPECT_EQ(gDebugDrawSwitched, 0);
  // Without a hook the commands still answer and nothing else happens.
  SetConsoleDebugDrawHook(nullptr);
  gDebugDrawSwitched = -1;
  Log(0, "!DebugOn");
  EXPECT_EQ(gDebugDrawSwitched, -1);
  EXPECT_EQ(Messages().back(), "Debug draw enabled");
}

TEST_F(LogTest, ClearEmptiesTheHistoryAndStartsItWithItsReply)
{
  Log(0, "one");
  Log(0, "two");
  Log(0, "!clear");
  EXPECT_EQ(Messages(), (Lines{"*** Logs Cleared ***"}));
  EXPECT_EQ(Levels(), (std::vector<int>{0}));
  EXPECT_EQ(GetLogLineCount(), 1u);
}

TEST_F(LogTest, HistoryKeepsTheNewestLinesOnly)
{
  // A script that logs a distinct line every frame: the history stays bounded
  // while the count goes on.
  ::testing::internal::CaptureStdout();
  const std::size_t logged = kLogHistoryLines + 250;
  for (std::size_t i = 0; i < logged; ++i)
    Log(2, "frame " + std::to_string(i));
  ::testing::internal::GetCapturedStdout();
  const std::vector<std::string> kept = Messages();
  ASSERT_EQ(kept.size(), kLogHistoryLines);
  EXPECT_EQ(kept.front(), "frame 250");
  EXPECT_EQ(kept.back(), "frame " + std::to_string(logged - 1));
  EXPECT_EQ(GetLogLineCount(), logged);
}

TEST_F(LogTest, DumpMemPrintsOnlyTheFramingTexts)
{
  ::testing::internal::CaptureStdout();
  DumpMemoryPools();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nDumping objects ->\nObject dump complete.\n\n");
  EXPECT_TRUE(GetLogHistory().empty());
}

TEST_F(LogTest, NothingIsWrittenOrRunWhileMutedOrWithoutConsole)
{
  SetConsoleDebugDrawHook(&RecordDebugDraw);
  gDebugDrawSwitched = -1;
  for (int pass = 0; pass < 2; ++pass)
  {
    gConsoleEnabled = pass == 0;
    LogMuted = pass == 0;
    ::testing::internal::CaptureStdout();
    Log(3, "quiet");
    Log(0, "!DebugOn");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
  EXPECT_TRUE(GetLogHistory().empty());
  EXPECT_EQ(gDebugDrawSwitched, -1);
  SetConsoleDebugDrawHook(nullptr);
}

bool FakeScript(std::string& name, int& line)
{
  name = "Player.as";
  line = 42;
  return true;
}

bool NoScript(std::string&, int&) { return false; }

TEST_F(LogTest, ErrorsCarryTheRunningScriptsLocation)
{
  struct
  {
    LogScriptLocationFn location;
    int level;
    const char* expected;
  } cases[] = {
      {&FakeScript, 3, "[Player.as@42] broken"},
      {&FakeScript, 2, "broken"},
      {&FakeScript, 4, "broken"},
      {&NoScript, 3, "broken"},
      {nullptr, 3, "broken"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.level);
    ResetLogForTests();
    SetLogScriptLocation(c.location);
    Log(c.level, "broken");
    EXPECT_EQ(Messages(), (Lines{c.expected}));
  }
}

TEST_F(LogTest, HelpersForwardWithTheirLevels)
{
  LogMessage(3, "m");
  ScriptLog("s");
  LogPlain({"p1", "p2"});
  EXPECT_EQ(Messages(), (Lines{"m", "s", "p1", "p2"}));
  EXPECT_EQ(Levels(), (std::vector<int>{3, 2, 0, 0}));
}
}  // namespace

namespace
{
TEST_F(LogTest, AnyNumberOfLeadingBangsRunsTheCommandOnce)
{
  // Each "!" used to nest one more call with its own copy of the text.
  const std::string many(20000, '!');
  struct
  {
    const char* name;
    std::string message;
    Lines written;
  } cases[] = {
      {"two", "!!ux sucks", {"ux sucks", "I agree"}},
      {"twenty thousand", many + "ux sucks", {"ux sucks", "I agree"}},
      {"twenty thousand and clear", many + "clear", {"*** Logs Cleared ***"}},
      {"nothing but bangs", many, {""}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    ::testing::internal::CaptureStdout();
    Log(2, c.message);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Messages(), c.written);
  }
  ResetLogForTests();
  ::testing::internal::CaptureStdout();
  RunConsoleCommand(many + "oru sucks");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Messages(), (Lines{"oru sucks", "Basic Physics Programmer"}));
}

TEST_F(LogTest, HistoryKeepsOnlyTheStartOfAHugeLine)
{
  // Distinct huge lines are written whole; the history keeps their starts.
  const std::size_t size = 4 * kLogHistoryLineBytes;
  ::testing::internal::CaptureStdout();
  for (char c : std::string("abc"))
    Log(2, std::string(size, c));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_GT(out.size(), 3 * size);
  const std::vector<LogRecord> history = GetLogHistory();
  ASSERT_EQ(history.size(), 3u);
  for (std::size_t i = 0; i < history.size(); ++i)
  {
    const std::string& line = history[i].line;
    const std::size_t start = line.find("] ") + 2;
    const std::size_t cut = line.find(" << ");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(line.find_first_not_of("abc"[i], start), cut);
    EXPECT_EQ(line.substr(cut), " << " + std::to_string(start + size - cut) + " bytes left out >>");
    EXPECT_LT(line.size(), kLogHistoryLineBytes + 64);
  }
  EXPECT_EQ(GetLogLineCount(), 3u);
  // A cut never splits a character of several bytes.
  ResetLogForTests();
  ::testing::internal::CaptureStdout();
  std::string accented;
  while (accented.size() < size)
    accented += "\xC3\xA9";
  Log(2, " " + accented);  // odd offset: the limit falls inside a character
  ::testing::internal::GetCapturedStdout();
  const std::string kept = GetLogHistory().at(0).line;
  const std::size_t cut = kept.find(" << ");
  ASSERT_NE(cut, std::string::npos);
  EXPECT_EQ(kept.compare(cut - 2, 2, "\xC3\xA9"), 0);
}

TEST_F(LogTest, HugeRepeatsAreFoldedAndOneThatDiffersPastItsStartIsNot)
{
  const std::string huge(3 * kLogHistoryLineBytes, 'x');
  const std::string endsOtherwise = huge.substr(1) + "y";
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 7; ++i)
    Log(2, huge);
  Log(2, endsOtherwise);  // the same start: still another message
  ::testing::internal::GetCapturedStdout();
  const Lines written = Messages();
  ASSERT_EQ(written.size(), 7u);
  EXPECT_EQ(written[5], kMarker);
  EXPECT_NE(written[6], kMarker);
}

TEST_F(LogTest, ADetailIsWrittenBesideItsLineOnlyWhenTheLineIs)
{
  ::testing::internal::CaptureStdout();
  LogWithDetail(0, "first", "before 1\n", LogDetailAt::Before);
  LogWithDetail(3, "second", "after 2\n", LogDetailAt::After);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex(R"(before 1\n\[[\d:]{8}\] first\n\[[\d:]{8}\] second\nafter 2\n)")))
      << out;
  EXPECT_EQ(Messages(), (Lines{"first", "second"}));  // the history keeps the lines only

  // Folded with its line: five copies, then the marker alone.
  ResetLogForTests();
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 8; ++i)
    LogWithDetail(0, "again", "detail\n", LogDetailAt::Before);
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5 * 2 + 1) << out;

  for (int pass = 0; pass < 2; ++pass)
  {
    gConsoleEnabled = pass == 0;
    LogMuted = pass == 0;
    ::testing::internal::CaptureStdout();
    LogWithDetail(0, "quiet", "detail\n", LogDetailAt::Before);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
}
}  // namespace

namespace
{
// The repeat filter's clock, driven by the tests.
std::int64_t gNowMs = 0;
std::int64_t DrivenClock() { return gNowMs; }

// One message as a test logs it.
struct Logged
{
  int level;
  std::string text;
};

class LogFoldTest : public LogTest
{
protected:
  void SetUp() override
  {
    LogTest::SetUp();
    gNowMs = 0;
    SetLogClockForTests(&DrivenClock);
  }
  // Logs `frames` rounds of `sources` in turn at level 3, the clock 16 ms on
  // a round.
  static void Rounds(const Lines& sources, int frames)
  {
    ::testing::internal::CaptureStdout();
    for (int frame = 0; frame < frames; ++frame, gNowMs += 16)
      for (const std::string& source : sources)
        Log(3, source);
    ::testing::internal::GetCapturedStdout();
  }
  // The counts told of `message` in `lines` (the history's by default), in
  // order.
  static std::vector<std::uint64_t> CountsTold(const std::string& message, const Lines& lines = Messages())
  {
    std::vector<std::uint64_t> counts;
    const std::regex told(R"(<< Repeated (\d+) more times: (.*) >>)");
    std::smatch match;
    for (const std::string& line : lines)
      if (std::regex_match(line, match, told) && match[2] == message)
        counts.push_back(std::stoull(match[1]));
    return counts;
  }
  static std::uint64_t SumOf(const std::vector<std::uint64_t>& counts)
  {
    return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
  }
  static int Written(const std::string& line) { return static_cast<int>(std::ranges::count(Messages(), line)); }
  // The lines of `error` written, plus the counts told of it.
  static std::uint64_t WrittenOrTold(const std::string& error, const Lines& lines = Messages())
  {
    return std::ranges::count(lines, error) + SumOf(CountsTold(error, lines));
  }
  // Standard output's lines without their time stamps.
  static Lines OutputLines(const std::string& output)
  {
    Lines lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line.substr(line.find("] ") + 2));
    return lines;
  }
};

// Errors and exceptions come back while others come between (scripts that
// throw every frame, in turn): each is written five times, then one marker
// names it, and what is not written is counted and told when the game closes.
TEST_F(LogFoldTest, ErrorsAreFoldedWhereOthersComeBetween)
{
  const std::string a = "<< Omitted repeat messages: a >>";
  const std::string b = "<< Omitted repeat messages: b >>";
  struct
  {
    const char* name;
    Lines input;
    Lines written;  // the close's counts included
  } cases[] = {
      {"in turn, each folded by name",
       {"a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "c"},
       {"a", "b", "a", "b", "a", "b", "a", "b", "a", "b", a, b, "c", "<< Repeated 2 more times: a >>",
        "<< Repeated 2 more times: b >>"}},
      {"another message between does not reset the count",
       {"a", "a", "a", "b", "a", "a", "a", "a", "b", "a"},
       {"a", "a", "a", "b", "a", "a", a, "b", "<< Repeated 3 more times: a >>"}},
      {"in a row: the plain marker",
       {"a", "a", "a", "a", "a", "a", "a", "a", "b"},
       {"a", "a", "a", "a", "a", kMarker, "b", "<< Repeated 3 more times: a >>"}},
      {"the plain marker stands for the error later too",
       {"a", "a", "a", "a", "a", "a", "b", "a", "b"},
       {"a", "a", "a", "a", "a", kMarker, "b", "b", "<< Repeated 2 more times: a >>"}},
      {"five copies or fewer: nothing is counted", {"a", "b", "a", "b", "a"}, {"a", "b", "a", "b", "a"}},
  };
  for (int level : {3, 4})
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      ResetLogForTests();
      for (const std::string& message : c.input)
        Log(level, message);
      TellLogRepeatCounts();
      EXPECT_EQ(Messages(), c.written);
    }
}

// The run compares the text whatever the level, as for everything; an error
// the run leaves out is counted as well.
TEST_F(LogFoldTest, TheRunOfOneTextSpansTheLevels)
{
  struct
  {
    const char* name;
    std::vector<Logged> input;
    Lines written;  // the close's counts included
  } cases[] = {
      {"an error in a run of notices: the marker stands for it, and it is counted",
       {{2, "x"}, {2, "x"}, {2, "x"}, {2, "x"}, {2, "x"}, {3, "x"}, {2, "x"}},
       {"x", "x", "x", "x", "x", kMarker, "<< Repeated 1 more times: x >>"}},
      {"notices after errors of their text continue the run",
       {{3, "x"}, {3, "x"}, {3, "x"}, {1, "x"}, {1, "x"}, {1, "x"}, {1, "x"}},
       {"x", "x", "x", "x", "x", kMarker}},
      {"an error between notices ends their run",
       {{2, "a"}, {2, "a"}, {2, "a"}, {4, "e"}, {2, "a"}, {2, "a"}, {2, "a"}},
       {"a", "a", "a", "e", "a", "a", "a"}},
      {"notices between errors do not end their fold",
       {{3, "e"},
        {0, "n"},
        {3, "e"},
        {0, "n"},
        {3, "e"},
        {0, "n"},
        {3, "e"},
        {0, "n"},
        {3, "e"},
        {0, "n"},
        {3, "e"},
        {0, "n"},
        {3, "e"}},
       {"e", "n", "e", "n", "e", "n", "e", "n", "e", "n", "<< Omitted repeat messages: e >>", "n",
        "<< Repeated 2 more times: e >>"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    for (const Logged& message : c.input)
      Log(message.level, message.text);
    TellLogRepeatCounts();
    EXPECT_EQ(Messages(), c.written);
  }
}

// Scripts that throw every frame, in turn: each error five times, its fold,
// its count at the 16th, 32nd ... 8192nd copy, and the rest at the close.
TEST_F(LogFoldTest, ScriptsThrowingEveryFrameAreFoldedAndCountedWhole)
{
  const Lines sources[] = {{"a", "b"}, {"a", "b", "c"}, {"a", "a", "b"}};
  for (const Lines& turn : sources)
  {
    SCOPED_TRACE(::testing::PrintToString(turn));
    ResetLogForTests();
    Rounds(turn, 10'000);
    std::size_t lines = 0;
    int markers = 0;
    const std::set<std::string> distinct(turn.begin(), turn.end());
    for (const std::string& source : distinct)
    {
      const std::uint64_t copies = 10'000 * std::ranges::count(turn, source);
      EXPECT_EQ(Written(source), 5);
      markers += Written("<< Omitted repeat messages: " + source + " >>");
      const std::vector<std::uint64_t> counts = CountsTold(source);
      std::uint64_t told = 0;
      for (std::size_t i = 0; i < counts.size(); ++i)
      {
        told += counts[i];
        EXPECT_EQ(5 + told, 16u << i);  // each count brings the total to the next power of two
      }
      EXPECT_EQ(std::bit_floor(copies), 5 + told);
      lines += 5 + 1 + counts.size();
    }
    EXPECT_EQ(markers, static_cast<int>(distinct.size()));
    EXPECT_EQ(Messages().size(), lines);
    EXPECT_LT(lines, 50u);
    // The close tells the rest, once.
    ::testing::internal::CaptureStdout();
    TellLogRepeatCounts();
    TellLogRepeatCounts();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Messages().size(), lines + distinct.size());
    for (const std::string& source : distinct)
      EXPECT_EQ(WrittenOrTold(source), 10'000u * std::ranges::count(turn, source)) << source;
  }
}

bool gScriptRunning = false;
int gScriptLine = 0;
bool SwitchingScript(std::string& name, int& line)
{
  name = "Enemy.as";
  line = gScriptLine;
  return gScriptRunning;
}

// One script failing at two lines in turn: one text, so the run cuts it as it
// cuts any text; the fold counts each line of the script apart, and the same
// text outside the script as a third error.
TEST_F(LogFoldTest, OneScriptFailingAtTwoLinesInTurnIsCountedPerLine)
{
  const std::string at12 = "[Enemy.as@12] Null pointer access";
  const std::string at14 = "[Enemy.as@14] Null pointer access";
  struct
  {
    const char* name;
    bool framesLogged;  // a line of its own each frame, between the errors
    int written12, written14;
    Lines markers;
    std::vector<std::uint64_t> counts12, counts14;  // the close's last
  } cases[] = {
      {"nothing between: the run cuts both",
       false,
       3,
       2,
       {kMarker},
       {13, 16, 32, 64, 128, 256, 488},
       {14, 16, 32, 64, 128, 256, 488}},
      {"a line each frame: each folded by name",
       true,
       5,
       5,
       {"<< Omitted repeat messages: " + at12 + " >>", "<< Omitted repeat messages: " + at14 + " >>"},
       {11, 16, 32, 64, 128, 256, 488},
       {11, 16, 32, 64, 128, 256, 488}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    SetLogScriptLocation(&SwitchingScript);
    ::testing::internal::CaptureStdout();
    for (int frame = 0; frame < 1000; ++frame)
    {
      if (c.framesLogged)
        Log(2, "frame " + std::to_string(frame));
      gScriptRunning = true;
      for (int line : {12, 14})
      {
        gScriptLine = line;
        Log(3, "Null pointer access");
      }
      gScriptRunning = false;
      if (frame == 500)
        Log(3, "Null pointer access");
    }
    TellLogRepeatCounts();
    // More lines than the history keeps: standard output has them all.
    const Lines lines = OutputLines(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(std::ranges::count(lines, at12), c.written12);
    EXPECT_EQ(std::ranges::count(lines, at14), c.written14);
    Lines markers;
    std::ranges::copy_if(lines, std::back_inserter(markers),
                         [](const std::string& line) { return line.starts_with("<< Omitted"); });
    EXPECT_EQ(markers, c.markers);
    EXPECT_EQ(CountsTold(at12, lines), c.counts12);
    EXPECT_EQ(CountsTold(at14, lines), c.counts14);
    EXPECT_EQ(WrittenOrTold("Null pointer access", lines), 1u);
  }
}

// A message never seen is written whatever is being folded around it, and the
// table stays bounded under any number of distinct errors: the least recently
// seen is forgotten first, its count told, and written again when it comes
// back.
TEST_F(LogFoldTest, NewMessagesAlwaysAppearAndTheTableStaysBounded)
{
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 8; ++i)
    for (const char* source : {"a", "b"})
      Log(3, source);
  // Twice what the table holds, within what the history keeps.
  const std::size_t distinct = 2 * kLogRepeatMessages;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < distinct; ++i)
  {
    Log(3, "distinct " + std::to_string(i));
    if (i < kLogRepeatMessages / 2)
      Log(3, "a");  // "a" stays recent for a while; "b" goes first
    largest = std::max(largest, LogRepeatMessagesForTests());
  }
  Log(3, "b");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(largest, kLogRepeatMessages);
  // Each: five copies and its marker; then the distinct lines, the counts
  // of "a" (four powers of two and its rest) and "b", and "b" afresh.
  EXPECT_EQ(GetLogLineCount(), 2 * 6 + distinct + 5 + 1 + 1);
  const Lines kept = Messages();
  ASSERT_EQ(kept.size(), GetLogLineCount());
  for (std::size_t i = 0; i < distinct; ++i)
    EXPECT_EQ(std::ranges::count(kept, "distinct " + std::to_string(i)), 1) << i;
  // Both folded errors were pushed out with the rest of their counts told:
  // "b" its 3 copies not written, "a" the 8 after its 128th.
  EXPECT_EQ(CountsTold("a"), (std::vector<std::uint64_t>{11, 16, 32, 64, 8}));
  EXPECT_EQ(CountsTold("b"), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(kept.back(), "b");
}

// An error that has not come for the window, while others came, is written
// afresh (after the count of what was not written of it); one that only ever
// comes in a row stays folded however slowly it comes.
TEST_F(LogFoldTest, AnErrorThatStopsRepeatingIsWrittenAgain)
{
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 8; ++i)
  {
    Log(3, "a");
    Log(3, "b");
  }
  gNowMs += kLogRepeatWindowMs;  // the window itself: still repeating
  Log(3, "a");
  const int within = Written("a");
  gNowMs += kLogRepeatWindowMs + 1;
  Log(3, "b");
  Log(3, "a");
  const Lines afterWindow = Messages();
  ResetLogForTests();
  for (int i = 0; i < 8; ++i, gNowMs += 10 * kLogRepeatWindowMs)
    Log(3, "slow");
  TellLogRepeatCounts();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(within, 5);
  const Lines tail(afterWindow.end() - 4, afterWindow.end());
  EXPECT_EQ(tail, (Lines{"<< Repeated 3 more times: b >>", "b", "<< Repeated 4 more times: a >>", "a"}));
  EXPECT_EQ(Messages(), (Lines{"slow", "slow", "slow", "slow", "slow", kMarker, "<< Repeated 3 more times: slow >>"}));
}

// The count and the marker quote the start of a long message only.
TEST_F(LogFoldTest, AFoldQuotesTheStartOfALongMessage)
{
  const std::string huge(3 * kLogHistoryLineBytes, 'x');
  Rounds({huge, "b"}, 16);
  const std::string quoted = "<< Omitted repeat messages: " + huge.substr(0, 200) + "... >>";
  EXPECT_EQ(Written(quoted), 1);
  EXPECT_EQ(CountsTold(huge.substr(0, 200) + "..."), (std::vector<std::uint64_t>{11}));
}

// The close tells only while the log writes; then it forgets what it told, so
// an error that comes after it is written afresh.
TEST_F(LogFoldTest, TheCloseWaitsForTheLogToWriteAndThenStartsAfresh)
{
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 7; ++i)
    Log(3, "e");
  for (int pass = 0; pass < 2; ++pass)
  {
    gConsoleEnabled = pass == 0;
    LogMuted = pass == 0;
    TellLogRepeatCounts();
  }
  gConsoleEnabled = true;
  LogMuted = false;
  EXPECT_EQ(CountsTold("e"), (std::vector<std::uint64_t>{}));
  TellLogRepeatCounts();
  EXPECT_EQ(CountsTold("e"), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(LogRepeatMessagesForTests(), 0u);
  Log(0, "between");
  Log(3, "e");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Messages().back(), "e");
}

// Errors at both levels from a few places of a script, notices between,
// bursts in a row, pauses longer than the window and more errors than the
// table holds: by the close every copy of every error is written or counted.
TEST_F(LogFoldTest, EveryCopyOfAnErrorIsWrittenOrToldByTheClose)
{
  SetLogScriptLocation(&SwitchingScript);
  std::map<std::string, std::uint64_t> copies;  // by the error as written
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 40'000; ++i)
  {
    gNowMs += 16;
    if (next(5000) == 0)
      gNowMs += 2 * kLogRepeatWindowMs;
    const std::uint32_t pick = next(100);
    if (pick < 5)
    {
      Log(2, "notice " + std::to_string(next(3)));
      continue;
    }
    // Now and then one of many errors, so that the table overflows.
    const std::string text =
        pick < 10 ? "rare " + std::to_string(next(2 * kLogRepeatMessages)) : "error " + std::to_string(next(6));
    const int level = 3 + static_cast<int>(next(2));
    gScriptRunning = level == 3 && next(2) == 0;
    gScriptLine = 10 + static_cast<int>(next(2));
    const std::string error = gScriptRunning ? "[Enemy.as@" + std::to_string(gScriptLine) + "] " + text : text;
    const int burst = next(20) == 0 ? 10 : 1;  // copies in a row
    for (int copy = 0; copy < burst; ++copy)
    {
      Log(level, text);
      ++copies[error];
    }
  }
  gScriptRunning = false;
  TellLogRepeatCounts();
  const Lines lines = OutputLines(::testing::internal::GetCapturedStdout());
  EXPECT_GT(copies.size(), kLogRepeatMessages);
  EXPECT_LT(lines.size(), 40'000u / 4);
  // Each line once: the lines written and the counts told, by message.
  std::map<std::string, std::uint64_t> accounted;
  const std::regex told(R"(<< Repeated (\d+) more times: (.*) >>)");
  std::smatch match;
  for (const std::string& line : lines)
    if (std::regex_match(line, match, told))
      accounted[match[2]] += std::stoull(match[1]);
    else
      ++accounted[line];
  for (const auto& [error, logged] : copies)
    EXPECT_EQ(accounted[error], logged) << error;
}

// Threads logging their own repeats in turn, and distinct lines, at once:
// every distinct line is written once, every repeat five times and folded,
// and by the close every copy is written or counted. The clock stands still,
// however slowly the threads run.
TEST_F(LogFoldTest, ThreadsFoldTheirRepeatsAndKeepTheirDistinctLines)
{
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  ::testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      const std::string name = "thread " + std::to_string(t);
      for (int round = 0; round < kRounds; ++round)
      {
        Log(3, name + " a");
        Log(3, name + " b");
        if (round % 10 == 0)
          Log(2, name + " round " + std::to_string(round));
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  TellLogRepeatCounts();
  ::testing::internal::GetCapturedStdout();
  const Lines written = Messages();
  for (int t = 0; t < kThreads; ++t)
  {
    const std::string name = "thread " + std::to_string(t);
    for (const char* source : {" a", " b"})
    {
      EXPECT_EQ(std::ranges::count(written, name + source), 5);
      EXPECT_EQ(std::ranges::count(written, "<< Omitted repeat messages: " + name + source + " >>"), 1);
      EXPECT_EQ(WrittenOrTold(name + source, written), static_cast<std::uint64_t>(kRounds));
    }
    for (int round = 0; round < kRounds; round += 10)
      EXPECT_EQ(std::ranges::count(written, name + " round " + std::to_string(round)), 1);
  }
}
}  // namespace
