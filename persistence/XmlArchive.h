#pragma once
// Opening XML archives the way every engine file is read: the whole text is
// checked for numbering no writer produces (ArchiveIdCheck.h), then read by
// the checked reader (CheckedXmlIArchive.h) with no archive flags, so the
// library checks the header and compares nested end tags.
//
// The library's input archive reads the root's closing tag when it is
// destroyed and throws from its destructor when the file ends early, which
// would end the process. A reader accepts a file without that tag, so the
// stream is marked failed before the archive goes: the wind-up then reads
// nothing and the archive is destroyed quietly.

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

#include "persistence/ArchiveIdCheck.h"
#include "persistence/CheckedXmlIArchive.h"

class XmlInput
{
public:
  // Checks the whole stream, then reads it again from where it stood, so
  // the stream must be able to seek (a file or a string stream). Throws
  // std::runtime_error for numbers out of order or a stream that cannot be
  // read again, and the library's archive exception ("invalid signature", a
  // syntax error) when the text is not an archive.
  // `source` names the file in the refusal of one nested too deeply
  // (CheckedXmlIArchive::kMaxDepth).
  explicit XmlInput(std::istream& in, const std::string& source = "the archive") : mIn(in)
  {
    const std::streampos start = in.tellg();
    CheckArchiveIds(in);
    in.clear();
    in.seekg(start);
    if (start == std::streampos(-1) || !in)
      throw std::runtime_error("the file could not be read again");
    mArchive.emplace(in, 0);
    mArchive->SetSource(source);
  }
  ~XmlInput()
  {
    mIn.setstate(std::ios::failbit);
    mArchive.reset();
  }
  XmlInput(const XmlInput&) = delete;
  XmlInput& operator=(const XmlInput&) = delete;

  CheckedXmlIArchive& Archive() { return *mArchive; }

private:
  std::istream& mIn;
  std::optional<CheckedXmlIArchive> mArchive;
};
