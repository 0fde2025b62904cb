/*
 * Reads an XML text into a flat vector of elements in document order, each child listed by its
 * index, noting the line each element starts on or, on failure, a message and the line the cursor
 * had reached. One Cursor walks the text once and counts newlines as it goes. Parse keeps a stack
 * of open element indices, adds text to the innermost open element, trims that text when the
 * matching end tag arrives, and refuses markup after the root starts, a second root, unclosed
 * elements and nesting past kMaxDepth.
 */
#include "persistence/XmlOutline.h"

#include <cctype>

namespace
{
bool IsNameChar(char c)
{
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
}

// XML's white space, as the archive library's grammar takes it: a vertical
// tab or form feed is text to it, so it is text here too.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips only the four XML space characters, from both ends; a string of nothing but spaces
// becomes empty.
std::string Trim(const std::string& s)
{
  size_t a = 0, b = s.size();
  while (a < b && IsXmlSpace(s[a]))
    ++a;
  while (b > a && IsXmlSpace(s[b - 1]))
    --b;
  return s.substr(a, b - a);
}

// A cursor over the text that counts lines as it goes.
struct Cursor
{
  const std::string& text;
  size_t pos = 0;
  int line = 1;

  bool AtEnd() const { return pos >= text.size(); }
  char Peek() const { return AtEnd() ? '\0' : text[pos]; }
  void Advance()
  {
    // Reads text[pos] unchecked, so callers only advance when AtEnd is false.
    if (text[pos] == '\n')
      ++line;
    ++pos;
  }
  bool StartsWith(const char* s) const { return text.compare(pos, std::char_traits<char>::length(s), s) == 0; }
  // Moves past the next occurrence of `end`; false when there is none.
  bool SkipPast(const char* end)
  {
    const size_t found = text.find(end, pos);
    if (found == std::string::npos)
      return false;
    // Steps one character at a time rather than jumping, so newlines inside a skipped comment or
    // declaration still count toward line.
    while (pos < found + std::char_traits<char>::length(end))
      Advance();
    return true;
  }
  void SkipSpace()
  {
    while (!AtEnd() && IsXmlSpace(Peek()))
      Advance();
  }
  std::string Name()
  {
    const size_t start = pos;
    while (!AtEnd() && IsNameChar(Peek()))
      Advance();
    return text.substr(start, pos - start);
  }
};
}  // namespace

const std::string* XmlOutline::Attribute(size_t element, const std::string& name) const
{
  if (element >= elements.size())
    return nullptr;
  for (const auto& attribute : elements[element].attributes)
    if (attribute.first == name)
      return &attribute.second;
  return nullptr;
}

bool XmlOutline::Parse(const std::string& text)
{
  elements.clear();
  Cursor c{text};
  std::vector<size_t> open;  // the elements not yet closed, outermost first
  // The line recorded is where the cursor stopped: an element left open reports the text's last
  // line, not the line it started on.
  auto fail = [&](const std::string& message) {
    error = message;
    errorLine = c.line;
    return false;
  };

  while (!c.AtEnd())
  {
    if (c.Peek() != '<')
    {
      const size_t start = c.pos;
      while (!c.AtEnd() && c.Peek() != '<')
        c.Advance();
      // Text outside every element is dropped; inside, pieces on either side of children are
      // joined, so "<a> x <b/> y </a>" gives a the text "x  y" after trimming.
      if (!open.empty())
        elements[open.back()].text += text.substr(start, c.pos - start);
      continue;
    }
    // Declarations, comments and document types only before the root: the
    // archive library reads nothing else between elements.
    if (c.StartsWith("<?") || c.StartsWith("<!"))
    {
      if (!elements.empty())
        return fail("markup other than elements inside the root");
    }
    if (c.StartsWith("<?"))
    {
      if (!c.SkipPast("?>"))
        return fail("unterminated declaration");
      continue;
    }
    if (c.StartsWith("<!--"))
    {
      if (!c.SkipPast("-->"))
        return fail("unterminated comment");
      continue;
    }
    if (c.StartsWith("<!"))
    {
      if (!c.SkipPast(">"))
        return fail("unterminated document type");
      continue;
    }
    if (c.StartsWith("</"))
    {
      // Jumping over "</" without Advance keeps the count right, as neither character is a
      // newline.
      c.pos += 2;
      const std::string name = c.Name();
      c.SkipSpace();
      if (c.Peek() != '>')
        return fail("malformed end tag");
      c.Advance();
      // Only the innermost open element may close, so "<a><b></a>" fails here.
      if (open.empty() || elements[open.back()].name != name)
        return fail("end tag </" + name + "> matches no open element");
      elements[open.back()].text = Trim(elements[open.back()].text);
      open.pop_back();
      continue;
    }

    c.Advance();  // '<'
    Element element;
    element.line = c.line;
    element.name = c.Name();
    if (element.name.empty())
      return fail("malformed start tag");
    bool selfClosing = false;
    for (;;)
    {
      c.SkipSpace();
      if (c.Peek() == '>')
      {
        c.Advance();
        break;
      }
      if (c.StartsWith("/>"))
      {
        c.Advance();
        c.Advance();
        selfClosing = true;
        break;
      }
      std::string attribute = c.Name();
      c.SkipSpace();
      if (attribute.empty() || c.Peek() != '=')
        return fail("malformed attribute in <" + element.name + ">");
      c.Advance();
      c.SkipSpace();
      // Peek gives '\0' at the end of the text, so a tag cut off after '=' is reported as
      // unquoted.
      const char quote = c.Peek();
      if (quote != '"' && quote != '\'')
        return fail("unquoted attribute in <" + element.name + ">");
      c.Advance();
      const size_t start = c.pos;
      while (!c.AtEnd() && c.Peek() != quote)
        c.Advance();
      if (c.AtEnd())
        return fail("unterminated attribute in <" + element.name + ">");
      // Values are kept as written: entities are not decoded and a value may span lines.
      element.attributes.emplace_back(attribute, text.substr(start, c.pos - start));
      c.Advance();
    }

    if (open.empty() && !elements.empty())
      return fail("a second root element <" + element.name + ">");
    // With 64 elements open, a 65th (self-closing or not) is refused.
    if (open.size() >= kMaxDepth)
      return fail("elements nested too deeply");
    // Indices follow document order, so the root is 0 and a parent always comes before its
    // children.
    const size_t index = elements.size();
    if (!open.empty())
      elements[open.back()].children.push_back(index);
    elements.push_back(std::move(element));
    // A self-closing element is never opened, so it keeps no text and no children.
    if (!selfClosing)
      open.push_back(index);
  }
  if (!open.empty())
    return fail("<" + elements[open.back()].name + "> is never closed");
  if (elements.empty())
    return fail("no root element");
  return true;
}
