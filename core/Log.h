#pragma once
// The engine's log: one function every subsystem reports through. While the
// console is enabled (and the log is not muted), lines go to standard output
// (the console) and into an in-memory history; otherwise nowhere. A message
// beginning with "!" then runs a console command instead.
//
// Repeats are cut. A message whose text is that of the message just before
// it (whatever the levels of the two) continues a run: five copies of a run
// are written, the sixth is written as "<< Omitted repeat messages >>", the
// rest are dropped, and any other message starts a new run. A message that
// comes back after others is written again. That is all for levels 0 to 2:
// what a game and the engine say.
//
// Errors and exceptions (levels 3 and 4) are folded also where others come
// between their copies (two scripts that throw every frame): of one error
// (its text with its [Script.as@line] part, so two places of a script are two
// errors) five copies are written while the log remembers it. Its next copy
// that the run would write is written as "<< Omitted repeat messages:
// <message> >>" instead, unless the run's marker already stood for one of its
// copies. Every copy of an error not written, by the run or the fold, is
// counted, and the count told as "<< Repeated N more times: <message> >>" at
// the error's 16th, 32nd, 64th... copy (every 65,536th from there), when the
// log forgets the error, and by TellLogRepeatCounts, which the engine calls
// when the game closes: then, of each error, the copies written and the
// counts told add up to the copies logged. The log forgets an error that has
// not come for kLogRepeatWindowMs while other messages came, or that the
// kLogRepeatMessages more recent errors pushed out; it is written afresh when
// it next comes.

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

// How many distinct errors the fold remembers (the least recently seen goes
// first), and how long one counts as repeating while others come between it
// and its next copy.
inline constexpr std::size_t kLogRepeatMessages = 256;
inline constexpr std::int64_t kLogRepeatWindowMs = 10'000;
// Copies of one message written before the rest are cut or folded.
inline constexpr std::uint64_t kLogCopiesWritten = 5;
// The lowest level the fold takes in: errors.
inline constexpr int kLogFoldedLevel = 3;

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

// Writes the count of every folded error whose copies are not all told yet,
// and forgets them: the engine calls it when the game closes. While the log
// is muted or the console off it waits for a later call.
void TellLogRepeatCounts();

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
// How many errors the fold remembers now (tests only).
std::size_t LogRepeatMessagesForTests();

// The debug console. On this platform standard output already is the console;
// Open attaches the standard streams to it.
class DebugConsole
{
public:
  bool Open();
};
