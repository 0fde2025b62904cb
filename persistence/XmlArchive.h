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
#include <streambuf>
#include <string>

#include "persistence/ArchiveIdCheck.h"
#include "persistence/CheckedXmlIArchive.h"

class XmlInput
{
public:
  // Reads the whole stream. Throws std::runtime_error for numbers out of
  // order, and the library's archive exception ("invalid signature", a
  // syntax error) when the text is not an archive.
  explicit XmlInput(std::istream& in) : mText(ReadWholeFile(in)), mBuffer(mText), mStream(&mBuffer)
  {
    CheckArchiveIds(mText);
    mArchive.emplace(mStream, 0);
  }
  ~XmlInput()
  {
    mStream.setstate(std::ios::failbit);
    mArchive.reset();
  }
  XmlInput(const XmlInput&) = delete;
  XmlInput& operator=(const XmlInput&) = delete;

  CheckedXmlIArchive& Archive() { return *mArchive; }

private:
  // Reads the text in place, without the copy a string stream would make.
  struct TextBuffer : std::streambuf
  {
    explicit TextBuffer(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
  };

  std::string mText;
  TextBuffer mBuffer;
  std::istream mStream;
  std::optional<CheckedXmlIArchive> mArchive;
};
