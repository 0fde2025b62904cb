#pragma once
// The text an XML output archive writes, kept in memory and refused the
// moment its elements nest deeper than the engine's reader takes
// (CheckedXmlIArchive::kMaxDepth, counted as the reader counts: the elements
// inside the root). A file the reader would refuse is thus never written, and
// the writer's recursion, a few frames of stack per element, ends there too
// instead of running out of stack on a long chain of parents.

#include <ostream>
#include <streambuf>
#include <string>

#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

class BoundedXmlText
{
public:
  // `source` names the file in the refusal.
  explicit BoundedXmlText(std::string source);
  BoundedXmlText(const BoundedXmlText&) = delete;
  BoundedXmlText& operator=(const BoundedXmlText&) = delete;

  // Writes `value` as the archive's one top-level element `name`, with no
  // archive flags. Throws ArchiveDepthError (CheckedXmlIArchive.h) the moment
  // an element opens too deep, and whatever else the archive throws.
  template <class T>
  void Write(const char* name, const T& value)
  {
    boost::archive::xml_oarchive ar(mStream, 0);
    try
    {
      ar << boost::serialization::make_nvp(name, value);
    }
    catch (...)
    {
      // The archive flushes the stream as it goes: a stream still set to
      // throw would throw again from its destructor.
      Settle();
      throw;
    }
  }
  // What an archive writes to; Write's refusal comes through it.
  std::ostream& Stream() { return mStream; }
  // The text so far; whole once Write has returned.
  const std::string& Text() const { return mBuffer.text; }

  // The refusal's text for `source`.
  static std::string Refusal(const std::string& source);

private:
  void Settle();

  // Follows the markup as it is written: only what the library's writer
  // produces is understood (a declaration, a document type, elements with
  // quoted attributes, escaped text).
  class Buffer : public std::streambuf
  {
  public:
    std::string source;
    std::string text;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

  private:
    void Put(char c);

    enum class Where
    {
      kText,
      kTagOpened,   // just after '<'
      kStartTag,    // in a start tag
      kAttribute,   // in a quoted attribute value
      kEndTag,      // in an end tag
      kOtherMarkup  // a declaration or a document type
    } mWhere = Where::kText;
    bool mSlash = false;  // the start tag's last character was '/'
    unsigned mOpen = 0;   // open elements, the root included
  };

  Buffer mBuffer;
  std::ostream mStream;
};
