#include "core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <iostream>
#include <list>
#include <map>

#include "core/Config.h"
#include "core/LogConsoleHooks.h"
#include "platform/win32/Win32.h"

bool LogMuted = false;

namespace
{
const char* const kOmittedMarker = "<< Omitted repeat messages >>";
// Of a folded message, a count or marker quotes this many bytes at most.
constexpr std::size_t kQuoteBytes = 200;

// What the repeat filter remembers of a message: its first
// kLogHistoryLineBytes bytes, its length and a hash of the whole, so that a
// huge message is never kept whole. Two messages of one start and length that
// differ further on are told apart by the hash alone (a collision, however
// unlikely, folds them as repeats).
struct MessageKey
{
  std::string head;
  std::size_t size = 0;
  std::size_t hash = 0;

  bool Is(std::size_t textHash, const std::string& text) const
  {
    return hash == textHash && size == text.size() && text.compare(0, head.size(), head) == 0;
  }
  void Take(std::size_t textHash, const std::string& text)
  {
    head.assign(text, 0, kLogHistoryLineBytes);
    size = text.size();
    hash = textHash;
  }
};

// An error or exception the fold remembers.
struct FoldedError
{
  MessageKey key;
  std::uint64_t copies = 0;   // copies since it was last (re)entered
  std::uint64_t written = 0;  // of those, the ones written
  std::uint64_t untold = 0;   // copies not written whose count is not told yet
  bool marked = false;        // a marker has stood for one of its copies
  std::uint64_t lastSeq = 0;  // the message number of its last copy
  std::int64_t lastMs = 0;    // the clock at its last copy
};

std::int64_t SteadyMilliseconds()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct LogState
{
  CRITICAL_SECTION lock;
  MessageKey last;                  // the run: the message before, by its text
  std::uint64_t runCount = 0;       // copies of it in a row after the first
  std::vector<FoldedError> errors;  // at most kLogRepeatMessages
  std::uint64_t sequence = 0;       // messages the filter has taken
  LogClockFn clock = &SteadyMilliseconds;
  std::deque<LogRecord> history;  // the newest kLogHistoryLines lines
  std::uint32_t lineCount = 0;
  LogScriptLocationFn scriptLocation = nullptr;
};

// Created by the first call, never destroyed: workers may log at exit.
LogState& State()
{
  static LogState* state = [] {
    auto* s = new LogState;
    InitializeCriticalSection(&s->lock);
    return s;
  }();
  return *state;
}

// Where to cut `text` to keep at most `bytes` of it, between characters.
std::size_t CutAt(const std::string& text, std::size_t bytes)
{
  if (text.size() <= bytes)
    return text.size();
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return cut;
}

std::string Quote(const MessageKey& key)
{
  const std::size_t cut = CutAt(key.head, kQuoteBytes);
  return key.head.substr(0, cut) + (cut < key.size ? "..." : "");
}

// The line telling how many copies of `error` were not written since the last
// such line; empty when none were.
std::string CountLine(FoldedError& error)
{
  if (error.untold == 0)
    return {};
  std::string line = "<< Repeated " + std::to_string(error.untold) + " more times: " + Quote(error.key) + " >>";
  error.untold = 0;
  return line;
}

// The copies of a folded error at which its count is told: 16, 32, 64 ...
// 65536, then every 65536th.
bool TellsCount(std::uint64_t copies)
{
  constexpr std::uint64_t kEvery = 65536;
  if (copies < 16)
    return false;
  return copies % kEvery == 0 || (copies < kEvery && (copies & (copies - 1)) == 0);
}

// What the repeat filter makes of one message.
struct Verdict
{
  bool write = true;    // the message itself is written
  std::string note;     // a count of a forgotten error, written first
  std::string instead;  // a marker written in place of the message
  std::string count;    // the message's own count, written last
};

// Where a message stands in the run of copies of one text.
enum class InRun
{
  Written,  // among the first five
  Marker,   // the sixth: the marker stands for it
  Dropped,  // later
};

// The run: a message whose text is that of the message before it, whatever
// the levels, continues the run; any other starts a new one.
InRun TakeIntoRun(LogState& s, std::size_t hash, const std::string& message)
{
  if (s.last.Is(hash, message))
    ++s.runCount;
  else
  {
    s.last.Take(hash, message);
    s.runCount = 0;
  }
  if (s.runCount < kLogCopiesWritten)
    return InRun::Written;
  return s.runCount == kLogCopiesWritten ? InRun::Marker : InRun::Dropped;
}

// The error `text` as the fold remembers it, found or entered. The count of
// an error forgotten on the way goes into `note`.
FoldedError& FindOrEnter(LogState& s, std::size_t hash, const std::string& text, std::uint64_t seq, std::int64_t now,
                         std::string& note)
{
  for (FoldedError& error : s.errors)
    if (error.key.Is(hash, text))
    {
      // Quiet for the window while other messages came: it has stopped
      // repeating, so what is left of it is told and it starts afresh. One
      // that only ever comes in a row stays folded however slowly it comes.
      if (error.lastSeq + 1 != seq && now - error.lastMs > kLogRepeatWindowMs)
      {
        note = CountLine(error);
        error.copies = error.written = 0;
        error.marked = false;
      }
      return error;
    }
  FoldedError* slot = nullptr;
  if (s.errors.size() < kLogRepeatMessages)
    slot = &s.errors.emplace_back();
  else
  {
    slot = &s.errors.front();
    for (FoldedError& candidate : s.errors)
      if (candidate.lastSeq < slot->lastSeq)
        slot = &candidate;
    note = CountLine(*slot);
    *slot = FoldedError{};
  }
  slot->key.Take(hash, text);
  return *slot;
}

// An error or exception after the run has judged it: five copies are written
// while the fold remembers it, and every other copy is counted.
Verdict Fold(LogState& s, InRun run, std::size_t hash, const std::string& text)
{
  Verdict verdict;
  const std::uint64_t seq = s.sequence;
  const std::int64_t now = s.clock();
  FoldedError& error = FindOrEnter(s, hash, text, seq, now, verdict.note);
  ++error.copies;
  error.lastSeq = seq;
  error.lastMs = now;
  if (run == InRun::Written && error.written < kLogCopiesWritten)
    ++error.written;
  else
  {
    verdict.write = false;
    ++error.untold;
    // One marker says that copies are left out: the run's, or, where others
    // came between, one that names the error.
    if (run == InRun::Marker)
      verdict.instead = kOmittedMarker;
    else if (run == InRun::Written && !error.marked)
      verdict.instead = "<< Omitted repeat messages: " + Quote(error.key) + " >>";
    error.marked = error.marked || !verdict.instead.empty();
  }
  if (TellsCount(error.copies))
    verdict.count = CountLine(error);
  return verdict;
}

// `message` as logged; `text` is it with its script location, the same string
// when it has none.
Verdict Filter(LogState& s, int level, const std::string& message, const std::string& text)
{
  ++s.sequence;
  const std::size_t hash = std::hash<std::string>{}(message);
  const InRun run = TakeIntoRun(s, hash, message);
  if (level >= kLogFoldedLevel)
    return Fold(s, run, &text == &message ? hash : std::hash<std::string>{}(text), text);
  Verdict verdict;
  verdict.write = run == InRun::Written;
  if (run == InRun::Marker)
    verdict.instead = kOmittedMarker;
  return verdict;
}

std::string ScriptPrefix(LogState& s, int level)
{
  if (level != 3 || s.scriptLocation == nullptr)
    return {};
  std::string name;
  int line = 0;
  if (!s.scriptLocation(name, line))
    return {};
  return name + "@" + std::to_string(line);
}

// What the history keeps of a line: all of it, or its start (cut between
// characters) and how much was left out.
std::string KeptPart(std::string line)
{
  if (line.size() <= kLogHistoryLineBytes)
    return line;
  const std::size_t cut = CutAt(line, kLogHistoryLineBytes);
  const std::size_t left = line.size() - cut;
  line.resize(cut);
  return line + " << " + std::to_string(left) + " bytes left out >>";
}

// Writes one line (the time stamp goes before `text`) to standard output and
// the history; called under the log lock.
void Emit(LogState& s, int level, const std::string& text, const std::string* detail, LogDetailAt at)
{
  std::string line = "[" + LogTimeStamp() + "] " + text;
  if (detail && at == LogDetailAt::Before)
    std::cout << *detail;
  std::cout << line << '\n';
  if (detail && at == LogDetailAt::After)
    std::cout << *detail;
  std::cout << std::flush;
  s.history.push_back(LogRecord{KeptPart(std::move(line)), level});
  if (s.history.size() > kLogHistoryLines)
    s.history.pop_front();
  ++s.lineCount;
}

void WriteLine(int level, std::string message, const std::string* detail, LogDetailAt at)
{
  if (LogMuted || !gConsoleEnabled)
    return;
  if (!message.empty() && message[0] == '!')
  {
    RunConsoleCommand(std::move(message));
    return;
  }
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  // The marker is written every time and leaves the repeat state alone.
  if (message == kOmittedMarker)
  {
    Emit(s, level, message, detail, at);
    return;
  }
  // The run compares what was logged; the fold tells the places of a
  // script apart.
  const std::string prefix = ScriptPrefix(s, level);
  const std::string located = prefix.empty() ? std::string() : "[" + prefix + "] " + message;
  const std::string& text = prefix.empty() ? message : located;
  const Verdict verdict = Filter(s, level, message, text);
  if (!verdict.note.empty())
    Emit(s, 0, verdict.note, nullptr, at);
  if (verdict.write)
    Emit(s, level, text, detail, at);
  else if (!verdict.instead.empty())
    Emit(s, 0, verdict.instead, nullptr, at);
  if (!verdict.count.empty())
    Emit(s, 0, verdict.count, nullptr, at);
}
}  // namespace

void Log(int level, std::string message) { WriteLine(level, std::move(message), nullptr, LogDetailAt::Before); }

void LogWithDetail(int level, std::string message, const std::string& detail, LogDetailAt at)
{
  WriteLine(level, std::move(message), &detail, at);
}

void LogMessage(int level, std::string message) { Log(level, std::move(message)); }

void ScriptLog(std::string message) { Log(2, std::move(message)); }

void LogPlain(const std::vector<std::string>& lines)
{
  for (const std::string& line : lines)
    Log(0, line);
}

std::string LogTimeStamp()
{
  char buffer[80] = {};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(buffer, sizeof buffer, "%X", &local);
  return buffer;
}

void RunConsoleCommand(std::string command)
{
  // Every leading "!" is dropped at once: the echo of a command that still
  // began with one would run it as a command again, one nested call per "!".
  command.erase(0, command.find_first_not_of('!'));
  Log(1, command);
  if (command == "DebugOn")
  {
    SetConsoleDebugDraw(true);
    Log(2, "Debug draw enabled");
  }
  else if (command == "DebugOff")
  {
    SetConsoleDebugDraw(false);
    Log(2, "Debug draw disabled");
  }
  else if (command == "clear")
  {
    LogState& s = State();
    {
      win32::CriticalSectionLock guard(s.lock);
      s.history.clear();
      s.lineCount = 0;
    }
    Log(0, "*** Logs Cleared ***");
  }
  else if (command == "DumpMem")
    DumpMemoryPools();
  else if (command == "ux sucks")
    Log(3, "I agree");
  else if (command == "trebin sucks")
    Log(3, "I disagree wholeheartedly");
  else if (command == "oru sucks")
    Log(3, "Basic Physics Programmer");
}

namespace
{
// A pool of fixed-size blocks whose live blocks the memory report lists. The
// engine registers none, so the report shows only its framing lines.
struct MemoryPoolBlock
{
  const void* address;
  const char* file;
  int line;
};
struct MemoryPool
{
  unsigned blockSize = 0;
  std::list<MemoryPoolBlock> liveBlocks;
};
std::map<std::string, MemoryPool>& MemoryPoolRegistry()
{
  static auto* registry = new std::map<std::string, MemoryPool>;
  return *registry;
}
}  // namespace

void DumpMemoryPools()
{
  std::fflush(stdout);
  std::printf("\nDumping objects ->\n");
  for (const auto& [key, pool] : MemoryPoolRegistry())
  {
    for (const MemoryPoolBlock& block : pool.liveBlocks)
    {
      std::printf("\n%s(%i)\n", block.file, block.line);
      std::printf("Block at 0x%p, %u bytes long.\n", block.address, pool.blockSize);
      const auto* bytes = static_cast<const unsigned char*>(block.address);
      const unsigned shown = pool.blockSize < 16 ? pool.blockSize : 16;
      std::printf(" Data: <");
      for (unsigned i = 0; i < shown; ++i)
        std::printf("%c", (bytes[i] >= 0x20 && bytes[i] <= 0x7F) ? bytes[i] : ' ');
      std::printf(">");
      for (unsigned i = 0; i < shown; ++i)
        std::printf(" %02X", bytes[i]);
      std::printf("\n");
    }
  }
  std::printf("Object dump complete.\n\n");
  std::fflush(stdout);
}

std::vector<LogRecord> GetLogHistory()
{
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  return {s.history.begin(), s.history.end()};
}

std::uint32_t GetLogLineCount()
{
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  return s.lineCount;
}

void SetLogScriptLocation(LogScriptLocationFn fn)
{
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  s.scriptLocation = fn;
}

void TellLogRepeatCounts()
{
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  // While the log writes nothing the counts wait for a call that can.
  if (LogMuted || !gConsoleEnabled)
    return;
  for (FoldedError& error : s.errors)
    if (std::string line = CountLine(error); !line.empty())
      Emit(s, 0, line, nullptr, LogDetailAt::Before);
  s.errors.clear();
}

void ResetLogForTests()
{
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  s.last = MessageKey{};
  s.runCount = 0;
  s.errors.clear();
  s.sequence = 0;
  s.history.clear();
  s.lineCount = 0;
}

void SetLogClockForTests(LogClockFn clock)
{
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  s.clock = clock != nullptr ? clock : &SteadyMilliseconds;
}

std::size_t LogRepeatMessagesForTests()
{
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  return s.errors.size();
}

bool DebugConsole::Open()
{
  if (!AllocConsole())
    return false;
  // Standard input and output are the terminal already; only their error
  // states need clearing.
  std::cin.clear();
  std::cout.clear();
  return true;
}
