/*
 * FileStemProblem gives the first rule a name breaks, checking them in a fixed order;
 * CheckFileStem logs that reason at level 3 and shows the name as it was typed.
 */
#include "core/FileStem.h"

#include <string>

#include "core/Log.h"

const char* FileStemProblem(std::string_view stem)
{
  if (stem.empty())
    return "a file name cannot be empty";
  // The explicit length of 3 keeps the NUL in the set; a plain literal would end before it.
  if (stem.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return "a file name cannot hold '/', '\\' or NUL";
  if (stem.find("..") != std::string_view::npos)
    return "a file name cannot hold \"..\"";
  if (stem.front() == '.')
    return "a file name cannot begin with '.'";
  return nullptr;
}

bool CheckFileStem(std::string_view stem, std::string_view what)
{
  const char* problem = FileStemProblem(stem);
  if (problem == nullptr)
    return true;
  // The name as typed, with a NUL made visible.
  std::string shown;
  for (char c : stem)
    shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  Log(3, "Refused " + std::string(what) + " name \"" + shown + "\": " + problem);
  return false;
}
