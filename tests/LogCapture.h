#pragma once
// Records the log for the length of a test: the console flag is on (the log
// keeps lines only then) and the history starts empty; both are put back after.
#include <string>

#include "core/Config.h"
#include "core/Log.h"

// Log lines holding `text`.
inline int CountLogLines(const std::string& text)
{
  int count = 0;
  for (const LogRecord& record : GetLogHistory())
    count += record.line.find(text) != std::string::npos;
  return count;
}

// Log lines whose message ends with `text`.
inline int CountLogLinesEndingWith(const std::string& text)
{
  int count = 0;
  for (const LogRecord& record : GetLogHistory())
    count += record.line.size() >= text.size() &&
             record.line.compare(record.line.size() - text.size(), text.size(), text) == 0;
  return count;
}

class LogCapture
{
public:
  LogCapture() : mConsole(gConsoleEnabled)
  {
    gConsoleEnabled = true;
    ResetLogForTests();
  }
  ~LogCapture() { gConsoleEnabled = mConsole; }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines holding `text`.
  int Count(const std::string& text) const { return CountLogLines(text); }
  // Every line, one per row, for failure messages.
  std::string All() const
  {
    std::string all;
    for (const LogRecord& record : GetLogHistory())
      all += record.line + "\n";
    return all;
  }

private:
  bool mConsole;
};
