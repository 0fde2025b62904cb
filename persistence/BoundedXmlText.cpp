#include "persistence/BoundedXmlText.h"

#include <utility>

#include "persistence/CheckedXmlIArchive.h"

BoundedXmlText::BoundedXmlText(std::string source) : mStream(&mBuffer)
{
  mBuffer.source = std::move(source);
  // The refusal thrown by the buffer leaves the stream as itself, not as a
  // failed write the archive would report as a member's error and go past.
  mStream.exceptions(std::ios::badbit);
}

void BoundedXmlText::Settle()
{
  mStream.exceptions(std::ios::goodbit);
  mStream.clear();
}

std::string BoundedXmlText::Refusal(const std::string& source)
{
  return source + ": elements nested deeper than " + std::to_string(CheckedXmlIArchive::kMaxDepth) +
         " levels, which no reader takes; not written";
}

BoundedXmlText::Buffer::int_type BoundedXmlText::Buffer::overflow(int_type c)
{
  if (!traits_type::eq_int_type(c, traits_type::eof()))
    Put(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

std::streamsize BoundedXmlText::Buffer::xsputn(const char* s, std::streamsize n)
{
  for (std::streamsize i = 0; i < n; ++i)
    Put(s[i]);
  return n;
}

void BoundedXmlText::Buffer::Put(char c)
{
  switch (mWhere)
  {
    case Where::kText:
      if (c == '<')
        mWhere = Where::kTagOpened;
      break;
    case Where::kTagOpened:
      if (c == '/')
        mWhere = Where::kEndTag;
      else if (c == '?' || c == '!')
        mWhere = Where::kOtherMarkup;
      else
      {
        // The root is not counted by the reader.
        if (mOpen > CheckedXmlIArchive::kMaxDepth)
          throw ArchiveDepthError(Refusal(source));
        ++mOpen;
        mSlash = false;
        mWhere = Where::kStartTag;
      }
      break;
    case Where::kStartTag:
      if (c == '"')
        mWhere = Where::kAttribute;
      else if (c == '>')
      {
        if (mSlash && mOpen > 0)
          --mOpen;  // an empty element, closed where it opened
        mWhere = Where::kText;
      }
      mSlash = c == '/';
      break;
    case Where::kAttribute:
      if (c == '"')
        mWhere = Where::kStartTag;
      break;
    case Where::kEndTag:
      if (c == '>')
      {
        if (mOpen > 0)
          --mOpen;
        mWhere = Where::kText;
      }
      break;
    case Where::kOtherMarkup:
      if (c == '>')
        mWhere = Where::kText;
      break;
  }
  text.push_back(c);
}
