#include "editor/AngelScriptCodeTokeniser.h"

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "objects/ComponentRegistry.h"
#include "script/ScriptManager.h"
#include "script/ScriptRegistration.h"

using Iterator = juce::CodeDocument::Iterator;
using Token = AngelScriptCodeTokeniser::TokenType;

namespace
{
// ------------------------------------------------------------ keyword groups
struct Word
{
  const char* text;  // NUL-terminated, lives until the process exits
  int length;
};

constexpr int kOtherGroup = 6;      // groups 0..5 hold the words of length 2..7
constexpr int kLongestTested = 16;  // longer tokens are never keywords

// Built once, never emptied or freed (tokenisers may outlive any owner).
struct KeywordGroups
{
  std::vector<Word> groups[kOtherGroup + 1];
  bool built = false;
};

KeywordGroups& Groups()
{
  static auto* groups = new KeywordGroups();
  return *groups;
}

int GroupOf(int length) { return length >= 2 && length <= 7 ? length - 2 : kOtherGroup; }

void AddWord(const char* text, int length) { Groups().groups[GroupOf(length)].push_back(Word{text, length}); }

// A copy of a registered name that stays for the life of the process.
void AddName(const std::string& name)
{
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  AddWord(copy, static_cast<int>(name.size()));
}

// clang-format off
const char* const kFixedWords[] = {
    "if", "do", "or", "in", "is",
    "for", "int", "get", "out", "xor", "and", "set", "not",
    "bool", "void", "case", "true", "cast", "else", "from", "enum", "int8", "null", "this", "uint",
    "while", "break", "class", "uint8", "const", "false", "float", "mixin", "int16", "int32", "int64", "inout",
    "final", "super",
    "double", "import", "return", "switch", "uint16", "uint32", "uint64", "String",
    "default", "funcdef", "private", "typedef",
    "continue", "namespace", "interface", "override",
};
// clang-format on

// ------------------------------------------------------------ characters
bool IsDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// The wide-character letter test, with ASCII decided without a call.
bool IsLetter(juce::juce_wchar c)
{
  if (c < 128)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return std::iswalpha(static_cast<wint_t>(c)) != 0;
}

bool IsLetterOrDigit(juce::juce_wchar c)
{
  if (c < 128)
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

bool IsIdentifierBody(juce::juce_wchar c) { return IsLetterOrDigit(c) || c == '_' || c == '@'; }

void SkipIfNext(Iterator& source, juce::juce_wchar c)
{
  if (source.peekNextChar() == c)
    source.skip();
}

// ------------------------------------------------------------ numbers
// Each reader consumes what it accepts and returns false when the text is
// not its kind of number; the caller then starts afresh from a copy.

// One "l", "L", "u" or "U" at most, and no letter or digit right after.
bool SkipIntegerSuffix(Iterator& source)
{
  const juce::juce_wchar c = source.peekNextChar();
  if (c == 'l' || c == 'L' || c == 'u' || c == 'U')
    source.skip();
  return !IsLetterOrDigit(source.peekNextChar());
}

int SkipDigits(Iterator& source)
{
  int count = 0;
  while (IsDigit(source.peekNextChar()))
  {
    source.skip();
    ++count;
  }
  return count;
}

bool ReadFloat(Iterator& source)
{
  SkipIfNext(source, '-');
  int digits = SkipDigits(source);
  const bool point = source.peekNextChar() == '.';
  if (point)
  {
    source.skip();
    digits += SkipDigits(source);
  }
  if (digits == 0)
    return false;
  juce::juce_wchar c = source.peekNextChar();
  const bool exponent = c == 'e' || c == 'E';
  if (exponent)
  {
    source.skip();
    c = source.peekNextChar();
    if (c == '+' || c == '-')
      source.skip();
    if (SkipDigits(source) == 0)
      return false;
  }
  c = source.peekNextChar();
  if (c == 'f' || c == 'F')
  {
    source.skip();
    return true;
  }
  return point || exponent;
}

bool IsHexDigit(juce::juce_wchar c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool ReadHex(Iterator& source)
{
  SkipIfNext(source, '-');
  if (source.nextChar() != '0')
    return false;
  const juce::juce_wchar x = source.nextChar();
  if (x != 'x' && x != 'X')
    return false;
  int digits = 0;
  for (; IsHexDigit(source.peekNextChar()); ++digits)
    source.skip();
  return digits > 0 && SkipIntegerSuffix(source);
}

bool IsOctalDigit(juce::juce_wchar c) { return c >= '0' && c <= '7'; }

bool ReadOctal(Iterator& source)
{
  SkipIfNext(source, '-');
  if (source.nextChar() != '0' || !IsOctalDigit(source.nextChar()))
    return false;
  while (IsOctalDigit(source.peekNextChar()))
    source.skip();
  return SkipIntegerSuffix(source);
}

bool ReadDecimal(Iterator& source)
{
  SkipIfNext(source, '-');
  return SkipDigits(source) > 0 && SkipIntegerSuffix(source);
}

// The number at the source, consumed, and its type; -1 (nothing consumed)
// when no kind of number can be read there.
int ReadNumber(Iterator& source)
{
  const Iterator start(source);
  if (ReadFloat(source))
    return Token::tokenType_float;
  source = start;
  if (ReadHex(source))
    return Token::tokenType_integer;
  source = start;
  if (ReadOctal(source))
    return Token::tokenType_integer;
  source = start;
  if (ReadDecimal(source))
    return Token::tokenType_integer;
  source = start;
  return -1;
}

// ------------------------------------------------------------ longer tokens
// From the opening quote to the same quote, or the end of the text; a
// backslash takes the character after it along.
void SkipQuotedString(Iterator& source)
{
  const juce::juce_wchar quote = source.nextChar();
  for (;;)
  {
    const juce::juce_wchar c = source.nextChar();
    if (c == quote || c == 0)
      return;
    if (c == '\\')
      source.skip();
  }
}

// After "/*": up to a "/" right after a "*" of the body, or the end.
void SkipBlockComment(Iterator& source)
{
  bool afterStar = false;
  for (;;)
  {
    const juce::juce_wchar c = source.nextChar();
    if (c == 0 || (c == '/' && afterStar))
      return;
    afterStar = c == '*';
  }
}

// A "#" line: strings are skipped whole, a comment ends it before the comment,
// and a backslash at the end of a line carries it on to the next line.
void SkipPreprocessorLine(Iterator& source)
{
  bool afterBackslash = false;
  for (;;)
  {
    const juce::juce_wchar c = source.peekNextChar();
    if (c == '"')
    {
      SkipQuotedString(source);
      continue;
    }
    if (c == '/')
    {
      Iterator next(source);
      next.skip();
      const juce::juce_wchar after = next.peekNextChar();
      if (after == '/' || after == '*')
        return;
    }
    if (c == 0)
      return;
    if (c == '\n' || c == '\r')
    {
      source.skipToEndOfLine();
      if (!afterBackslash)
        return;
      afterBackslash = false;
      continue;
    }
    afterBackslash = c == '\\';
    source.skip();
  }
}

// Consumes an identifier body; `word` receives its first characters as bytes
// (up to the longest length tested), `ascii` whether all of them were ASCII.
int ReadIdentifierBody(Iterator& source, char (&word)[kLongestTested + 1], bool& ascii)
{
  int length = 0;
  ascii = true;
  while (IsIdentifierBody(source.peekNextChar()))
  {
    const juce::juce_wchar c = source.nextChar();
    if (length < kLongestTested)
    {
      ascii = ascii && c < 128;
      word[length] = static_cast<char>(c);
    }
    ++length;
  }
  return length;
}

int ReadOperator(Iterator& source, juce::juce_wchar c)
{
  source.skip();
  switch (c)
  {
    case '+':
    {
      const juce::juce_wchar next = source.peekNextChar();
      if (next == '+' || next == '=')
        source.skip();
      break;
    }
    case '-':
    {
      const juce::juce_wchar next = source.peekNextChar();
      if (next == '-' || next == '=')
        source.skip();
      break;
    }
    case '<':
    case '>':
    case '&':
    case '^':
    case '|':
      SkipIfNext(source, c);
      SkipIfNext(source, '=');
      break;
    case '?':
    case '~':
      break;
    default:  // * % = !
      SkipIfNext(source, '=');
      break;
  }
  return Token::tokenType_operator;
}

int ReadSlash(Iterator& source)
{
  source.skip();
  const juce::juce_wchar next = source.peekNextChar();
  if (next == '=')
  {
    source.skip();
    return Token::tokenType_operator;
  }
  if (next == '/')
  {
    source.skipToEndOfLine();
    return Token::tokenType_comment;
  }
  if (next == '*')
  {
    source.skip();
    SkipBlockComment(source);
    return Token::tokenType_comment;
  }
  return Token::tokenType_operator;
}
}  // namespace

// ------------------------------------------------------------ the tokeniser
AngelScriptCodeTokeniser::AngelScriptCodeTokeniser() { BuildKeywordTables(); }

AngelScriptCodeTokeniser::~AngelScriptCodeTokeniser() = default;

void AngelScriptCodeTokeniser::BuildKeywordTables()
{
  KeywordGroups& groups = Groups();
  if (groups.built)
    return;
  groups.built = true;
  for (const char* word : kFixedWords)
    AddWord(word, static_cast<int>(std::strlen(word)));

  // The component classes first, then the declared type names not among them.
  std::vector<std::string> names = ComponentRegistry::GetNames();
  ScriptManager::GetInstance();  // registers the script interface on first use
  for (const std::string& typeName : ScriptTypeNameList)
  {
    bool known = false;
    for (size_t i = 0; i < names.size() && !known; ++i)
      known = names[i] == typeName;
    if (!known)
      names.push_back(typeName);
  }
  for (const std::string& name : names)
    AddName(name);
}

bool AngelScriptCodeTokeniser::IsKeyword(const char* text, int length)
{
  if (length < 2 || length > kLongestTested)
    return false;
  for (const Word& word : Groups().groups[GroupOf(length)])
    if (word.length == length && word.text[0] == text[0] && std::memcmp(word.text, text, length) == 0)
      return true;
  return false;
}

int AngelScriptCodeTokeniser::readNextToken(Iterator& source)
{
  source.skipWhitespace();
  const juce::juce_wchar c = source.peekNextChar();
  switch (c)
  {
    case 0:
      return tokenType_error;  // the end of the text
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
    case '.':
    {
      const int number = ReadNumber(source);
      if (number >= 0)
        return number;
      source.skip();
      return c == '.' ? tokenType_punctuation : tokenType_error;
    }
    case ',':
    case ';':
    case ':':
      source.skip();
      return tokenType_punctuation;
    case '(':
    case ')':
    case '{':
    case '}':
    case '[':
    case ']':
      source.skip();
      return tokenType_bracket;
    case '"':
    case '\'':
      SkipQuotedString(source);
      return tokenType_string;
    case '-':
    {
      const int number = ReadNumber(source);  // a signed number
      return number >= 0 ? number : ReadOperator(source, c);
    }
    case '+':
    case '*':
    case '%':
    case '=':
    case '!':
    case '<':
    case '>':
    case '&':
    case '^':
    case '|':
    case '?':
    case '~':
      return ReadOperator(source, c);
    case '/':
      return ReadSlash(source);
    case '#':
      SkipPreprocessorLine(source);
      return tokenType_preprocessor;
    case '@':
    {
      char word[kLongestTested + 1];
      bool ascii = true;
      ReadIdentifierBody(source, word, ascii);
      return tokenType_variable;
    }
    default:
      break;
  }
  if (IsLetter(c) || c == '_')
  {
    char word[kLongestTested + 1];
    bool ascii = true;
    const int length = ReadIdentifierBody(source, word, ascii);
    return ascii && IsKeyword(word, length) ? tokenType_keyword : tokenType_identifier;
  }
  source.skip();
  return tokenType_error;
}

juce::CodeEditorComponent::ColourScheme AngelScriptCodeTokeniser::getDefaultColourScheme()
{
  struct Entry
  {
    const char* name;
    juce::uint32 colour;
  };
  static const Entry entries[] = {
      {"Error", 0xffc6d1dc},    {"Comment", 0xff66747b},     {"Keyword", 0xff4f9963},
      {"Operator", 0xffc0b2e4}, {"Identifier", 0xffb1b3e5},  {"Variable", 0xffd5d5f9},
      {"Integer", 0xffe0e2e4},  {"Float", 0xffe0e2e4},       {"String", 0xffce542c},
      {"Bracket", 0xffe0e2e4},  {"Punctuation", 0xffb0b2b4}, {"Preprocessor Text", 0xff678cb1},
  };
  juce::CodeEditorComponent::ColourScheme scheme;
  for (const Entry& entry : entries)
    scheme.set(entry.name, juce::Colour(entry.colour));
  return scheme;
}
