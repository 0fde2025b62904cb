#include "script/ScriptSectionCheck.h"

#include <angelscript.h>

#include "script/ScriptObjectsPool.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

using namespace AngelScript;

namespace
{
// The counts of the build in progress on this thread, if any.
thread_local ScriptBuildCounts* gBuildCounts = nullptr;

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

// One token of a section: its class, its text and where it starts.
struct Token
{
  asETokenClass kind = asTC_UNKNOWN;
  std::string_view text;
  size_t pos = 0;

  bool IsBlank() const { return kind == asTC_WHITESPACE || kind == asTC_COMMENT; }
};

// The token at `pos` of `text`, with `pos` moved past it; false at the end of
// the text. The tokenizer may give a length that runs past the end (a string
// or comment left open): the token's text is cut at the end, and its fault
// left to TokenFault.
bool NextToken(asIScriptEngine* engine, const std::string& text, size_t& pos, Token& token, asUINT& length)
{
  if (pos >= text.size())
    return false;
  length = 0;
  token.kind = engine->ParseToken(text.data() + pos, text.size() - pos, &length);
  if (length == 0)
    return false;  // no token the tokenizer ever returns; nothing left to scan
  token.pos = pos;
  token.text = std::string_view(text.data() + pos, std::min<size_t>(length, text.size() - pos));
  pos += length;
  return true;
}

bool NextToken(asIScriptEngine* engine, const std::string& text, size_t& pos, Token& token)
{
  asUINT length = 0;
  return NextToken(engine, text, pos, token, length);
}

// Reports a refusal at the byte `offset` of the section's text.
void Refuse(asIScriptEngine* engine, const std::string& section, const std::string& text, size_t offset, int lineOffset,
            const std::string& message)
{
  int row = 0;
  int column = 0;
  RowAndColumn(text, offset, row, column);
  engine->WriteMessage(section.c_str(), row + lineOffset, column, asMSGTYPE_ERROR, message.c_str());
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
  Token token;
  asUINT length = 0;
  std::string_view previous;
  while (NextToken(engine, text, pos, token, length))
  {
    if (const char* fault = TokenFault(text, token.pos, length, token.kind, previous))
    {
      Refuse(engine, section, text, token.pos, lineOffset, fault);
      return false;
    }
    if (!token.IsBlank())
      previous = token.text;
  }
  return true;
}

// Blanks the bracket block opening at `pos` (to the end of the text when it
// never closes), line breaks kept; returns the position after it.
size_t BlankBlock(asIScriptEngine* engine, std::string& text, size_t pos)
{
  int level = 0;
  Token token;
  while (NextToken(engine, text, pos, token))
  {
    if (token.kind == asTC_KEYWORD && token.text == "[")
      ++level;
    else if (token.kind == asTC_KEYWORD && token.text == "]")
      --level;
    for (size_t i = token.pos; i < token.pos + token.text.size(); ++i)
      if (text[i] != '\n')
        text[i] = ' ';
    if (level == 0)
      break;
  }
  return std::min(pos, text.size());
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
  Token next;
  while (NextToken(engine, text, pos, next))
  {
    const std::string_view token = next.text;
    if (next.IsBlank())
    {
      if (token.find('\n') != std::string_view::npos)
        lineHasToken = directiveLine = false;
      continue;
    }
    if (!lineHasToken)
    {
      lineHasToken = true;
      directiveLine = token == "#";
    }
    if (statementStart && next.kind == asTC_KEYWORD && token == "[")
    {
      pos = BlankBlock(engine, text, next.pos);
      if (std::string_view(text.data() + next.pos, pos - next.pos).find('\n') != std::string_view::npos)
        lineHasToken = directiveLine = false;
      continue;
    }
    // The builder steps over the declaration modifiers before it looks for
    // a block, wherever they stand.
    statementStart = IsModifier(token) || directiveLine || token == ";" || token == "{" || token == "}" ||
                     token == "#" || token == "class";
  }
}
// ------------------------------------------------------------- nesting
// The script compiler parses and compiles nested code by recursion, one set
// of calls per level, on the stack of the thread that builds. Each kind of
// nesting is weighed by the stack one level of it takes (measured on the
// library; a level of a call's parentheses takes the most, about 4.4 KB),
// in sixteenths of that; a section whose weight ever passes the budget is
// refused before the compiler sees it. Kinds the compiler handles without
// recursion (member chains, prefix operators, postfix indexes, binary
// operators) weigh nothing.
//
// Template types nested in one another cost time instead: each level
// doubles the build (array<...> 20 deep takes seconds), so they have a
// limit of their own.
constexpr int kBracketWeight = 16;    // ( and [: calls, casts, indexes, parentheses
constexpr int kBraceWeight = 2;       // {: blocks, bodies, namespaces, initialiser lists
constexpr int kStatementWeight = 4;   // a statement inside if, else if, for, while, do, switch
constexpr int kConditionWeight = 8;   // each ? of a chain of conditions
constexpr int kAssignmentWeight = 4;  // each = (or +=...) of a chain of assignments

bool IsStatementKeyword(std::string_view token)
{
  return token == "if" || token == "for" || token == "while" || token == "do" || token == "switch";
}

bool IsAssignment(std::string_view token)
{
  return token.size() >= 1 && token.back() == '=' && token != "==" && token != "!=" && token != "<=" && token != ">=" &&
         (token.size() == 1 || token.find_first_not_of("+-*/%&|^<>=") == std::string_view::npos);
}

struct NestingLevel
{
  char closer;     // the bracket that ends it
  int weight;      // the weight of everything around it, its own bracket included
  int statements;  // statement keywords since the statement at this level began
  int chain;       // weight of the conditions and assignments since the expression began

  int Total() const { return weight + statements * kStatementWeight + chain; }
};

// The first token at which the weight passes kMaxScriptNesting levels, and
// what was nested there; false when there is none.
bool FindDeepNesting(asIScriptEngine* engine, const std::string& text, size_t& at, const char*& what)
{
  constexpr int budget = static_cast<int>(kMaxScriptNesting) * kBracketWeight;
  std::vector<NestingLevel> levels{{'\0', 0, 0, 0}};
  unsigned templates = 0;   // template types opened one inside the other here
  bool inTemplate = false;  // nothing but a type name since the last <
  std::string_view previous;
  bool statementEnded = false;
  size_t pos = 0;
  Token next;
  while (NextToken(engine, text, pos, next))
  {
    const asETokenClass kind = next.kind;
    const std::string_view token = next.text;
    if (next.IsBlank())
      continue;
    NestingLevel& level = levels.back();
    // An else goes on the chain of the statement before it; anything else
    // begins a new one.
    if (statementEnded && token != "else")
      level.statements = 0;
    statementEnded = false;
    const char* nested = nullptr;
    if (token == "(" || token == "[" || token == "{")
    {
      const bool brace = token == "{";
      const char closer = token == "(" ? ')' : token == "[" ? ']' : '}';
      levels.push_back({closer, level.Total() + (brace ? kBraceWeight : kBracketWeight), 0, 0});
      nested = brace ? "blocks or braces" : "parentheses, brackets or calls";
    }
    else if ((token == ")" || token == "]" || token == "}") && levels.size() > 1 && token[0] == levels.back().closer)
    {
      levels.pop_back();
      levels.back().chain = 0;
      statementEnded = token == "}";
    }
    else if (token == ";" || token == ",")
    {
      level.chain = 0;
      statementEnded = token == ";";
    }
    else if (IsStatementKeyword(token))
    {
      ++level.statements;
      nested = "statements (if, else if, for, while, do, switch)";
    }
    else if (token == "?")
    {
      level.chain += kConditionWeight;
      nested = "conditions (?:)";
    }
    else if (kind == asTC_KEYWORD && IsAssignment(token))
    {
      level.chain += kAssignmentWeight;
      nested = "assignments";
    }
    // A < right after a name opens a template type (or compares); it opens
    // one inside another when only a type name stands since the last.
    if (token == "<" && kind == asTC_KEYWORD && !previous.empty() &&
        (std::isalpha(static_cast<unsigned char>(previous[0])) || previous[0] == '_'))
    {
      templates = inTemplate ? templates + 1 : 1;
      inTemplate = true;
      if (templates > kMaxTemplateNesting)
      {
        at = next.pos;
        what = "template types";
        return true;
      }
    }
    else if (kind != asTC_IDENTIFIER && token != "::" && token != "const")
      inTemplate = false;
    previous = token;
    if (nested && levels.back().Total() > budget)
    {
      at = next.pos;
      what = nested;
      return true;
    }
  }
  return false;
}

// Reports a section nested past the limit; true when it is not.
bool NestingWithinLimit(asIScriptEngine* engine, const std::string& section, const std::string& text, int lineOffset)
{
  size_t at = 0;
  const char* what = nullptr;
  if (!FindDeepNesting(engine, text, at, what))
    return true;
  const std::string message =
      std::string_view(what) == "template types"
          ? "Script nested too deeply to build: template types inside template types pass " +
                std::to_string(kMaxTemplateNesting) + " levels"
          : "Script nested too deeply to build: past " + std::to_string(kMaxScriptNesting) +
                " levels of parentheses, or as deep in blocks, statements, conditions or assignments (" + what +
                " reach it here)";
  Refuse(engine, section, text, at, lineOffset, message);
  return false;
}

// ------------------------------------------------------------- length
bool IsPrimitiveType(std::string_view token)
{
  static constexpr std::string_view kTypes[] = {"int",    "int8",   "int16",  "int32", "int64",  "uint", "uint8",
                                                "uint16", "uint32", "uint64", "float", "double", "bool", "auto"};
  return std::find(std::begin(kTypes), std::end(kTypes), token) != std::end(kTypes);
}

bool IsBinaryOperator(std::string_view token)
{
  static constexpr std::string_view kOperators[] = {"+",  "-",  "*", "/",  "%",  "**", "<<",  ">>", ">>>",
                                                    "&",  "|",  "^", "&&", "||", "^^", "and", "or", "xor",
                                                    "==", "!=", "<", "<=", ">",  ">=", "is",  "!is"};
  return std::find(std::begin(kOperators), std::end(kOperators), token) != std::end(kOperators);
}

// Words that declare a type or a namespace.
bool IsTypeDeclaration(std::string_view token)
{
  return token == "class" || token == "interface" || token == "enum" || token == "funcdef" || token == "typedef" ||
         token == "namespace";
}

bool IsJump(std::string_view token) { return token == "return" || token == "break" || token == "continue"; }

bool IsLoop(std::string_view token) { return token == "for" || token == "while" || token == "do"; }

// True when `token` ends an operand, so that an operator after it is binary.
bool EndsOperand(asETokenClass kind, std::string_view token)
{
  return kind == asTC_IDENTIFIER || kind == asTC_VALUE || token == ")" || token == "]" || token == "true" ||
         token == "false" || token == "null" || token == "this";
}

// What a section has too much of, and how much it may have.
struct LengthFault
{
  const char* what;
  unsigned limit;
};
constexpr LengthFault kTooManyOperators{"binary operators or arguments in one expression", kMaxExpressionOperators};
constexpr LengthFault kTooManyLambdas{"anonymous functions in one expression", kMaxExpressionLambdas};
constexpr LengthFault kTooManyCases{"case labels in one switch", kMaxSwitchCases};
constexpr LengthFault kTooManyVariables{"variables declared in one function", kMaxFunctionVariables};
constexpr LengthFault kTooManyItems{"parameters or arguments in one list", kMaxListItems};
constexpr LengthFault kTooManyJumps{"loops, returns, breaks and continues in one function", kMaxFunctionJumps};
constexpr LengthFault kTooMuchJumpedOver{
    "tokens jumped over by the loops, returns, breaks and continues of one function", kMaxFunctionJumpedOver};
constexpr LengthFault kTooMuchCleanUp{"variables to clean up at the returns, breaks and continues of one function",
                                      kMaxFunctionCleanUp};
constexpr LengthFault kTooManyMembers{"members and methods in one class", kMaxClassMembers};
// The script's own class holds what its author wrote at the top of the file.
constexpr LengthFault kTooManyTopLevel{"top-level variables and functions in one script", kMaxClassMembers};
constexpr LengthFault kTooManyFunctions{"functions, methods and lambdas in one script and its includes",
                                        kMaxScriptFunctions};
constexpr LengthFault kTooManyTypes{"types and namespaces in one script and its includes", kMaxScriptTypes};

// Code the compiler adds beyond the tokens written, weighed in tokens of the
// same cost to a jump that passes it (bench/ScriptJumpBench.cpp):
// the clean-up of one variable at a jump,
constexpr uint64_t kCleanUpTokens = 6;
// the construction and bookkeeping of a variable that needs clean-up,
constexpr uint64_t kDeclarationTokens = 12;
// a string literal, made into a string object and freed after,
constexpr uint64_t kLiteralTokens = 10;
// a loop's own jumps and labels.
constexpr uint64_t kLoopTokens = 9;
// A loop costs as two jumps over the rest of its function, a break out of a
// loop as two over the rest of the loop (weighed when the library searched
// the code for each label; kept, as a margin, since it finds them in one
// step: cmake/angelscript/patches/0010).
constexpr unsigned kLoopWalks = 2;
constexpr unsigned kLoopBreakWalks = 2;
// A switch jumps from its top to each label, through a table of one jump
// for each value from a case's to the next case's when they are this close,
// the values between jumping to its end.
constexpr int64_t kSwitchTableGap = 5;
// Values further apart are tested one after the other in a block of
// comparisons at the switch's top (a run of up to two close values too, a
// longer run through a table after three), each test through a temporary
// whose later reads the optimiser looks for by walking the rest of the
// block: its time grows with the tests times the block's length. One step of
// that walk (one test, one instruction of the block) weighs this many tokens.
constexpr uint64_t kComparisonStepTokens = 13;

// The value of an integer literal (decimal, or 0x, 0o, 0b, 0d before its
// digits); false for any other token or one past 2^62.
bool IntegerValue(std::string_view token, int64_t& value)
{
  int base = 10;
  if (token.size() > 2 && token[0] == '0' && std::isalpha(static_cast<unsigned char>(token[1])))
  {
    const char prefix = static_cast<char>(std::tolower(static_cast<unsigned char>(token[1])));
    base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : prefix == 'd' ? 10 : 0;
    token.remove_prefix(2);
  }
  if (base == 0 || token.empty())
    return false;
  value = 0;
  for (const char c : token)
  {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : base;
    if (digit >= base || value > (int64_t{1} << 62) / base)
      return false;
    value = value * base + digit;
  }
  return true;
}

// What passing `token` costs a jump, in tokens.
uint64_t TokenWeight(asETokenClass kind, std::string_view token)
{
  return kind == asTC_VALUE && !token.empty() && (token[0] == '"' || token[0] == '\'') ? kLiteralTokens : 1;
}

// Adds one to `count`: the fault when that passes the limit.
const LengthFault* CountOne(unsigned& count, const LengthFault& fault)
{
  return ++count > fault.limit ? &fault : nullptr;
}

// What the length scan counts in the function being compiled.
struct FunctionCounts
{
  unsigned variables = 0;     // variables declared in it
  unsigned jumps = 0;         // loops, returns, breaks and continues in it
  unsigned cleanUp = 0;       // variables cleaned up at each of its returns, breaks and continues
  unsigned landingAhead = 0;  // its jumps that land further on: each token until then is jumped over
  uint64_t jumpedOver = 0;    // tokens, once for each jump over them
  uint64_t tokens = 0;        // its tokens so far, weighed as the jumps over them weigh them
};

// One open brace, bracket or parenthesis of the length scan.
struct OpenBlock
{
  char closer;
  bool switchBody = false;
  bool functionBody = false;
  bool classBody = false;
  bool scriptBody = false;          // the body of the class wrapped around the script's own code
  bool inExpression = false;        // a brace opened inside parentheses: a lambda's body or a list
  unsigned items = 1;               // parameters or arguments, for a parenthesis
  unsigned cases = 0;               // case labels, for a switch's body
  unsigned members = 0;             // members and methods, for a class's body
  unsigned operators = 0;           // of the expression around a brace opened inside one
  unsigned lambdas = 0;             // of the expression around a brace opened inside one
  bool lambdaBody = false;          // a lambda's body: a function of its own
  bool breakTarget = false;         // a switch's or loop's body: a break lands at its end
  bool loopBody = false;            // a loop's body: a continue leaves the blocks inside it
  unsigned landing = 0;             // breaks that land at its end
  unsigned toCleanUp = 0;           // its variables that a jump out of it cleans up (not numbers)
  uint64_t tokensBefore = 0;        // the function's weighed tokens before it opened
  std::vector<int64_t> caseValues;  // for a switch's body, the labels' values written as numbers
  bool unknownCase = false;         // a label's value is not written as a number
  FunctionCounts outer;             // for a lambda's body, the counts of the function around it
};

// Counts what the compiler handles in time that grows faster than the code.
// An expression is counted whole: the operators and arguments inside its
// parentheses, and around a lambda or a list in it, are compiled as part of
// it; a new statement, a declarator or a list item starts a new one.
class LengthScan
{
public:
  // The members of the script's own class that come before its own text.
  unsigned SharedMembers() const { return mSharedMembers; }
  // The most tokens the jumps of one function have passed so far.
  uint64_t MostJumpedOver() const { return mMostJumpedOver; }

  // Functions and types are counted in `counts`. `wrapped`: the first class
  // of the text is the one wrapped around a script's own code.
  LengthScan(asIScriptEngine* engine, ScriptBuildCounts& counts, bool wrapped)
      : mEngine(engine), mFunctions(counts.functions), mTypes(counts.types), mWrapperAhead(wrapped)
  {}

  // The enums `text` declares, wherever they stand: a local of one holds a
  // number, with nothing to clean up.
  void LearnEnums(const std::string& text)
  {
    size_t pos = 0;
    Token token;
    bool enumAhead = false;
    while (NextToken(mEngine, text, pos, token))
    {
      if (token.IsBlank())
        continue;
      if (enumAhead && token.kind == asTC_IDENTIFIER)
        mEnums.emplace(token.text);
      enumAhead = token.kind == asTC_KEYWORD && token.text == "enum";
    }
  }

  // The fault the token brings, or null.
  // `shared`: the token is part of the text shared by every script class
  // (before the script's own text).
  const LengthFault* Take(asETokenClass kind, std::string_view token, bool shared = false)
  {
    mShared = shared;
    if (!mFunctionOpen && (token == "get" || token == "set"))
      mAccessorAhead = true;  // a property's accessor, if a body follows
    else if (token == "(")
      mAccessorAhead = false;  // a method named get or set
    if (mFunctionOpen)
      Pass(TokenWeight(kind, token));
    mMostJumpedOver = std::max(mMostJumpedOver, mCounts.jumpedOver);
    const LengthFault* fault = Count(kind, token);
    if (!fault && mCounts.jumpedOver > kMaxFunctionJumpedOver)
      fault = &kTooMuchJumpedOver;
    mMostJumpedOver = std::max(mMostJumpedOver, mCounts.jumpedOver);
    TrackTypes(kind, token);
    mDeclaratorAhead = token == "," && mDeclaring && !InParentheses();
    mBeforePrevious = mPrevious;
    mPreviousKind = kind;
    mPrevious = token;
    return fault;
  }

private:
  bool InParentheses() const { return mBlocks.back().closer != '}' && mBlocks.back().closer != '\0'; }

  const LengthFault* Count(asETokenClass kind, std::string_view token)
  {
    if (mCaseValueAhead)
      CaseValue(kind, token);
    if (token == "(" || token == "[" || token == "{")
      return Open(token);
    if ((token == ")" || token == "]" || token == "}") && mBlocks.size() > 1 && token[0] == mBlocks.back().closer)
      return Close();
    if (token == ";")
    {
      mOperators = mLambdas = 0;
      mDeclaring = mClassAhead = mAccessorAhead = false;
      mLoopAhead = mLoopAhead && InParentheses();  // a for's own ';' leaves its body ahead
      return nullptr;
    }
    if (token == ",")
      return Comma();
    if (token == "switch")
      mSwitchAhead = true;
    else if ((token == "case" || token == "default") && kind == asTC_KEYWORD)
    {
      // The switch jumps from its top to each label: past every case
      // before it.
      if (const OpenBlock* body = JumpTarget(&OpenBlock::switchBody))
        mCounts.jumpedOver += mCounts.tokens - body->tokensBefore;
      mCaseValueAhead = token == "case";
      for (auto block = mBlocks.rbegin(); block != mBlocks.rend(); ++block)
        if (block->switchBody)
          return token == "case" ? CountOne(block->cases, kTooManyCases) : nullptr;
    }
    else if (IsBinaryOperator(token) && !(mTypeArguments && token[0] == '>') && EndsOperand(mPreviousKind, mPrevious))
      return CountOne(mOperators, kTooManyOperators);
    else if (kind == asTC_IDENTIFIER && token == "function" && mFunctionOpen)
    {
      mLambdaAhead = true;
      if (const LengthFault* fault = CountOne(mLambdas, kTooManyLambdas))
        return fault;
      return CountOne(mFunctions, kTooManyFunctions);
    }
    else if (kind == asTC_IDENTIFIER && (mDeclaratorAhead || DeclaresVariable() || mPrevious == "void"))
      return Declared();
    else if (kind != asTC_VALUE && IsTypeDeclaration(token))
    {
      mClassAhead = token == "class" || token == "interface";
      return CountOne(mTypes, kTooManyTypes);
    }
    else if (mFunctionOpen && kind == asTC_KEYWORD && (IsJump(token) || IsLoop(token)))
      return Jump(token);
    return nullptr;
  }

  const LengthFault* Open(std::string_view token)
  {
    OpenBlock block{token == "(" ? ')' : token == "[" ? ']' : '}'};
    if (token != "{")
    {
      mBlocks.push_back(block);
      return nullptr;
    }
    block.switchBody = mSwitchAhead;
    block.tokensBefore = mCounts.tokens;
    block.breakTarget = mSwitchAhead || (mLoopAhead && (mPrevious == ")" || mPrevious == "do"));
    block.loopBody = block.breakTarget && !mSwitchAhead;
    mSwitchAhead = mLoopAhead = false;
    block.classBody = mClassAhead;
    block.scriptBody = mClassAhead && mWrapperAhead;
    mWrapperAhead = mWrapperAhead && !mClassAhead;
    mClassAhead = mDeclaring = false;
    // Outside a function, a block after a parameter list (or its
    // const, override, final, property) is a function's body.
    // A property's accessor ("get {", "set const {") is a method too.
    block.functionBody = !mFunctionOpen &&
                         (mPrevious == ")" || mPrevious == "const" || mPrevious == "override" || mPrevious == "final" ||
                          mPrevious == "property" || (mAccessorAhead && (mPrevious == "get" || mPrevious == "set")));
    const bool accessor = block.functionBody && mAccessorAhead;
    mAccessorAhead = false;
    mFunctionOpen = mFunctionOpen || block.functionBody;
    block.inExpression = InParentheses();
    // A lambda's body is compiled as a function of its own: its variables
    // and jumps are counted apart from those of the function around it.
    block.lambdaBody = mLambdaAhead && mPrevious == ")";
    mLambdaAhead = false;
    if (block.lambdaBody)
    {
      block.outer = mCounts;
      mCounts = FunctionCounts{};
    }
    block.operators = mOperators;
    block.lambdas = mLambdas;
    mOperators = mLambdas = 0;
    mBlocks.push_back(block);
    if (accessor)
      for (auto outer = mBlocks.rbegin() + 1; outer != mBlocks.rend(); ++outer)
        if (outer->classBody)
        {
          if (const LengthFault* fault = CountMember(*outer))
            return fault;
          break;
        }
    return block.functionBody ? CountOne(mFunctions, kTooManyFunctions) : nullptr;
  }

  const LengthFault* Close()
  {
    const OpenBlock& block = mBlocks.back();
    if (block.switchBody)
      mCounts.jumpedOver +=
          TableGaps(block) * (mCounts.tokens - block.tokensBefore) + ComparisonSteps(block) * kComparisonStepTokens;
    mCounts.landingAhead -= std::min(mCounts.landingAhead, block.landing);
    if (block.lambdaBody)
      mCounts = block.outer;
    if (block.functionBody)
    {
      mCounts = FunctionCounts{};
      mFunctionOpen = false;
    }
    if (block.closer == '}')
    {
      mOperators = block.inExpression ? block.operators : 0;
      mLambdas = block.inExpression ? block.lambdas : 0;
      mDeclaring = false;
    }
    mBlocks.pop_back();
    return nullptr;
  }

  const LengthFault* Comma()
  {
    OpenBlock& block = mBlocks.back();
    if (!InParentheses())
    {
      mOperators = mLambdas = 0;  // a new declarator, list item or enum value
      return nullptr;
    }
    if (block.closer == ')' && ++block.items > kMaxListItems)
      return &kTooManyItems;
    return CountOne(mOperators, kTooManyOperators);  // an argument is compiled as part of the expression
  }

  // A variable or member named here (the name after its type, or after a
  // comma of the same declaration).
  const LengthFault* Declared()
  {
    // A number needs no clean-up, nor does an enum or a value type the
    // engine registers as plain data; anything else (a string, an array, a
    // handle, a class, auto, or an enum this text does not declare, which
    // the scan cannot tell apart) is taken to need it.
    if (!mDeclaratorAhead)
      mDeclaredCleanUp = !HoldsPlainData(mPrevious);
    mDeclaring = !InParentheses();
    if (mBlocks.back().classBody)
      return CountMember(mBlocks.back());
    if (!mFunctionOpen)
      return nullptr;
    // In scope until the block around it closes (a for's variable: the
    // block around the for).
    for (auto block = mBlocks.rbegin(); block != mBlocks.rend(); ++block)
      if (block->closer == '}')
      {
        block->toCleanUp += mDeclaredCleanUp;
        break;
      }
    if (mDeclaredCleanUp)
      Pass(kDeclarationTokens);
    return CountOne(mCounts.variables, kTooManyVariables);
  }

  // A variable of type `type` holds a number, an enum's value or a value
  // type the engine registers as plain data (no destructor to call).
  bool HoldsPlainData(std::string_view type) const
  {
    if (type == "auto")
      return false;
    if (IsPrimitiveType(type) || mEnums.count(std::string(type)))
      return true;
    if (!mEngine)
      return false;
    const asITypeInfo* info = mEngine->GetTypeInfoByName(std::string(type).c_str());
    const asDWORD flags = info ? info->GetFlags() : 0;
    return (flags & asOBJ_ENUM) || ((flags & asOBJ_VALUE) && (flags & asOBJ_POD));
  }

  // A member or method of the class whose body `block` is.
  const LengthFault* CountMember(OpenBlock& block)
  {
    if (block.scriptBody && mShared)
      ++mSharedMembers;
    return CountOne(block.members, block.scriptBody ? kTooManyTopLevel : kTooManyMembers);
  }

  // A loop, or a jump that leaves blocks: each jump cleans up the variables
  // of the blocks it leaves (a return all of its function's still in scope,
  // a break those inside its switch or loop, a continue those inside its
  // loop; numbers need none), and the compiler's walks over the code pass
  // what follows each, so their number, their clean-up and the code they
  // pass are limited. A break passes the rest of its switch or loop, any other jump
  // the rest of its function.
  const LengthFault* Jump(std::string_view token)
  {
    unsigned walks = 1;  // the walks over the code ahead that this jump costs
    if (IsLoop(token))
    {
      mLoopAhead = true;
      Pass(kLoopTokens);
      walks = kLoopWalks;
    }
    const LengthFault* fault = nullptr;
    if (IsJump(token))
    {
      const unsigned cleanUp = LeftBlocksCleanUp(token);
      mCounts.cleanUp += cleanUp;
      if (mCounts.cleanUp > kMaxFunctionCleanUp)
        fault = &kTooMuchCleanUp;
      // The clean-up compiled here is code the jumps before it pass too.
      Pass(cleanUp * kCleanUpTokens);
    }
    if (token == "break")
      if (OpenBlock* target = JumpTarget(&OpenBlock::breakTarget))
      {
        walks = target->loopBody ? kLoopBreakWalks : 1;
        target->landing += walks;
      }
    mCounts.landingAhead += walks;
    const LengthFault* tooMany = CountOne(mCounts.jumps, kTooManyJumps);
    return fault ? fault : tooMany;
  }

  // The value of the case label being read: a number, maybe after a minus.
  void CaseValue(asETokenClass kind, std::string_view token)
  {
    OpenBlock* body = JumpTarget(&OpenBlock::switchBody);
    if (token == "-" && !mCaseNegative)
    {
      mCaseNegative = true;
      return;
    }
    int64_t value = 0;
    if (body && kind == asTC_VALUE && IntegerValue(token, value))
      body->caseValues.push_back(mCaseNegative ? -value : value);
    else if (body)
      body->unknownCase = true;
    mCaseValueAhead = mCaseNegative = false;
  }

  // The values the table of a switch's body jumps to its end for: each
  // value missing between two labels close enough to share the table.
  // Labels whose values are not all written as numbers count none.
  static uint64_t TableGaps(const OpenBlock& body)
  {
    if (body.unknownCase || body.caseValues.size() < 2)
      return 0;
    std::vector<int64_t> values = body.caseValues;
    std::sort(values.begin(), values.end());
    uint64_t gaps = 0;
    for (size_t i = 1; i < values.size(); ++i)
      if (values[i] - values[i - 1] > 1 && values[i] - values[i - 1] <= kSwitchTableGap)
        gaps += static_cast<uint64_t>(values[i] - values[i - 1] - 1);
    return gaps;
  }

  // The steps of the optimiser's walks over the block of comparisons that
  // a switch's body compiles to: its tests times its instructions. Labels
  // whose values are not all written as numbers are taken to be each tested
  // on its own.
  static uint64_t ComparisonSteps(const OpenBlock& body)
  {
    constexpr uint64_t kTestInstructions = 3;   // set the temporary, compare, jump
    constexpr uint64_t kTableInstructions = 5;  // its three tests' jumps beside them, the table's own, its label
    uint64_t tests = 0;
    uint64_t instructions = 0;
    if (body.unknownCase)
      tests = instructions = body.cases;
    else
    {
      std::vector<int64_t> values = body.caseValues;
      std::sort(values.begin(), values.end());
      for (size_t first = 0, last = 0; first < values.size(); first = last)
      {
        // A run of values each at most kSwitchTableGap after the one before.
        for (last = first + 1; last < values.size() && values[last] <= values[last - 1] + kSwitchTableGap; ++last)
        {}
        if (last - first > 2)
        {
          tests += 3;
          instructions +=
              3 * kTestInstructions + kTableInstructions + static_cast<uint64_t>(values[last - 1] - values[first]) + 1;
        }
        else
        {
          tests += last - first;
          instructions += (last - first) * kTestInstructions;
        }
      }
      return tests * instructions;
    }
    return tests * instructions * kTestInstructions;
  }

  // Code of `tokens` weighed tokens, which every jump still ahead passes.
  void Pass(uint64_t tokens)
  {
    mCounts.tokens += tokens;
    mCounts.jumpedOver += mCounts.landingAhead * tokens;
  }

  // The innermost open block of the function that has `kind` (a break's or a
  // continue's target), or null.
  OpenBlock* JumpTarget(bool OpenBlock::*kind)
  {
    for (auto block = mBlocks.rbegin(); block != mBlocks.rend() && !block->functionBody && !block->lambdaBody; ++block)
      if ((*block).*kind)
        return &*block;
    return nullptr;
  }

  // The variables a return, break or continue cleans up: those of the
  // blocks it leaves, up to its target's (a return's: its function's).
  unsigned LeftBlocksCleanUp(std::string_view jump)
  {
    const OpenBlock* target = jump == "break"      ? JumpTarget(&OpenBlock::breakTarget)
                              : jump == "continue" ? JumpTarget(&OpenBlock::loopBody)
                                                   : nullptr;
    unsigned cleanUp = 0;
    for (auto block = mBlocks.rbegin(); block != mBlocks.rend(); ++block)
    {
      cleanUp += block->toCleanUp;
      if (&*block == target || block->functionBody || block->lambdaBody)
        break;
    }
    return cleanUp;
  }

  // A name right after a type names a new variable ("int x", "Foo@ x",
  // "array<int> x", "int[] x").
  bool DeclaresVariable() const
  {
    if (mPreviousKind == asTC_IDENTIFIER || IsPrimitiveType(mPrevious) || mPrevious == "]")
      return true;
    if (mPrevious == "@")
      return IsTypeName(mBeforePrevious);
    return mTypeArguments && (mPrevious == ">" || mPrevious == ">>" || mPrevious == ">>>");
  }

  bool IsTypeName(std::string_view token) const
  {
    return IsPrimitiveType(token) || token == ">" || token == ">>" || token == "]" ||
           (!token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_') &&
            token != "return" && token != "in" && token != "out" && token != "inout");
  }

  // Whether the tokens since a '<' after a name are all part of a type, so
  // that a '>' closes template arguments rather than compares.
  void TrackTypes(asETokenClass kind, std::string_view token)
  {
    if (token == "<" && mPreviousKind == asTC_IDENTIFIER)
      mTypeArguments = true;
    else if (kind != asTC_IDENTIFIER && !IsPrimitiveType(token) && token != "::" && token != "@" && token != "," &&
             token != "const" && token != "<" && token != ">" && token != ">>" && token != ">>>")
      mTypeArguments = false;
  }

  asIScriptEngine* mEngine;
  std::unordered_set<std::string> mEnums;  // declared by the text
  std::vector<OpenBlock> mBlocks{{'\0'}};
  unsigned mOperators = 0;  // binary operators and arguments since the expression began
  unsigned mLambdas = 0;    // lambdas since the expression began
  FunctionCounts mCounts;   // of the open function, or lambda
  unsigned& mFunctions;     // function bodies and lambdas of the build
  unsigned& mTypes;         // types and namespaces declared in the build
  bool mFunctionOpen = false;
  bool mShared = false;           // the token is before the script's own text
  unsigned mSharedMembers = 0;    // members of the script's class before its own text
  uint64_t mMostJumpedOver = 0;   // by the jumps of one function
  bool mWrapperAhead;             // the script's own class has not opened yet
  bool mLambdaAhead = false;      // a lambda whose body has not opened yet
  bool mAccessorAhead = false;    // a get or set outside a function, whose body may follow
  bool mSwitchAhead = false;      // a switch whose body has not opened yet
  bool mLoopAhead = false;        // a loop whose body has not opened yet
  bool mClassAhead = false;       // a class or interface whose body has not opened yet
  bool mDeclaring = false;        // a declaration whose declarators a comma continues
  bool mDeclaratorAhead = false;  // the token before was such a comma
  bool mDeclaredCleanUp = false;  // the declaration's type needs clean-up
  bool mCaseValueAhead = false;   // a case label's value comes next
  bool mCaseNegative = false;     // the case label's value began with a minus
  bool mTypeArguments = false;
  asETokenClass mPreviousKind = asTC_WHITESPACE;
  std::string_view mPrevious;
  std::string_view mBeforePrevious;
};

// Reports a section with flat code past the limits above; true when it has
// none.
bool LengthWithinLimits(asIScriptEngine* engine, const std::string& section, const std::string& text, int lineOffset,
                        bool wrapped, size_t ownText)
{
  ScriptBuildCounts ownCounts;  // for a section prepared outside a build
  LengthScan scan(engine, ownCounts.outer ? *ownCounts.outer : ownCounts, wrapped);
  scan.LearnEnums(text);
  size_t pos = 0;
  Token token;
  while (NextToken(engine, text, pos, token))
  {
    if (token.IsBlank())
      continue;
    if (const LengthFault* fault = scan.Take(token.kind, token.text, wrapped && token.pos < ownText))
    {
      std::string message = "Script too long to build: more than " + std::to_string(fault->limit) + " " + fault->what;
      // The shared prologue's members are members of every script's class.
      if (fault == &kTooManyTopLevel && scan.SharedMembers() > 0)
        message += ", " + std::to_string(scan.SharedMembers()) + " of them from " + kScriptPrologue;
      Refuse(engine, section, text, token.pos, lineOffset, message);
      return false;
    }
  }
  return true;
}
}  // namespace

uint64_t ScriptJumpedOverTokens(asIScriptEngine* engine, const std::string& text)
{
  ScriptBuildCounts counts;
  LengthScan scan(engine, counts, false);
  scan.LearnEnums(text);
  size_t pos = 0;
  Token token;
  while (NextToken(engine, text, pos, token))
    if (!token.IsBlank())
      scan.Take(token.kind, token.text);
  return scan.MostJumpedOver();
}

ScriptBuildCounts::ScriptBuildCounts() : outer(gBuildCounts) { gBuildCounts = this; }

ScriptBuildCounts::~ScriptBuildCounts() { gBuildCounts = outer; }

bool PrepareScriptSection(asIScriptEngine* engine, const std::string& section, std::string& text, int lineOffset,
                          bool wrapped, size_t ownText)
{
  if (!TokensEndInside(engine, section, text, lineOffset) || !NestingWithinLimit(engine, section, text, lineOffset) ||
      !LengthWithinLimits(engine, section, text, lineOffset, wrapped, ownText))
    return false;
  BlankMetadata(engine, text);
  return true;
}
