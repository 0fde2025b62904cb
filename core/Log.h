#pragma once
// The engine's log: one function every subsystem reports through. While the
// console is enabled (and the log is not muted), lines go to standard output
// (the console) and into an in-memory history; otherwise nowhere. A message
// beginning with "!" then runs a console command instead.
//
// Repeats are folded. The same message (with its script location) in a row is
// written five times, then "<< Omitted repeat messages >>" once. A message
// that comes back while others come between (two scripts that throw every
// frame, one script failing at two lines in turn) is folded the same way once
// it has been written five times: its sixth copy is told as
// "<< Omitted repeat messages: <message> >>". Later copies are dropped and
// counted, and the count is told as "<< Repeated N more times: <message> >>"
// at its 16th, 32nd, 64th... copy (every 65,536th from there), and when the
// filter forgets the message. It forgets a message that has not come for
// kLogRepeatWindowMs or that the kLogRepeatMessages more recent ones pushed
// out; it is written again when it next comes. A message never seen before is
// always written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// While set, Log writes nothing (set around look-ups expected to fail).
extern bool LogMuted;

// The history keeps the newest lines only: a game that logs every frame must
// not grow the process without end.
inline constexpr std::size_t kLogHistoryLines = 1000;
// Of one line the history keeps this many bytes at most, then a note of how
// many were left out: a few huge messages must not hold memory either.
inline constexpr std::size_t kLogHistoryLineBytes = 8192;

// How many distinct messages the repeat filter remembers (the least recently
// seen goes first), and how long one counts as repeating while others come
// between it and its next copy.
inline constexpr std::size_t kLogRepeatMessages = 256;
inline constexpr std::int64_t kLogRepeatWindowMs = 10'000;
// Copies of one message written before the rest are folded.
inline constexpr std::uint64_t kLogCopiesWritten = 5;

struct LogRecord
{
  std::string line;  // the line as written, time stamp included
  int level;
};

// Levels: 0 plain, 1 notice, 2 debug/warning, 3 error, 4 exception.
void Log(int level, std::string message);
// Where LogWithDetail writes its detail: just before or just after the line.
enum class LogDetailAt
{
  Before,
  After,
};
// Log, with `detail` (lines of their own, such as a script's call stack)
// written to standard output beside the line, and only when the line itself is
// written: the detail follows its line through the repeat filter and the
// console setting. The history keeps the line only.
void LogWithDetail(int level, std::string message, const std::string& detail, LogDetailAt at);
// Forwards to Log unchanged.
void LogMessage(int level, std::string message);
// The script function "void Log(string dataToLog)": level 2.
void ScriptLog(std::string message);
// Logs every string in order, each at level 0.
void LogPlain(const std::vector<std::string>& lines);
// Local time as HH:MM:SS.
std::string LogTimeStamp();
// Runs one console command (the text after the "!").
void RunConsoleCommand(std::string command);
// The memory-pool report written straight to standard output.
void DumpMemoryPools();

// A copy of the history (the newest kLogHistoryLines lines), taken under the
// log lock.
std::vector<LogRecord> GetLogHistory();
// Lines logged since the last "clear" (also those the history has let go).
std::uint32_t GetLogLineCount();

// Where the level-3 line prefix comes from while a script runs: fills the
// running script's name and line and returns true, or returns false when no
// script is executing. Set explicitly by the script manager.
using LogScriptLocationFn = bool (*)(std::string& scriptName, int& line);
void SetLogScriptLocation(LogScriptLocationFn fn);

// Forgets the repeat state and the history (tests only).
void ResetLogForTests();
// The repeat filter's clock, in milliseconds (tests only; null: the steady
// clock).
using LogClockFn = std::int64_t (*)();
void SetLogClockForTests(LogClockFn clock);
// How many messages the repeat filter remembers now (tests only).
std::size_t LogRepeatMessagesForTests();

// The debug console. On this platform standard output already is the console;
// Open attaches the standard streams to it.
class DebugConsole
{
public:
  bool Open();
};
