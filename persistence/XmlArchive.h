#pragma once
// Opening XML archives the way every engine file is opened: no archive flags,
// so the library checks the header and compares nested end tags.
//
// The library's input archive reads the root's closing tag when it is
// destroyed and throws from its destructor when the file ends early, which
// would end the process. A reader accepts a file without that tag, so the
// stream is marked failed before the archive goes: the wind-up then reads
// nothing and the archive is destroyed quietly.

#include <istream>
#include <optional>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

class XmlInput
{
public:
  // Reads and checks the header; throws the library's archive exception
  // ("invalid signature", a syntax error) when it is not an archive.
  explicit XmlInput(std::istream& in) : mIn(in) { mArchive.emplace(in, 0); }
  ~XmlInput()
  {
    mIn.setstate(std::ios::failbit);
    mArchive.reset();
  }
  XmlInput(const XmlInput&) = delete;
  XmlInput& operator=(const XmlInput&) = delete;

  boost::archive::xml_iarchive& Archive() { return *mArchive; }

private:
  std::istream& mIn;
  std::optional<boost::archive::xml_iarchive> mArchive;
};
