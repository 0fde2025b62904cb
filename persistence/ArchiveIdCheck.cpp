#include "persistence/ArchiveIdCheck.h"

#include <cstring>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace
{
// The attribute's value as a number: digits, an optional leading '-' and, for
// object numbers, a leading '_'. False for anything else.
bool ReadNumber(const std::string& text, size_t at, bool objectNumber, long long& value)
{
  if (objectNumber)
  {
    if (at >= text.size() || text[at] != '_')
      return false;
    ++at;
  }
  bool negative = at < text.size() && text[at] == '-';
  if (negative)
    ++at;
  size_t digits = 0;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
  {
    if (++digits > 12)
      return false;
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (digits == 0 || at >= text.size() || text[at] != '"')
    return false;
  if (negative)
    value = -value;
  return true;
}

[[noreturn]] void Refuse(const std::string& what, size_t at)
{
  throw std::runtime_error("malformed archive: " + what + " at byte " + std::to_string(at));
}
}  // namespace

void CheckArchiveIds(const std::string& text)
{
  // Class numbers: the library numbers classes it never writes (the declared
  // class of a null pointer, a class without class information), so a new
  // number may skip ahead by any amount; whether it fits is only known while
  // reading (CheckedXmlIArchive.h). What no writer produces is refused here: a
  // negative number but the null pointer's, a number given twice, a reference
  // to a number never given. Object numbers are strictly in order.
  std::vector<bool> defined;  // class numbers given so far
  long long objects = 0;      // object numbers given so far
  auto isDefined = [&](long long v) { return v >= 0 && v < static_cast<long long>(defined.size()) && defined[v]; };
  // One pass over every "_id": the attributes class_id, class_id_reference,
  // object_id and object_id_reference.
  for (size_t at = text.find("_id"); at != std::string::npos; at = text.find("_id", at + 3))
  {
    bool objectNumber;
    if (at >= 6 && text.compare(at - 6, 6, " class") == 0)
      objectNumber = false;
    else if (at >= 7 && text.compare(at - 7, 7, " object") == 0)
      objectNumber = true;
    else
      continue;
    size_t after = at + 3;
    bool reference = text.compare(after, 12, "_reference=\"") == 0;
    if (reference)
      after += 12;
    else if (text.compare(after, 2, "=\"") == 0)
      after += 2;
    else
      continue;
    const std::string name = std::string(objectNumber ? "object" : "class") + (reference ? "_id_reference" : "_id");
    long long value = 0;
    if (!ReadNumber(text, after, objectNumber, value))
      Refuse("unreadable " + name, at);
    if (objectNumber)
    {
      if (reference ? (value < 0 || value >= objects) : value != objects)
        Refuse(name + " out of order", at);
      if (!reference)
        ++objects;
      continue;
    }
    if (reference)
    {
      if (!isDefined(value))
        Refuse(name + " to an unknown number", at);
      continue;
    }
    if (value == -1)
      continue;  // a null pointer
    const long long next = static_cast<long long>(defined.size());
    if (value >= 0 && value < next && !defined[value])
    {
      defined[value] = true;  // a number skipped earlier
      continue;
    }
    if (value < next)
      Refuse(name + " out of order", at);
    if (value >= 32767)
      Refuse("too many classes", at);
    while (static_cast<long long>(defined.size()) < value)
    {
      defined.push_back(false);
    }
    defined.push_back(true);
  }
}

void CheckWrittenNumbers(const std::string& text)
{
  for (const char* bad : {">inf<", ">-inf<", ">nan<", ">-nan<"})
  {
    size_t at = text.find(bad);
    if (at == std::string::npos)
      continue;
    size_t open = text.rfind('<', at);
    size_t close = text.find('>', open);
    throw std::runtime_error("a value that cannot be read back (" + std::string(bad + 1, std::strlen(bad) - 2) +
                             ") in element " + text.substr(open, close - open + 1));
  }
}

std::string ReadWholeFile(std::istream& in)
{
  // One allocation when the stream knows its size (a file), then whatever
  // is left (a stream without a size, or a file that grew meanwhile).
  std::string text;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (in && size > 0)
  {
    text.resize(static_cast<size_t>(size));
    in.read(text.data(), size);
    text.resize(static_cast<size_t>(in.gcount()));
  }
  in.clear();
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    text.append(chunk, static_cast<size_t>(in.gcount()));
  if (in.bad())
    throw std::runtime_error("the file could not be read");
  return text;
}
