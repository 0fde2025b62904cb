#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "core/LogConsoleHooks.h"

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
    SetLogClockForTests(nullptr);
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
      {"interleaved repeats are all written", {"a", "a", "b", "a"}, {"a", "a", "b", "a"}},
      // Five copies in all are written, however others come between.
      {"a different message between does not reset the count",
       {"a", "a", "a", "b", "a", "a", "a", "a", "b", "a"},
       {"a", "a", "a", "b", "a", "a", kMarker, "b"}},
      {"messages in turn are folded each, by name",
       {"a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "c"},
       {"a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "<< Omitted repeat messages: a >>",
        "<< Omitted repeat messages: b >>", "c"}},
      // The marker itself is always written and leaves the count alone.
      {"marker passes and keeps the state",
       {"x", "x", "x", "x", kMarker, kMarker, "x", "x"},
       {"x", "x", "x", "x", kMarker, kMarker, "x", kMarker}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    for (const std::string& message : c.input)
      Log(0, message);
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

class LogFoldTest : public LogTest
{
protected:
  void SetUp() override
  {
    LogTest::SetUp();
    gNowMs = 0;
    SetLogClockForTests(&DrivenClock);
  }
  // Logs `frames` rounds of `sources` in turn, the clock 16 ms on a round.
  static void Rounds(const Lines& sources, int frames)
  {
    ::testing::internal::CaptureStdout();
    for (int frame = 0; frame < frames; ++frame, gNowMs += 16)
      for (const std::string& source : sources)
        Log(3, source);
    ::testing::internal::GetCapturedStdout();
  }
  // The counts told of `message`, in order.
  static std::vector<std::uint64_t> CountsTold(const std::string& message)
  {
    std::vector<std::uint64_t> counts;
    const std::regex told(R"(<< Repeated (\d+) more times: (.*) >>)");
    std::smatch match;
    for (const std::string& line : Messages())
      if (std::regex_match(line, match, told) && match[2] == message)
        counts.push_back(std::stoull(match[1]));
    return counts;
  }
  static int Written(const std::string& line) { return static_cast<int>(std::ranges::count(Messages(), line)); }
};

// Scripts that throw every frame, in turn: each error five times, its fold,
// then its count at the 16th, 32nd ... 8192nd copy.
TEST_F(LogFoldTest, InterleavedRepeatsAreFoldedAndCounted)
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
      // Where others come between, the marker names the message; where a
      // copy comes straight after itself, it is the plain marker.
      markers += Written("<< Omitted repeat messages: " + source + " >>");
      const std::vector<std::uint64_t> counts = CountsTold(source);
      std::uint64_t told = 0;
      for (std::size_t i = 0; i < counts.size(); ++i)
      {
        told += counts[i];
        EXPECT_EQ(5 + 1 + told, 16u << i);  // each count brings the total to the next power of two
      }
      EXPECT_EQ(std::bit_floor(copies), 5 + 1 + told);
      lines += 5 + 1 + counts.size();
    }
    EXPECT_EQ(markers + Written(kMarker), static_cast<int>(distinct.size()));
    EXPECT_EQ(Messages().size(), lines);
    EXPECT_LT(lines, 50u);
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

// One script failing at two lines in turn is two messages, each folded; the
// same text outside the script is a third.
TEST_F(LogFoldTest, OneScriptFailingAtTwoLinesInTurnIsFoldedPerLine)
{
  SetLogScriptLocation(&SwitchingScript);
  ::testing::internal::CaptureStdout();
  for (int frame = 0; frame < 1000; ++frame)
  {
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
  ::testing::internal::GetCapturedStdout();
  for (const char* place : {"[Enemy.as@12] ", "[Enemy.as@14] "})
  {
    SCOPED_TRACE(place);
    const std::string message = std::string(place) + "Null pointer access";
    EXPECT_EQ(Written(message), 5);
    EXPECT_EQ(Written("<< Omitted repeat messages: " + message + " >>"), 1);
    EXPECT_EQ(CountsTold(message), (std::vector<std::uint64_t>{10, 16, 32, 64, 128, 256}));
  }
  EXPECT_EQ(Written("Null pointer access"), 1);
}

// A message never seen is written whatever is being folded around it, and the
// table stays bounded under any number of distinct messages: the least
// recently seen is forgotten first, its count told, and written again when it
// comes back.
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
    Log(2, "distinct " + std::to_string(i));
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
  // Both folded messages were pushed out with the rest of their counts told:
  // "b" its 2 dropped copies, "a" the 8 after its 128th.
  EXPECT_EQ(CountsTold("a"), (std::vector<std::uint64_t>{10, 16, 32, 64, 8}));
  EXPECT_EQ(CountsTold("b"), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(kept.back(), "b");
}

// A message that has not come for the window, while others came, is written
// afresh (after the count of what was dropped of it); one that only ever
// comes in a row stays folded however slowly it comes.
TEST_F(LogFoldTest, AMessageThatStopsRepeatingIsWrittenAgain)
{
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 8; ++i)
  {
    Log(0, "a");
    Log(0, "b");
  }
  gNowMs += kLogRepeatWindowMs;  // the window itself: still repeating
  Log(0, "a");
  const int within = Written("a");
  gNowMs += kLogRepeatWindowMs + 1;
  Log(0, "b");
  Log(0, "a");
  const Lines afterWindow = Messages();
  ResetLogForTests();
  for (int i = 0; i < 8; ++i, gNowMs += 10 * kLogRepeatWindowMs)
    Log(0, "slow");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(within, 5);
  const Lines tail(afterWindow.end() - 4, afterWindow.end());
  EXPECT_EQ(tail, (Lines{"<< Repeated 2 more times: b >>", "b", "<< Repeated 3 more times: a >>", "a"}));
  EXPECT_EQ(Messages(), (Lines{"slow", "slow", "slow", "slow", "slow", kMarker}));
}

// The count and the marker quote the start of a long message only.
TEST_F(LogFoldTest, AFoldQuotesTheStartOfALongMessage)
{
  const std::string huge(3 * kLogHistoryLineBytes, 'x');
  Rounds({huge, "b"}, 16);
  const std::string quoted = "<< Omitted repeat messages: " + huge.substr(0, 200) + "... >>";
  EXPECT_EQ(Written(quoted), 1);
  EXPECT_EQ(CountsTold(huge.substr(0, 200) + "..."), (std::vector<std::uint64_t>{10}));
}

// Threads logging their own repeats in turn, and distinct lines, at once:
// every distinct line is written once, every repeat five times and folded.
// The clock stands still, however slowly the threads run.
TEST_F(LogTest, ThreadsFoldTheirRepeatsAndKeepTheirDistinctLines)
{
  gNowMs = 0;
  SetLogClockForTests(&DrivenClock);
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
  ::testing::internal::GetCapturedStdout();
  const Lines written = Messages();
  for (int t = 0; t < kThreads; ++t)
  {
    const std::string name = "thread " + std::to_string(t);
    for (const char* source : {" a", " b"})
    {
      EXPECT_EQ(std::ranges::count(written, name + source), 5);
      EXPECT_EQ(std::ranges::count(written, "<< Omitted repeat messages: " + name + source + " >>"), 1);
    }
    for (int round = 0; round < kRounds; round += 10)
      EXPECT_EQ(std::ranges::count(written, name + " round " + std::to_string(round)), 1);
  }
}
}  // namespace
