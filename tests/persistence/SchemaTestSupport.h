#pragma once
// Writing values into an XML archive held in memory and reading them back,
// the log lines of one test, and the source tree as working directory (so the
// sample's asset folders resolve).

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include "TextCount.h"
#include "WorkingFolder.h"
#include "core/Config.h"
#include "core/Log.h"
#include "persistence/ArchiveExports.h"

template <class T>
std::string WriteArchive(const char* name, T& value)
{
  RegisterArchiveExports();
  std::ostringstream out;
  {
    boost::archive::xml_oarchive ar(out);
    ar << boost::serialization::make_nvp(name, value);
  }
  return out.str();
}

template <class T>
void ReadArchive(const std::string& text, const char* name, T& value)
{
  RegisterArchiveExports();
  std::istringstream in(text);
  boost::archive::xml_iarchive ar(in);
  ar >> boost::serialization::make_nvp(name, value);
}

// Replaces the first occurrence of `from` (which must be there).
inline std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to)
{
  const size_t at = text.find(from);
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// The file as an older (or newer) build would have written it: the class
// version recorded first for class `className` becomes `version`, and each named
// element (with its content) is left out.
inline std::string AsVersion(std::string text, const std::string& className, unsigned version,
                             const std::vector<std::string>& dropped = {})
{
  // The class is named by its key where it first stands behind a pointer,
  // by the element's own name where it is a base part.
  const std::regex classInfo("((?:class_name=\"" + className + "\"|<" + className + " )[^>]*version=\")[0-9]+\"");
  std::smatch found;
  if (std::regex_search(text, found, classInfo))
    text = found.prefix().str() + found[1].str() + std::to_string(version) + "\"" + found.suffix().str();
  for (const std::string& name : dropped)
  {
    const std::regex element("<" + name + "[ >][\\s\\S]*?</" + name + ">\\s*");
    text = std::regex_replace(text, element, "");
  }
  return text;
}

// The element names of an archive text in order (start tags only).
inline std::vector<std::string> ElementNames(const std::string& text)
{
  std::vector<std::string> names;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
  {
    if (text[at + 1] == '/' || text[at + 1] == '?' || text[at + 1] == '!')
      continue;
    const size_t end = text.find_first_of(" />", at + 1);
    names.push_back(text.substr(at + 1, end - at - 1));
  }
  return names;
}

// The names of the elements at one depth (the root "boost_serialization" is
// depth 0, a top-level value depth 1), in order.
inline std::vector<std::string> NamesAtDepth(const std::string& text, int depth)
{
  std::vector<std::string> names;
  int current = -1;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
  {
    const char next = text[at + 1];
    if (next == '?' || next == '!')
      continue;
    if (next == '/')
    {
      --current;
      continue;
    }
    const size_t end = text.find_first_of(" />", at + 1);
    ++current;
    if (current == depth)
      names.push_back(text.substr(at + 1, end - at - 1));
    const size_t close = text.find('>', at);
    if (close != std::string::npos && text[close - 1] == '/')
      --current;
  }
  return names;
}

inline void StartLogCapture()
{
  gConsoleEnabled = true;  // the history is kept only while the console is on
  LogMuted = false;
  ResetLogForTests();
}

inline std::vector<std::string> LogLines()
{
  std::vector<std::string> lines;
  for (const LogRecord& record : GetLogHistory())
    lines.push_back(record.line);
  return lines;
}

inline size_t LogCount(const std::string& text)
{
  size_t count = 0;
  for (const std::string& line : LogLines())
    if (line.find(text) != std::string::npos)
      ++count;
  return count;
}

// Lines carrying one of the archive library's error texts.
inline std::vector<std::string> ArchiveErrors()
{
  static const char* const kTexts[] = {
      "stream error",         "tag mismatch",        "unregistered",        "pointer conflict",
      "array size too short", "invalid signature",   "unsupported",         "unrecognized XML",
      "Invalid XML",          "class name too long", "incompatible native", "multiple code",
  };
  std::vector<std::string> errors;
  for (const std::string& line : LogLines())
    for (const char* text : kTexts)
      if (line.find(text) != std::string::npos)
      {
        errors.push_back(line);
        break;
      }
  return errors;
}

// The source tree as working directory for one scope.
class InSourceTree : public WorkingFolder
{
public:
  InSourceTree() : WorkingFolder(BRIVEL_SOURCE_DIR) {}
};
