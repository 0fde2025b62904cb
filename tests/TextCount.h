// Counting in a test's captured text (a log, a file).
#pragma once

#include <string>

// How often `what` stands in `text`, matches not overlapping.
inline int CountOf(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}
