#include "persistence/ArchiveIdCheck.h"

#include <cstring>
#include <istream>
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

// The numbers seen so far, over a text given in pieces.
class IdChecker
{
public:
  // Scans the "_id" attributes that start in text[from, until); text[0] is at
  // byte `base` of the file. Each needs a few bytes before it and up to about
  // thirty after it in `text`.
  void Scan(const std::string& text, size_t from, size_t until, size_t base);

private:
  // Class numbers: the library numbers classes it never writes (the declared
  // class of a null pointer, a class without class information), so a new
  // number may skip ahead by any amount; whether it fits is only known while
  // reading (CheckedXmlIArchive.h). What no writer produces is refused here: a
  // negative number but the null pointer's, a number given twice, a reference
  // to a number never given. Object numbers are strictly in order.
  std::vector<bool> defined;  // class numbers given so far
  long long objects = 0;      // object numbers given so far
};

void IdChecker::Scan(const std::string& text, size_t from, size_t until, size_t base)
{
  auto isDefined = [&](long long v) { return v >= 0 && v < static_cast<long long>(defined.size()) && defined[v]; };
  // One pass over every "_id": the attributes class_id, class_id_reference,
  // object_id and object_id_reference.
  for (size_t at = text.find("_id", from); at != std::string::npos && at < until; at = text.find("_id", at + 3))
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
      Refuse("unreadable " + name, base + at);
    if (objectNumber)
    {
      if (reference ? (value < 0 || value >= objects) : value != objects)
        Refuse(name + " out of order", base + at);
      if (!reference)
        ++objects;
      continue;
    }
    if (reference)
    {
      if (!isDefined(value))
        Refuse(name + " to an unknown number", base + at);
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
      Refuse(name + " out of order", base + at);
    if (value >= 32767)
      Refuse("too many classes", base + at);
    while (static_cast<long long>(defined.size()) < value)
    {
      defined.push_back(false);
    }
    defined.push_back(true);
  }
}
}  // namespace

void CheckArchiveIds(const std::string& text) { IdChecker().Scan(text, 0, text.size(), 0); }

void CheckArchiveIds(std::istream& in)
{
  // A window over the stream: what is scanned keeps a few bytes before it,
  // and a match is scanned only once the bytes after it are in, unless the
  // stream has ended. One small buffer, however large the file.
  constexpr size_t kChunk = 1 << 16, kAfter = 64, kBefore = 8;
  IdChecker checker;
  std::string window;
  std::vector<char> chunk(kChunk);
  size_t base = 0;  // byte of the file at window[0]
  size_t done = 0;  // window[0, done) is scanned
  for (;;)
  {
    in.read(chunk.data(), static_cast<std::streamsize>(kChunk));
    const size_t got = static_cast<size_t>(in.gcount());
    const bool last = !in;
    window.append(chunk.data(), got);
    const size_t until = last ? window.size() : (window.size() > kAfter ? window.size() - kAfter : 0);
    if (until > done)
    {
      checker.Scan(window, done, until, base);
      done = until;
    }
    if (last)
      break;
    const size_t drop = done > kBefore ? done - kBefore : 0;
    window.erase(0, drop);
    base += drop;
    done -= drop;
  }
  if (in.bad())
    throw std::runtime_error("the file could not be read");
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
