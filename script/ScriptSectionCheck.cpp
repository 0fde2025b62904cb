#include "script/ScriptSectionCheck.h"

#include <angelscript.h>

#include <string_view>

using namespace AngelScript;

namespace
{
// Row and column (both from 1) of a byte offset, as the compiler counts them.
void RowAndColumn(const std::string& text, size_t offset, int& row, int& column)
{
  row = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
  {
    if (text[i] == '\n')
    {
      ++row;
      lineStart = i + 1;
    }
  }
  column = static_cast<int>(offset - lineStart) + 1;
}

// The script library stops the process (an assertion of its own) on a type
// name this long or longer; no name that long is let through.
constexpr size_t kLongestName = 99;

bool IsModifier(std::string_view token)
{
  return token == "shared" || token == "abstract" || token == "final" || token == "external" || token == "mixin";
}

// The fault of the token at `pos` of length `length`, or null. `previous` is
// the token before it, white space and comments left out.
const char* TokenFault(const std::string& text, size_t pos, size_t length, asETokenClass kind,
                       std::string_view previous)
{
  const size_t left = text.size() - pos;
  if (kind == asTC_IDENTIFIER && length > kLongestName && length <= left)
    return "Name longer than 99 characters";
  // The script library crashes on a class or interface named after a
  // declaration modifier ("class final {}").
  if ((previous == "class" || previous == "interface") && length <= left &&
      IsModifier(std::string_view(text.data() + pos, length)))
    return "A class cannot be named shared, abstract, final, external or mixin";
  if (length > left)
    return text[pos] == '/' ? "Unterminated comment at the end of the section"
                            : "Unterminated string at the end of the section";
  if (length == 1 && left == 1 && text[pos] == '#')
    return "Directive sign '#' at the end of the section";
  return nullptr;
}

// Reports the first token that runs past the end of the text; true if none.
bool TokensEndInside(asIScriptEngine* engine, const std::string& section, const std::string& text, int lineOffset)
{
  size_t pos = 0;
  std::string_view previous;
  while (pos < text.size())
  {
    asUINT length = 0;
    const asETokenClass kind = engine->ParseToken(text.data() + pos, text.size() - pos, &length);
    if (const char* fault = TokenFault(text, pos, length, kind, previous))
    {
      int row = 0;
      int column = 0;
      RowAndColumn(text, pos, row, column);
      engine->WriteMessage(section.c_str(), row + lineOffset, column, asMSGTYPE_ERROR, fault);
      return false;
    }
    if (length == 0)
      break;  // no token the tokenizer ever returns; nothing left to scan
    if (kind != asTC_WHITESPACE && kind != asTC_COMMENT)
      previous = std::string_view(text.data() + pos, length);
    pos += length;
  }
  return true;
}

// Blanks the bracket block opening at `pos` (to the end of the text when it
// never closes), line breaks kept; returns the position after it.
size_t BlankBlock(asIScriptEngine* engine, std::string& text, size_t pos)
{
  int level = 0;
  while (pos < text.size())
  {
    asUINT length = 0;
    const asETokenClass kind = engine->ParseToken(text.data() + pos, text.size() - pos, &length);
    if (length == 0)
      break;
    if (kind == asTC_KEYWORD && text[pos] == '[')
      ++level;
    else if (kind == asTC_KEYWORD && text[pos] == ']')
      --level;
    for (size_t i = pos; i < pos + length; ++i)
      if (text[i] != '\n')
        text[i] = ' ';
    pos += length;
    if (level == 0)
      break;
  }
  return pos;
}

// Blanks every bracket block the add-on could take as metadata: one that
// follows the start of the section, a ';', '{' or '}', a '#', the word
// "class", a declaration modifier ("shared", "abstract", "mixin", "final",
// "external"), any token of a directive line, or another such block. Valid code
// never puts a bracket there, so nothing a compile needs is lost.
void BlankMetadata(asIScriptEngine* engine, std::string& text)
{
  bool statementStart = true;
  bool lineHasToken = false;
  bool directiveLine = false;
  size_t pos = 0;
  while (pos < text.size())
  {
    asUINT length = 0;
    const asETokenClass kind = engine->ParseToken(text.data() + pos, text.size() - pos, &length);
    if (length == 0)
      break;
    const std::string_view token(text.data() + pos, length);
    if (kind == asTC_WHITESPACE || kind == asTC_COMMENT)
    {
      if (token.find('\n') != std::string_view::npos)
        lineHasToken = directiveLine = false;
      pos += length;
      continue;
    }
    if (!lineHasToken)
    {
      lineHasToken = true;
      directiveLine = token == "#";
    }
    if (statementStart && kind == asTC_KEYWORD && token == "[")
    {
      const size_t end = BlankBlock(engine, text, pos);
      if (std::string_view(text.data() + pos, end - pos).find('\n') != std::string_view::npos)
        lineHasToken = directiveLine = false;
      pos = end;
      continue;
    }
    // The builder steps over the declaration modifiers before it looks for
    // a block, wherever they stand.
    statementStart = IsModifier(token) || directiveLine || token == ";" || token == "{" || token == "}" ||
                     token == "#" || token == "class";
    pos += length;
  }
}
}  // namespace

bool PrepareScriptSection(asIScriptEngine* engine, const std::string& section, std::string& text, int lineOffset)
{
  if (!TokensEndInside(engine, section, text, lineOffset))
    return false;
  BlankMetadata(engine, text);
  return true;
}
