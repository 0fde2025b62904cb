#include "core/Log.h"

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

// What the repeat filter remembers of the last message: its first
// kLogHistoryLineBytes bytes, its length and a hash of the whole, so that a
// huge message is never kept whole. Two messages of one start and length that
// differ further on are told apart by the hash alone (a collision, however
// unlikely, folds them as repeats).
struct RepeatKey
{
  std::string head;
  std::size_t size = 0;
  std::size_t hash = 0;

  static RepeatKey Of(const std::string& message)
  {
    return {message.substr(0, kLogHistoryLineBytes), message.size(), std::hash<std::string>{}(message)};
  }
  bool operator==(const RepeatKey&) const = default;
};

struct LogState
{
  CRITICAL_SECTION lock;
  RepeatKey last;
  std::uint32_t repeatCount = 0;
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

// True when the message should be written; logs the marker itself on the
// fifth repeat.
bool PassesRepeatFilter(LogState& s, const std::string& message)
{
  if (message == kOmittedMarker)
    return true;
  RepeatKey key = RepeatKey::Of(message);
  if (key == s.last)
    ++s.repeatCount;
  else
    s.repeatCount = 0;
  s.last = std::move(key);
  if (s.repeatCount == 5)
  {
    Log(0, kOmittedMarker);
    return false;
  }
  return s.repeatCount < 5;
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
}  // namespace

namespace
{
// What the history keeps of a line: all of it, or its start (cut between
// characters) and how much was left out.
std::string KeptPart(std::string line)
{
  if (line.size() <= kLogHistoryLineBytes)
    return line;
  std::size_t cut = kLogHistoryLineBytes;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
    --cut;
  const std::size_t left = line.size() - cut;
  line.resize(cut);
  return line + " << " + std::to_string(left) + " bytes left out >>";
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
  if (!PassesRepeatFilter(s, message))
    return;
  std::string line = "[" + LogTimeStamp() + "] ";
  const std::string prefix = ScriptPrefix(s, level);
  if (!prefix.empty())
    line += "[" + prefix + "] ";
  line += message;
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

void ResetLogForTests()
{
  LogState& s = State();
  win32::CriticalSectionLock guard(s.lock);
  s.last = RepeatKey{};
  s.repeatCount = 0;
  s.history.clear();
  s.lineCount = 0;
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
