#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "render/Renderer.h"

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
      {"a different message resets the count",
       {"a", "a", "a", "a", "a", "b", "a", "a", "a", "a", "a", "a"},
       {"a", "a", "a", "a", "a", "b", "a", "a", "a", "a", "a", kMarker}},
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

TEST_F(LogTest, DebugCommandsSwitchTheRenderersDebugDrawing)
{
  Renderer* renderer = Renderer::getInstance();
  const bool before = renderer->mDebugDraw;
  Log(0, "!DebugOn");
  EXPECT_TRUE(renderer->mDebugDraw);
  Log(0, "!DebugOff");
  EXPECT_FALSE(renderer->mDebugDraw);
  renderer->mDebugDraw = before;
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
  Renderer* renderer = Renderer::getInstance();
  renderer->mDebugDraw = false;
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
  EXPECT_FALSE(renderer->mDebugDraw);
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
