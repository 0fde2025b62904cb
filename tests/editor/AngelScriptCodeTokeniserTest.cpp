// The AngelScript colouring: token types for every edge case, the colour
// scheme, and numbers, strings and comments against the script engine's own
// lexer on the sample scripts.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/AngelScriptCodeTokeniser.h"
#include "editor/EditorHooks.h"
#include "objects/ComponentRegistry.h"
#include "objects/EngineComponents.h"
#include "script/ScriptManager.h"

namespace
{
using T = AngelScriptCodeTokeniser;
using Tokens = std::vector<std::pair<int, std::string>>;

constexpr int E = T::tokenType_error, C = T::tokenType_comment, K = T::tokenType_keyword, O = T::tokenType_operator,
              I = T::tokenType_identifier, V = T::tokenType_variable, N = T::tokenType_integer, F = T::tokenType_float,
              S = T::tokenType_string, B = T::tokenType_bracket, P = T::tokenType_punctuation,
              H = T::tokenType_preprocessor;

class TokeniserTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // The keyword groups take the registered names once, as after start-up.
    if (ComponentRegistry::count == 0)
      RegisterEngineComponents();
    ScriptManager::GetInstance();
  }

  // Every token of `text` with its text (surrounding white space trimmed).
  static Tokens Tokenise(const std::string& text)
  {
    juce::CodeDocument document;
    document.replaceAllContent(juce::String::fromUTF8(text.c_str()));
    AngelScriptCodeTokeniser tokeniser;
    juce::CodeDocument::Iterator it(document);
    Tokens tokens;
    for (;;)
    {
      const int start = it.getPosition();
      const int type = tokeniser.readNextToken(it);
      const int end = it.getPosition();
      if (end == start)
        break;
      const juce::CodeDocument::Position from(document, start), to(document, end);
      tokens.emplace_back(type, document.getTextBetween(from, to).trim().toStdString());
    }
    return tokens;
  }
};

struct Case
{
  const char* text;
  Tokens tokens;
};

TEST_F(TokeniserTest, EveryKindOfTokenGetsItsType)
{
  const Case cases[] = {
      // Keywords: whole words of the groups, case-sensitive.
      {"int8 int80 Int8", {{K, "int8"}, {I, "int80"}, {I, "Int8"}}},
      {"String CSound string", {{K, "String"}, {K, "CSound"}, {I, "string"}}},
      {"ScriptExtensions CStateMachineController", {{K, "ScriptExtensions"}, {I, "CStateMachineController"}}},
      {"continue namespace GameObject x", {{K, "continue"}, {K, "namespace"}, {K, "GameObject"}, {I, "x"}}},
      {"_private __x", {{I, "_private"}, {I, "__x"}}},
      // Handles: "@" starts a variable; a name takes a trailing "@" along.
      {"@obj CPhysics@ p", {{V, "@obj"}, {I, "CPhysics@"}, {I, "p"}}},
      {"@ x", {{V, "@"}, {I, "x"}}},
      // Numbers.
      {"0x1F 017 09 42u", {{N, "0x1F"}, {N, "017"}, {N, "09"}, {N, "42u"}}},
      {"1.5f 1e5 .5 2. 1e+5f", {{F, "1.5f"}, {F, "1e5"}, {F, ".5"}, {F, "2."}, {F, "1e+5f"}}},
      {"0x", {{E, "0"}, {I, "x"}}},
      {"42uL", {{E, "4"}, {E, "2"}, {I, "uL"}}},
      {"1e", {{E, "1"}, {I, "e"}}},
      {"a-5 - 5 -x -.5", {{I, "a"}, {N, "-5"}, {O, "-"}, {N, "5"}, {O, "-"}, {I, "x"}, {F, "-.5"}}},
      {". , ; :", {{P, "."}, {P, ","}, {P, ";"}, {P, ":"}}},
      // Operators.
      {"<<= && => ++ += -- -= != == >>",
       {{O, "<<="},
        {O, "&&"},
        {O, "="},
        {O, ">"},
        {O, "++"},
        {O, "+="},
        {O, "--"},
        {O, "-="},
        {O, "!="},
        {O, "=="},
        {O, ">>"}}},
      {"|| ^^ ? ~ %= * /= /", {{O, "||"}, {O, "^^"}, {O, "?"}, {O, "~"}, {O, "%="}, {O, "*"}, {O, "/="}, {O, "/"}}},
      {"( ) { } [ ]", {{B, "("}, {B, ")"}, {B, "{"}, {B, "}"}, {B, "["}, {B, "]"}}},
      // Strings: either quote, escapes, across lines, unterminated to the end.
      {"\"a\\\"b\" 'c' x", {{S, "\"a\\\"b\""}, {S, "'c'"}, {I, "x"}}},
      {"\"one\ntwo\" x", {{S, "\"one\ntwo\""}, {I, "x"}}},
      {"\"open", {{S, "\"open"}}},
      // Comments.
      {"x // rest ; \"\ny", {{I, "x"}, {C, "// rest ; \""}, {I, "y"}}},
      {"/* a\n * b\n */ y", {{C, "/* a\n * b\n */"}, {I, "y"}}},
      {"/*/ still */ y", {{C, "/*/ still */"}, {I, "y"}}},
      {"/* never closed\n x", {{C, "/* never closed\n x"}}},
      // Preprocessor lines.
      {"#define A \\\n  B\nx", {{H, "#define A \\\n  B"}, {I, "x"}}},
      {"#include \"a//b\" // c\nx", {{H, "#include \"a//b\""}, {C, "// c"}, {I, "x"}}},
      {"#if A /* c */ x", {{H, "#if A"}, {C, "/* c */"}, {I, "x"}}},
      // Anything else is one error character.
      {"$ \\ `", {{E, "$"}, {E, "\\"}, {E, "`"}}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Tokenise(c.text), c.tokens) << "text: " << c.text;
}

TEST_F(TokeniserTest, NonAsciiTextIsNeverAKeywordAndNothingIsLost)
{
  // Whether a non-ASCII letter starts an identifier is the wide-character
  // test's (the C library's locale) answer; either way it is no keyword and
  // the tokens still cover the whole text.
  const Tokens tokens = Tokenise("\xc3\xa9t\xc3\xa9 int");
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens.back(), (std::pair<int, std::string>{K, "int"}));
  std::string joined;
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
  {
    EXPECT_NE(tokens[i].first, K);
    joined += tokens[i].second;
  }
  EXPECT_EQ(joined, "\xc3\xa9t\xc3\xa9");
}

TEST_F(TokeniserTest, KeywordTestUsesTheGroupOfTheLength)
{
  struct
  {
    const char* text;
    bool keyword;
  } cases[] = {
      {"if", true},
      {"uint", true},
      {"typedef", true},
      {"override", true},
      {"CCamera", true},
      {"CLight", true},
      {"Material", true},
      {"NONE", true},
      {"i", false},
      {"", false},
      {"iff", false},
      {"CTransforms", false},
      {"StateSerializer_Bindor", false},
  };
  AngelScriptCodeTokeniser tokeniser;  // builds the groups
  for (const auto& c : cases)
    EXPECT_EQ(AngelScriptCodeTokeniser::IsKeyword(c.text, static_cast<int>(std::strlen(c.text))), c.keyword) << c.text;
  // A name longer than 16 characters is never tested, whatever it spells.
  EXPECT_FALSE(AngelScriptCodeTokeniser::IsKeyword("CParticleRenderer", 17));
}

TEST_F(TokeniserTest, ColourSchemeHasItsTwelveEntriesInOrder)
{
  AngelScriptCodeTokeniser tokeniser;
  const juce::CodeEditorComponent::ColourScheme scheme = tokeniser.getDefaultColourScheme();
  const std::pair<const char*, juce::uint32> expected[] = {
      {"Error", 0xffc6d1dc},    {"Comment", 0xff66747b},     {"Keyword", 0xff4f9963},
      {"Operator", 0xffc0b2e4}, {"Identifier", 0xffb1b3e5},  {"Variable", 0xffd5d5f9},
      {"Integer", 0xffe0e2e4},  {"Float", 0xffe0e2e4},       {"String", 0xffce542c},
      {"Bracket", 0xffe0e2e4},  {"Punctuation", 0xffb0b2b4}, {"Preprocessor Text", 0xff678cb1},
  };
  ASSERT_EQ(scheme.types.size(), 12);
  for (int i = 0; i < 12; ++i)
  {
    EXPECT_EQ(scheme.types[i].name, expected[i].first);
    EXPECT_EQ(scheme.types[i].colour.getARGB(), expected[i].second) << expected[i].first;
  }
}

std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The script engine's own lexer decides where a number, a string or a
// comment ends; ours must agree on every one of them in the sample scripts.
TEST_F(TokeniserTest, NumbersStringsAndCommentsEndWhereTheScriptEnginesLexerEndsThem)
{
  AngelScript::asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  AngelScriptCodeTokeniser tokeniser;
  int checked = 0;
  std::string extra = "x = 0x1F + 017 + 42 + 1.5f + 1e5 + .5 + 2. + 3; s = \"a\\\"b\"; /* c\n d */ // e\n";
  std::vector<std::string> texts{extra};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(BRIVEL_SOURCE_DIR) / "Assets/Scripts"))
    texts.push_back(ReadFile(entry.path()));
  for (const std::string& text : texts)
  {
    // ASCII text only: the iterator counts characters and the lexer bytes.
    juce::CodeDocument document;
    document.replaceAllContent(juce::String::fromUTF8(text.c_str()));
    ASSERT_EQ(document.getAllContent().length(), static_cast<int>(text.size())) << "sample scripts are ASCII";
    juce::CodeDocument::Iterator it(document);
    for (;;)
    {
      it.skipWhitespace();
      const int start = it.getPosition();
      const int type = tokeniser.readNextToken(it);
      const int end = it.getPosition();
      if (end == start)
        break;
      if (type != T::tokenType_integer && type != T::tokenType_float && type != T::tokenType_string &&
          type != T::tokenType_comment)
        continue;
      std::string token = text.substr(start, end - start);
      if (type == T::tokenType_comment && !token.empty() && token.back() == '\n')
        token.pop_back();  // ours takes the line break along, the lexer leaves it
      if (!token.empty() && token.back() == '\r')
        token.pop_back();
      if (token[0] == '-')
        continue;  // the lexer reads a sign as an operator
      AngelScript::asUINT length = 0;
      const AngelScript::asETokenClass kind = engine->ParseToken(token.c_str(), token.size(), &length);
      EXPECT_EQ(length, token.size()) << "token " << token;
      EXPECT_EQ(kind, type == T::tokenType_comment ? AngelScript::asTC_COMMENT : AngelScript::asTC_VALUE) << token;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}
}  // namespace
