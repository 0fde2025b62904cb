#pragma once
// Script section text made safe for the script builder add-on before it
// scans it.
//
// The add-on walks each section token by token and trusts every token to end
// inside the text. The tokenizer lets two tokens run one character past the
// end (a """ string that is never closed, a /* as the last two characters),
// and a lone '#' at the end of a conditional block makes the add-on blank the
// text's terminator; after either, its scan reads past the end of its copy of
// the text. Such a section is refused.
//
// A name of 100 characters or more (a class declared with one), and a class
// or interface named after a declaration modifier ("class final"), crash the
// script library: refused too.
//
// The add-on also takes a bracket block that begins a statement as metadata
// for the declaration after it. Its guess at that declaration can run past
// the text, and after a successful compile it asserts that the declaration
// exists, which aborts the process when the guess was wrong ("[];" does it).
// The engine reads no metadata, so such blocks are blanked here, line breaks
// kept, as the add-on itself blanks them for the compiler.
//
// A section nested past kMaxScriptNesting would overflow the stack of the
// compiler: refused.
//
// The script engine aborts on a type name of 100 characters or more (a class
// named in the text or after its file): a name that long is refused too.

#include <cstdint>
#include <string>

#include "script/AngelScriptFwd.h"

// The compiler recurses once per level of nesting; a section nested deeper
// than this many levels of a call's parentheses (the kind that takes the
// most stack), or as much stack in cheaper kinds (blocks, else-if chains,
// statements inside statements, conditions, assignments), is refused before
// it reaches the compiler. About 1.1 MB of stack.
inline constexpr unsigned kMaxScriptNesting = 256;
// Template types inside template types (array<array<...>>): each level
// doubles the compiler's work, so past this the section is refused.
inline constexpr unsigned kMaxTemplateNesting = 16;

// Flat code the compiler builds in time that grows faster than its length:
// each binary operator or argument of an expression rescans the code of the
// expression before it, each case rescans the switch's earlier cases, each
// local variable the function's earlier ones, each new function or member
// of a class the class's others, each new type the file's others, and each
// loop or jump (with the variables it cleans up) the function's code after
// it. Each limit is the size past which the build's time per item climbs
// steeply, measured on the script library in the release build at 1,000,
// 2,000, 5,000, 10,000, 20,000 ... items (bench/ScriptGrowthBench.cpp): the
// largest size whose build still takes under about a second of one core's
// time, where the next takes several. Games write a tenth of these or less.
inline constexpr unsigned kMaxExpressionOperators = 10000;  // binary operators and arguments in one expression
// Lambdas in one expression cost far more than other operands: 2,000 build
// in a third of a second, 5,000 take two seconds.
inline constexpr unsigned kMaxExpressionLambdas = 2000;
inline constexpr unsigned kMaxSwitchCases = 10000;       // case labels of one switch
inline constexpr unsigned kMaxFunctionVariables = 5000;  // variables declared in one function
// Loops, returns, breaks and continues in one function (a lambda's body is a
// function of its own): as many as a switch has cases. 10,000 small
// switches with a break each build in a quarter of a second; what costs is
// the code the jumps pass, limited next.
inline constexpr unsigned kMaxFunctionJumps = 10000;
// The compiler walks the function's code from each jump as it checks and
// optimises the code (the script library finds where a jump lands in one
// step, cmake/angelscript/patches/0010, but its walks still pass the code),
// so its time grows with the code the jumps pass: the tokens each loop,
// return or continue has after it in its function, each break the rest of
// its switch or loop, and each case label the switch's cases before it (the
// switch jumps there from its top, one jump for each value of the table
// between two labels whose values are close), added up. Code the compiler
// adds beyond the tokens is weighed in tokens too: the clean-up of each
// variable at a later jump, a string literal, a declared object, a loop. A
// switch whose values are far apart compiles to a block of comparisons whose
// tidying takes time with its comparisons times its length: each step is
// weighed in tokens too. The weights and this limit come from the
// compiler's build times on the shapes games write
// (bench/ScriptJumpBench.cpp): at the limit each builds in under a second of
// one core, most in under a third; a price table of 5,000 cases, a dialogue
// table of 5,000 or of 1,500 hashed ids, a state machine of 2,500 with a
// local string in each case, 3,000 item ids in clusters and a switch of
// 6,000 cases on an enum build, and what would take more than a second is
// refused.
inline constexpr unsigned kMaxFunctionJumpedOver = 2000000000;
// Each return, break or continue counts the variables it cleans up: those of
// the blocks it leaves (a return all still in scope, a break or a continue
// those inside its switch or loop), numbers, enums the section declares and
// plain value types the engine registers left out; the code that cleans
// them up is also code the jumps before it pass (above).
inline constexpr unsigned kMaxFunctionCleanUp = 50000;
// Members and methods of one class (a property's get and set are methods):
// a script's top-level variables and functions are those of the class the
// engine wraps around it.
inline constexpr unsigned kMaxClassMembers = 5000;
// A script and the files it includes, together (see ScriptBuildCounts):
inline constexpr unsigned kMaxScriptFunctions = 10000;  // functions, methods and lambdas
inline constexpr unsigned kMaxScriptTypes = 5000;       // classes, interfaces, enums, funcdefs, typedefs, namespaces
// Parameters or arguments in one list: far above what a function takes, and a
// bound on what matching one call or declaration against its candidates costs.
inline constexpr unsigned kMaxListItems = 32;

// The functions and types of one build. While one lives, every section
// prepared on its thread (a script, then each file it includes) counts them
// towards the same kMaxScriptFunctions and kMaxScriptTypes; without one, each
// section counts its own.
struct ScriptBuildCounts
{
  ScriptBuildCounts();
  ~ScriptBuildCounts();
  ScriptBuildCounts(const ScriptBuildCounts&) = delete;
  ScriptBuildCounts& operator=(const ScriptBuildCounts&) = delete;

  unsigned functions = 0;
  unsigned types = 0;
  ScriptBuildCounts* outer;  // the build this one is nested in
};

// True when `text` is ready for the add-on, with its metadata blocks blanked.
// Otherwise the first fault is reported through the engine's message
// callback as a compiler error in `section` at its row (plus `lineOffset`,
// as the section is numbered) and column, and the result is false.
// `wrapped`: the text's first class is the one wrapped around a script's own
// code, whose members its author wrote as top-level variables and functions;
// the script's own text begins at byte `ownText`, after the text every script
// class shares (the prologue), whose members a refusal names apart.
bool PrepareScriptSection(asIScriptEngine* engine, const std::string& section, std::string& text, int lineOffset = 0,
                          bool wrapped = false, size_t ownText = 0);

// The tokens the jumps of `text`'s costliest function pass, their clean-up
// included, as the check counts them against kMaxFunctionJumpedOver; counted
// to the end whatever the other limits say. For measuring the check against
// the compiler.
uint64_t ScriptJumpedOverTokens(asIScriptEngine* engine, const std::string& text);
