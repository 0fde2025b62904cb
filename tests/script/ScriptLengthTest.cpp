// Flat code the compiler builds in time that grows faster than its length
// (long operator chains, also through calls and lambdas, switches with many
// cases, functions with many variables or jumps, classes with many members,
// files with many functions or types) and lists longer than the compiler's
// messages take: one past each limit is refused with its file, line and
// reason, and the game goes on; as long as the limits allow still builds.
#include <functional>

#include "ScriptTestSupport.h"
#include "script/ScriptSectionCheck.h"

namespace
{
std::string Joined(int count, const std::string& separator, const std::function<std::string(int)>& item)
{
  std::string out;
  for (int i = 0; i < count; ++i)
    out += (i ? separator : "") + item(i);
  return out;
}

struct LongCode
{
  const char* name;                         // also the script's name
  std::function<std::string(int)> members;  // with `count` of the kind
  unsigned limit;
  const char* reason;
  bool included = false;  // `members` is the text of Assets/Scripts/<name>.inc, outside any class
};

std::string Included(const LongCode& c) { return "#include \"Assets/Scripts/" + std::string(c.name) + ".inc\"\n"; }

// What a script's own class brings to the limits of a script with its
// includes: its constructor, the prologue's method and the three callbacks;
// and the class itself.
constexpr int kOwnFunctions = 5;
constexpr int kOwnTypes = 1;

std::string Strings(int count, const std::string& prefix)
{
  return Joined(count, " ", [&](int i) { return "string " + prefix + std::to_string(i) + ";"; });
}

// Returns of CleanUp: few enough that the code they pass (their clean-up
// among it) stays in bounds.
constexpr int kCleanUpReturns = 100;

// `n` variables to clean up at returns, with at most kCleanUpReturns returns:
// what is left over first, in a block that returns and closes (its variables
// are not cleaned up again), then returns after `live` variables.
std::string CleanUp(int n)
{
  const int live = n / kCleanUpReturns + 1;
  std::string text = "void Leave(int x) {\n";
  if (n % live)
    text += "{ " + Strings(n % live, "r") + " if (x == 1) return; } ";
  text += Strings(live, "s");
  return text + Joined(n / live, "", [](int) { return " if (x == 0) return;"; }) + " }\n";
}

// Each written on its second line, so the refusal names line 2.
std::vector<LongCode> Kinds()
{
  return {
      {"LongSum",
       [](int n) { return "int Sum(int x) {\nreturn x" + Joined(n, "", [](int) { return " + x"; }) + "; }\n"; },
       kMaxExpressionOperators, "binary operators or arguments in one expression"},
      {"LongTest",
       [](int n) {
         return "bool Test(bool b) {\nreturn b" + Joined(n, "", [](int i) { return i % 2 ? " || b" : " && b"; }) +
                "; }\n";
       },
       kMaxExpressionOperators, "binary operators or arguments in one expression"},
      {"LongConcat",
       [](int n) {
         return "string Concat(string s) {\nreturn s" + Joined(n, "", [](int) { return " + s"; }) + "; }\n";
       },
       kMaxExpressionOperators, "binary operators or arguments in one expression"},
      {"LongInitialiser",
       [](int n) {
         return "array<int> Items() {\narray<int> a = {1" + Joined(n, "", [](int) { return " + 1"; }) +
                ", 2}; return a; }\n";
       },
       kMaxExpressionOperators, "binary operators or arguments in one expression"},
      {"ManyCases",
       [](int n) {
         return "int Pick(int x) {\nswitch (x) {" +
                Joined(n, "", [](int i) { return " case " + std::to_string(i) + ": x++;"; }) + " } return x; }\n";
       },
       kMaxSwitchCases, "case labels in one switch"},
      // An argument is compiled as part of the expression around its call.
      {"CallsInASum",
       [](int n) {
         return "int G(int a, int b) { return a; } int CallSum(int x) {\nreturn x" +
                Joined(n / 2, "", [](int) { return " + G(x, x)"; }) + (n % 2 ? " + x" : "") + "; }\n";
       },
       kMaxExpressionOperators, "binary operators or arguments in one expression"},
      // A lambda inside an expression does not begin a new one.
      {"LambdasInASum",
       [](int n) {
         return "funcdef int F(); int Id(F@ f) { return f(); } int LambdaSum(int x) {\nreturn x" +
                Joined(n, "", [](int i) { return i % 100 == 99 ? " + Id(function() { return 1; })" : " + x"; }) +
                "; }\n";
       },
       kMaxExpressionOperators, "binary operators or arguments in one expression"},
      {"LambdasInOneSum",
       [](int n) {
         return "funcdef int Lambda(); int Call(Lambda@ f) { return f(); } int Calls() {\nreturn 0" +
                Joined(n, "", [](int) { return " + Call(function() { return 1; })"; }) + "; }\n";
       },
       kMaxExpressionLambdas, "anonymous functions in one expression"},
      {"DeclaredInOneList",
       [](int n) {
         return "void ListedLocals() {\nint " +
                Joined(n, ", ",
                       [](int i) {
                         const std::string index = std::to_string(i);
                         return "v" + index + (i % 2 ? " = (" + index + ")" : " = " + index);
                       }) +
                "; }\n";
       },
       kMaxFunctionVariables, "variables declared in one function"},
      // Breaks that land at once: the jumps pass little code.
      {"ManyJumps",
       [](int n) {
         return "void Jumps(int x) {\n" + Joined(n, " ", [](int) { return "switch (x) { case 0: break; }"; }) + " }\n";
       },
       kMaxFunctionJumps, "loops, returns, breaks and continues in one function"},
      {"ManyCleanUps", [](int n) { return CleanUp(n); }, kMaxFunctionCleanUp,
       "variables to clean up at the returns, breaks and continues of one function"},
      // Blocks closed before a jump leave nothing to clean up there (a
      // string in every third block keeps within the limit on variables).
      {"CleanUpsAfterClosedBlocks",
       [](int n) {
         return "void Scoped(int x) {\n" +
                Joined(n, " ",
                       [](int i) {
                         const std::string local = i % 3 ? "" : "string s" + std::to_string(i) + "; ";
                         return "switch (x) { case 0: { " + local + "break; } }";
                       }) +
                " }\n";
       },
       kMaxFunctionJumps, "loops, returns, breaks and continues in one function"},
      {"ManyMembers",
       [](int n) {
         return "class Wide {\n" +
                Joined(n, " ",
                       [](int i) {
                         const std::string index = std::to_string(i);
                         return i % 3 == 0   ? "int m" + index + ";"
                                : i % 3 == 1 ? "string m" + index + ";"
                                             : "void f" + index + "() {}";
                       }) +
                " }\n";
       },
       kMaxClassMembers, "members and methods in one class", true},
      // A property's accessors are methods of its class.
      {"ManyProperties",
       [](int n) {
         // A method named get is one member.
         return "class Props {\nint get() const { return 0; } " + std::string((n - 1) % 2 ? "int odd; " : "") +
                Joined((n - 1) / 2, " ", [](int i) { return "int p" + std::to_string(i) + " { get { return 1; } }"; }) +
                " }\n";
       },
       kMaxClassMembers, "members and methods in one class", true},
      // The included file alone stays under the limit: the script's own
      // functions count with it.
      {"ManyFunctions",
       [](int n) {
         return "\n" +
                Joined(n - kOwnFunctions, " ", [](int i) { return "int g" + std::to_string(i) + "() { return 0; }"; }) +
                "\n";
       },
       kMaxScriptFunctions, "functions, methods and lambdas in one script and its includes", true},
      {"ManyTypes",
       [](int n) {
         return "\n" +
                Joined(n - kOwnTypes, " ",
                       [](int i) {
                         const std::string index = std::to_string(i);
                         return i % 3 == 0   ? "enum E" + index + " { a }"
                                : i % 3 == 1 ? "class C" + index + " {}"
                                             : "namespace N" + index + " {}";
                       }) +
                "\n";
       },
       kMaxScriptTypes, "types and namespaces in one script and its includes", true},
      {"ManyVariables",
       [](int n) {
         return "void Locals() {\n" +
                Joined(n, " ",
                       [](int i) {
                         const std::string index = std::to_string(i);
                         return i % 3 == 0   ? "int v" + index + " = 0;"
                                : i % 3 == 1 ? "array<int> v" + index + ";"
                                             : "string v" + index + ";";
                       }) +
                " }\n";
       },
       kMaxFunctionVariables, "variables declared in one function"},
      {"ManyParameters",
       [](int n) {
         return "void Take(\n" + Joined(n, ", ", [](int i) { return "int a" + std::to_string(i); }) + ") {}\n";
       },
       kMaxListItems, "parameters or arguments in one list"},
      {"ManyArguments",
       [](int n) {
         return "void Take(int a) {}\nvoid Call() { Take(" + Joined(n, ", ", [](int) { return "0"; }) + "); }\n";
       },
       kMaxListItems, "parameters or arguments in one list"},
  };
}

TEST_F(ScriptTest, FlatCodeOnePastEachLimitIsRefusedWithItsLineAndTheGameGoesOn)
{
  for (const LongCode& c : Kinds())
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    const std::string tooLong = c.members(static_cast<int>(c.limit) + 1);
    if (c.included)
      WriteScript(std::string(c.name) + ".inc", tooLong);
    WriteScript(std::string(c.name) + ".as", (c.included ? Included(c) : tooLong) + Callbacks(c.name));
    CScript* component = MakeScriptedAndUpdate(c.name);
    EXPECT_FALSE(component->scripts[0]->IsActive());
    const std::string refusal = "Script too long to build: more than " + std::to_string(c.limit) + " " + c.reason;
    // An included file is named by its path in the game folder.
    EXPECT_EQ(CountLogLines(c.included ? "ERR0 Assets/Scripts/" + std::string(c.name) + ".inc[2,"
                                       : "ERR0 " + std::string(c.name) + ".as[2,"),
              1);
    EXPECT_EQ(CountLogLines("] " + refusal), 1);
    // The build fails (a refused include leaves its section out).
    EXPECT_EQ(CountLogLines("ERROR - Errors found in script " + std::string(c.name) + ".as while building") +
                  CountLogLines("Error - Could not build module from file string"),
              1);
    EXPECT_EQ(CountLogLines(std::string(c.name) + " start"), 0);
  }
  WriteScript("AfterLongCode.as", Callbacks("after"));
  MakeScriptedAndUpdate("AfterLongCode");
  EXPECT_EQ(CountLogLines("after start"), 1);
}

// An id as a game hashes a name to one: far from its neighbours.
int HashedId(int i) { return static_cast<int>((static_cast<uint32_t>(i) * 2654435761u) >> 1); }

// A state machine as games write one: `cases` cases, each a block with
// `locals` local strings and a break.

std::string StateMachine(int cases, int locals)
{
  return "string said;\nint Step(int state)\n{\n  switch (state)\n  {\n" +
         Joined(cases, "",
                [&](int i) {
                  const std::string index = std::to_string(i);
                  return "  case " + index + ":\n  {\n" +
                         Joined(locals, "",
                                [&](int l) {
                                  return "    string name" + std::to_string(l) + " = 'state " + index + "';\n";
                                }) +
                         "    said = name0;\n    break;\n  }\n";
                }) +
         "  }\n  return state + 1;\n}\n";
}

// Each return, break or continue cleans up only the variables still in
// scope there: those of blocks already closed are not counted again, those
// of the blocks around it are.
TEST_F(ScriptTest, JumpsCleanUpOnlyTheVariablesInScope)
{
  const int jumps = 1000;
  const int perBlock = 2;
  // Counted from the function's start at each jump, the closed blocks' would
  // pass the limit.
  ASSERT_GT(static_cast<uint64_t>(perBlock) * jumps * (jumps + 1) / 2, kMaxFunctionCleanUp);
  // Live variables, then returns, one clean-up past the limit: few returns,
  // so that the code they pass (each one's clean-up) stays in bounds.
  const int returns = 100;
  const int live = static_cast<int>(kMaxFunctionCleanUp) / returns + 1;
  ASSERT_LE(live, static_cast<int>(kMaxFunctionVariables));
  const std::string tooMuchCleanUp = "more than " + std::to_string(kMaxFunctionCleanUp) +
                                     " variables to clean up at the returns, breaks and continues of one function";
  const std::string tooManyJumps =
      "more than " + std::to_string(kMaxFunctionJumps) + " loops, returns, breaks and continues in one function";
  struct Case
  {
    const char* name;
    std::string text;  // before the usual callbacks
    bool builds;
    std::string refusal;  // after "Script too long to build: "
  };
  // Enums are declared in an include, where a function may keep them in
  // locals: declared before or after the function.
  WriteScript("Moods.inc", "enum Early { One, Two }\nvoid Leave(int x) {\n" +
                               Joined(live, " ",
                                      [](int i) {
                                        const std::string index = std::to_string(i);
                                        return i % 3 == 0   ? "Early e" + index + " = Two;"
                                               : i % 3 == 1 ? "Late l" + index + " = Late::Far;"
                                                            : "XMFLOAT2 p" + index + ";";
                                      }) +
                               " Color c; " + Joined(returns, " ", [](int) { return "if (x == 0) return;"; }) +
                               " }\nenum Late { Near, Far }\n");
  const Case cases[] = {
      {"StateMachine", StateMachine(200, 1), true, ""},
      {"StateMachineTwoLocals", StateMachine(150, 2), true, ""},
      {"ReturnsInClosedBlocks",
       "void Scoped(int x) {\n" +
           Joined(jumps, " ", [&](int) { return "{ " + Strings(perBlock, "s") + " if (x == 0) return; }"; }) + " }\n",
       true, ""},
      {"LoopBodies",
       "void Loops(int x) {\n" +
           Joined(jumps / 2, " ",
                  [&](int) { return "while (x < 0) { " + Strings(perBlock, "s") + " if (x == 1) continue; x++; }"; }) +
           " }\n",
       true, ""},
      // A lambda is a function of its own: its variables and jumps are not
      // the function's around it, and its own are limited alike.
      {"LambdaBodies",
       "void Sorts() { array<int> n = {2, 1};\n" +
           Joined(jumps, " ",
                  [](int) { return "n.sort(function(a, b) { string s; if (a == b) return false; return a < b; });"; }) +
           " }\n",
       true, ""},
      {"ReturnsInALambda",
       "void Sorts() { array<int> n = {2, 1};\nn.sort(function(a, b) { " +
           Joined(static_cast<int>(kMaxFunctionJumps) + 1, " ", [](int) { return "switch (a) { case 0: break; }"; }) +
           " return a < b; }); }\n",
       false, tooManyJumps},
      // The variables of the blocks around a jump are in scope at it.
      {"LiveVariablesThenReturns",
       "void Leave(int x) {\n" + Strings(live / 2, "a") + " { " + Strings(live - live / 2, "b") + " " +
           Joined(returns, " ", [](int) { return "if (x == 0) return;"; }) + " } }\n",
       false, tooMuchCleanUp},
      // A break leaves only the blocks inside its switch or loop, a continue
      // those inside its loop: what was declared before them stays. Numbers
      // need no clean-up anywhere. Each would pass the limit otherwise.
      {"BreaksLeaveWhatCameBefore",
       "void Pick(int x) {\n" + Strings(live, "s") + " { string inner; switch (x) {" +
           Joined(returns, "", [](int i) { return " case " + std::to_string(i) + ": x++; break;"; }) + " } } }\n",
       true, ""},
      {"ContinuesLeaveWhatCameBefore",
       "void Skip(int x) {\n" + Strings(live, "s") + " while (x < 0) { string inner;" +
           Joined(returns, "", [](int i) { return " if (x == " + std::to_string(i) + ") continue;"; }) + " x++; } }\n",
       true, ""},
      {"NumbersNeedNoCleanUp",
       "void Leave(int x) {\n" + Joined(live, " ", [](int i) { return "int n" + std::to_string(i) + " = 0;"; }) +
           " float f = 0; bool b; " + Joined(returns, " ", [](int) { return "if (x == 0) return;"; }) + " }\n",
       true, ""},
      // Nor do enums (declared before or after their use) and the value
      // types the engine registers as plain data.
      {"EnumsAndPlainValuesNeedNoCleanUp", "#include \"Assets/Scripts/Moods.inc\"\n", true, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    WriteScript(std::string(c.name) + ".as", c.text + Callbacks(c.name));
    CScript* component = MakeScriptedAndUpdate(c.name);
    EXPECT_EQ(component->scripts[0]->IsActive(), c.builds);
    EXPECT_EQ(CountLogLines("ERR0"), c.builds ? 0 : 1);
    if (!c.builds)
      EXPECT_EQ(CountLogLines("ERR0 " + std::string(c.name) + ".as[2,"), 1);
    EXPECT_EQ(CountLogLines("] Script too long to build: "), c.builds ? 0 : 1);
    if (!c.builds)
      EXPECT_EQ(CountLogLines("] Script too long to build: " + c.refusal), 1);
    EXPECT_EQ(CountLogLines(std::string(c.name) + " start"), c.builds ? 1 : 0);
  }
}

// Functions as games write them, each built and run: tables of a few
// thousand cases with a break or a return in each, with numbers and strings
// in scope before the switch (a break leaves those alone), early returns with
// strings in scope, state machines with locals in each case, loops with a
// continue, returns before a long run of statements. What takes the compiler
// several seconds is refused at the token where the code passed runs over.
TEST_F(ScriptTest, JumpsAreLimitedByTheCodeTheyPass)
{
  const std::string tooMuchJumpedOver =
      "more than " + std::to_string(kMaxFunctionJumpedOver) +
      " tokens jumped over by the loops, returns, breaks and continues of one function";
  const std::string tooMuchCleanUp = "more than " + std::to_string(kMaxFunctionCleanUp) +
                                     " variables to clean up at the returns, breaks and continues of one function";
  const std::string tooManyVariables =
      "more than " + std::to_string(kMaxFunctionVariables) + " variables declared in one function";
  const auto n = [](int i) { return std::to_string(i); };
  const auto lines = [](int count, const std::function<std::string(int)>& line) {
    return Joined(count, "", [&](int i) { return "  " + line(i) + "\n"; });
  };
  const auto strings = [&](int count) {
    return lines(count, [&](int i) { return "string s" + n(i) + " = 'text " + n(i) + "';"; });
  };
  struct Case
  {
    const char* name;
    std::string text;  // the script's functions
    std::string run;   // the body of a function that runs them and returns what to log
    std::string said;  // what it logs; empty: the script is refused with `refusal`
    std::string refusal = "";
    std::string include = "";  // a file the script includes first (where enums are declared)
  };
  const Case cases[] = {
      {"PriceTableWithALocal",
       "int price;\nvoid Price(int item)\n{\n  int local = item;\n  switch (item)\n  {\n" +
           lines(3000, [&](int i) { return "case " + n(i) + ": price = " + n(i) + " * 3; break;"; }) + "  }\n}\n",
       "Price(2999); return '' + price;", "8997"},
      {"PriceTableWithStrings",
       "int price;\nstring Price(int item)\n{\n  int bonus = 1;\n  string currency = 'gold';\n  switch (item)\n  {\n" +
           lines(5000, [&](int i) { return "case " + n(i) + ": price = " + n(i) + " * 3; break;"; }) +
           "  }\n  return (price + bonus) + ' ' + currency;\n}\n",
       "return Price(4321);", "12964 gold"},
      {"DialogueTable",
       "string Line(int id)\n{\n  switch (id)\n  {\n" +
           lines(5000, [&](int i) { return "case " + n(i) + ": return \"The guard nods (" + n(i) + ").\";"; }) +
           "  }\n  return \"\";\n}\n",
       "return Line(4999);", "The guard nods (4999)."},
      {"StateMachineTable", StateMachine(2500, 1), "string first = '' + Step(0); return first + said;", "1state 0"},
      {"SwitchWith20Strings",
       "string Pick(int id)\n{\n" + strings(20) + "  string r;\n  switch (id)\n  {\n" +
           lines(900, [&](int i) { return "case " + n(i) + ": r = s" + n(i % 20) + " + \"x\"; break;"; }) +
           "  }\n  return r;\n}\n",
       "return Pick(899);", "text 19x"},
      {"ReturnsInBlocksWith10Floats",
       "float moved;\nvoid Move(int a)\n{\n  float v0 = 0, v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0, v6 = 0, v7 = 0, v8 "
       "= 0, "
       "v9 = 0;\n" +
           lines(1000,
                 [&](int i) {
                   const std::string v = "v" + n(i % 10);
                   return "if (a == " + n(i) + ") { " + v + " += 1.5f; if (" + v + " > 100.0f) return; moved = " + v +
                          "; }";
                 }) +
           "}\n",
       "Move(999); return '' + moved;", "1.5"},
      {"ReturnsWith8Strings",
       "string Name(int id)\n{\n" + strings(8) +
           lines(1500, [&](int i) { return "if (id == " + n(i) + ") return s" + n(i % 8) + ";"; }) +
           "  return '';\n}\n",
       "return Name(1499);", "text 3"},
      {"ReturnsWith25Strings",
       "string Name(int id)\n{\n" + strings(25) +
           lines(1900, [&](int i) { return "if (id == " + n(i) + ") return s" + n(i % 25) + ";"; }) +
           "  return '';\n}\n",
       "return Name(1899);", "text 24"},
      {"ReturnsBeforeStatements",
       "int Sum(int x)\n{\n  int y = 0;\n" +
           lines(2000, [&](int i) { return "if (x == " + n(i) + ") return " + n(i) + ";"; }) +
           lines(10000, [](int) { return "y += x;"; }) + "  return y;\n}\n",
       "return '' + Sum(5000);", "50000000"},
      {"StateMachineWithLocals",
       "int state;\nstring Step(int x)\n{\n  string said = 'none';\n  switch (state)\n  {\n" +
           lines(1000,
                 [&](int i) {
                   return "case " + n(i) + ": { int next = x + " + n(i) + "; string s = said + '" + n(i) +
                          "'; said = s; state = next; break; }";
                 }) +
           "  }\n  return said;\n}\n",
       "string said = Step(1); return said + state;", "none01"},
      {"ContinuesInALoop",
       "int Skip(int x)\n{\n  int total = 0;\n  for (int i = 0; i < x; i++)\n  {\n" +
           lines(2000, [&](int i) { return "if (i == " + n(i) + ") { total += " + n(i) + "; continue; }"; }) +
           "    total--;\n  }\n  return total;\n}\n",
       "return '' + Skip(2001);", "1998999"},
      {"LoopsWithAContinue",
       "int Loops(int x)\n{\n  int total = 0;\n" +
           lines(1000,
                 [&](int i) {
                   return "for (int i = 0; i < x; i++) { if (i == " + n(i % 5) + ") continue; total += i; }";
                 }) +
           "  return total;\n}\n",
       "return '' + Loops(3);", "2400"},
      // Sparse values, compiled as a block of comparisons: a dialogue
      // table of hashed ids, item ids in clusters, cases ten apart without
      // a break, a switch on an enum whose values are five apart.
      {"HashedDialogue",
       "string Line(int id)\n{\n  switch (id)\n  {\n" +
           lines(1500, [&](int i) { return "case " + n(HashedId(i)) + ": return \"line " + n(i) + "\";"; }) +
           "  }\n  return \"\";\n}\n",
       "return Line(" + n(HashedId(0)) + ") + '/' + Line(" + n(HashedId(777)) + ") + '/' + Line(" + n(HashedId(1499)) +
           ") + '/' + Line(5) + '/' + Line(" + n(HashedId(777) + 1) + ");",
       "line 0/line 777/line 1499//"},
      {"ClusteredPrices",
       "int price;\nvoid Price(int item)\n{\n  switch (item)\n  {\n" +
           lines(3000,
                 [&](int i) { return "case " + n((i / 3 + 1) * 100 + i % 3) + ": price = " + n(i) + "; break;"; }) +
           "  }\n}\n",
       "string said; for (int item = 99; item < 104; item++) { price = -1; Price(item); said += price + ' '; } "
       "Price(100002); return said + price;",
       "-1 0 1 2 -1 2999"},
      {"CasesTenApart",
       "int Pick(int x)\n{\n  int y = 0;\n  switch (x)\n  {\n" +
           lines(3000, [&](int i) { return "case " + n(i * 10) + ": y += " + n(i % 7) + ";"; }) +
           "  }\n  return y;\n}\n",
       "return Pick(29970) + ' ' + Pick(29980) + ' ' + Pick(29990) + ' ' + Pick(29995) + ' ' + Pick(0);",
       "6 5 3 0 8994"},
      {"FormatIntReturns",
       "int gold = 12;\nstring Say(int id)\n{\n  switch (id)\n  {\n" +
           lines(3590,
                 [&](int i) { return "case " + n(i) + ": return \"You have \" + formatInt(gold) + \" gold\";"; }) +
           "  }\n  return \"\";\n}\n",
       "return Say(3589) + '|' + Say(3590);", "You have 12 gold|"},
      {"EnumSwitch",
       "int Pick(Kind k)\n{\n  switch (k)\n  {\n" +
           lines(6000, [&](int i) { return "case K" + n(i) + ": return " + n(i) + ";"; }) + "  }\n  return -1;\n}\n",
       "return Pick(K5999) + ' ' + Pick(K1) + ' ' + Pick(Kind(7));", "5999 1 -1", "",
       "enum Kind\n{\n" + Joined(6000, ",\n", [&](int i) { return "  K" + n(i) + " = " + n(i * 5); }) + "\n}\n"},
      // Continues in a while loop: each jumps back to the loop's test.
      {"ContinuesInAWhile",
       "int Skip(int x)\n{\n  int total = 0;\n  int i = 0;\n  while (i < x)\n  {\n    i++;\n" +
           lines(7000, [&](int i) { return "if (i == " + n(i) + ") { total += " + n(i) + "; continue; }"; }) +
           "    total--;\n  }\n  return total;\n}\n",
       "return '' + Skip(7001);", "24496498"},
      // Enum locals in scope at every return hold numbers.
      {"ReturnsWith8EnumLocals",
       "int Find(int x)\n{\n  Mood a = Calm, b = Angry, c = Calm, d = Angry, e = Calm, f = Angry, g = Calm, h = "
       "Angry;\n" +
           lines(4000, [&](int i) { return "if (x == " + n(i) + ") return " + n(i) + ";"; }) +
           "  return int(a) + int(h) - 100;\n}\n",
       "return Find(3999) + ' ' + Find(4000);", "3999 -99", "", "enum Mood { Calm, Angry }\n"},
      // Gaps between the values, filled by the switch's jump table, and
      // values below zero.
      {"TableWithGapsBelowZero",
       "int price;\nvoid Price(int item)\n{\n  switch (item)\n  {\n" +
           lines(1500, [&](int i) { return "case " + n(i * 5 - 3000) + ": price = " + n(i) + "; break;"; }) +
           "  }\n}\n",
       "Price(-5); return '' + price;", "599"},
      // Many strings to clean up at many returns: minutes to build.
      {"StringsAtReturns",
       "int Leave(int x)\n{\n" + strings(1000) +
           lines(1000, [&](int i) { return "if (x == " + n(i) + ") return 1;"; }) + "  return 0;\n}\n",
       "return '' + Leave(1);", "", tooMuchCleanUp},
      // Past the limits: a state machine with more locals than a function
      // takes, a table whose values leave gaps that its jump table fills,
      // and long switches whose values are tested one after the other (a
      // second or more to build).
      {"LongStateMachine", StateMachine(7000, 1), "return '' + Step(1);", "", tooManyVariables},
      {"TableWithGaps",
       "int price;\nvoid Price(int item)\n{\n  switch (item)\n  {\n" +
           lines(7000, [&](int i) { return "case " + n(i * 5) + ": price = " + n(i) + "; break;"; }) + "  }\n}\n",
       "Price(5); return '' + price;", "", tooMuchJumpedOver},
      {"LongHashedDialogue",
       "string Line(int id)\n{\n  switch (id)\n  {\n" +
           lines(8000, [&](int i) { return "case " + n(HashedId(i)) + ": return \"line " + n(i) + "\";"; }) +
           "  }\n  return \"\";\n}\n",
       "return Line(5);", "", tooMuchJumpedOver},
      {"LongClusteredPrices",
       "int price;\nvoid Price(int item)\n{\n  switch (item)\n  {\n" +
           lines(7000,
                 [&](int i) { return "case " + n((i / 3 + 1) * 100 + i % 3) + ": price = " + n(i) + "; break;"; }) +
           "  }\n}\n",
       "Price(100); return '' + price;", "", tooMuchJumpedOver},
      {"LongEnumSwitch",
       "int Pick(Kind k)\n{\n  switch (k)\n  {\n" +
           lines(10000, [&](int i) { return "case K" + n(i) + ": return " + n(i) + ";"; }) + "  }\n  return -1;\n}\n",
       "return '' + Pick(K1);", "", tooMuchJumpedOver,
       "enum Kind\n{\n" + Joined(10000, ",\n", [&](int i) { return "  K" + n(i) + " = " + n(i * 5); }) + "\n}\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    std::string included;
    if (!c.include.empty())
    {
      WriteScript(std::string(c.name) + ".inc", c.include);
      included = "#include \"Assets/Scripts/" + std::string(c.name) + ".inc\"\n";
    }
    WriteScript(std::string(c.name) + ".as", included + c.text + "string Run() { " + c.run +
                                                 " }\nvoid OnStart() { Log('" + c.name +
                                                 " said ' + Run()); }\nvoid OnUpdate() { }\nvoid OnEnd() { }\n");
    CScript* component = MakeScriptedAndUpdate(c.name);
    const bool builds = !c.said.empty();
    EXPECT_EQ(component->scripts[0]->IsActive(), builds);
    EXPECT_EQ(CountLogLines("ERR0"), builds ? 0 : 1);
    EXPECT_EQ(CountLogLines(std::string(c.name) + " said " + c.said), builds ? 1 : 0);
    if (!builds)
    {
      EXPECT_EQ(CountLogLines("] Script too long to build: " + c.refusal), 1);
    }
  }
}

// A file reached by more than one include is built once, and its functions
// and types count once: a shared file included by three parts of a script,
// or the same file named twice. Files that are really different still add
// up, and the refusal names the one that passes the limit.
TEST_F(ScriptTest, AFileIncludedMoreThanOnceCountsOnce)
{
  // Over a third of each limit: counted three times, either would pass it.
  // The functions stand on one line.
  const int functions = static_cast<int>(kMaxScriptFunctions) * 7 / 20;
  const int types = static_cast<int>(kMaxScriptTypes) * 2 / 5;
  const auto shared = [&](const std::string& prefix) {
    return Joined(functions, " ", [&](int i) { return "int " + prefix + std::to_string(i) + "() { return 1; }"; }) +
           "\n" + Joined(types, "\n", [&](int i) { return "class " + prefix + "C" + std::to_string(i) + " {}"; }) +
           "\n";
  };
  WriteScript("Common.inc", shared("common"));
  WriteScript("Second.inc", shared("second"));
  WriteScript("Third.inc", "\n" + shared("third"));
  for (const char* part : {"PartA", "PartB", "PartC"})
    WriteScript(std::string(part) + ".inc",
                "#include \"Assets/Scripts/Common.inc\"\nint " + std::string(part) + "() { return common0(); }\n");
  struct Case
  {
    const char* name;
    std::string includes;
    bool builds;
  };
  const Case cases[] = {
      {"Diamond",
       "#include \"Assets/Scripts/PartA.inc\"\n#include \"Assets/Scripts/PartB.inc\"\n"
       "#include \"Assets/Scripts/PartC.inc\"\n",
       true},
      {"Repeated", "#include \"Assets/Scripts/Common.inc\"\n#include \"./Assets/Scripts/../Scripts/Common.inc\"\n",
       true},
      {"ThreeFiles",
       "#include \"Assets/Scripts/Common.inc\"\n#include \"Assets/Scripts/Second.inc\"\n"
       "#include \"Assets/Scripts/Third.inc\"\n",
       false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    WriteScript(std::string(c.name) + ".as",
                c.includes + "int Use() { return common1(); }\n" + Callbacks(std::string(c.name)));
    CScript* component = MakeScriptedAndUpdate(c.name);
    EXPECT_EQ(component->scripts[0]->IsActive(), c.builds);
    EXPECT_EQ(CountLogLines("ERR0"), c.builds ? 0 : 1);
    // The third file, on its second line, is where the functions run over.
    EXPECT_EQ(CountLogLines("ERR0 Assets/Scripts/Third.inc[2,"), c.builds ? 0 : 1);
    EXPECT_EQ(CountLogLines("] Script too long to build: more than " + std::to_string(kMaxScriptFunctions) +
                            " functions, methods and lambdas in one script and its includes"),
              c.builds ? 0 : 1);
    EXPECT_EQ(CountLogLines(std::string(c.name) + " start"), c.builds ? 1 : 0);
  }
}

// What an author writes at the top of a script file are members of the
// class the engine wraps around it: past the limit they are named so.
TEST_F(ScriptTest, TopLevelCodeIsNamedAsItsAuthorWroteIt)
{
  // The prologue's two variables and method, and the three callbacks.
  constexpr int kOwnMembers = 6;
  const auto topLevel = [](int n) {
    return "\n" +
           Joined(n, " ",
                  [](int i) {
                    const std::string index = std::to_string(i);
                    return i % 2 ? "int v" + index + ";" : "void f" + index + "() {}";
                  }) +
           "\n";
  };
  for (const int members : {static_cast<int>(kMaxClassMembers), static_cast<int>(kMaxClassMembers) + 1})
  {
    SCOPED_TRACE(members);
    ResetLogForTests();
    const bool builds = members == static_cast<int>(kMaxClassMembers);
    const std::string name = builds ? "TopLevelAtLimit" : "TopLevelPastLimit";
    WriteScript(name + ".as", topLevel(members - kOwnMembers) + Callbacks("top"));
    CScript* component = MakeScriptedAndUpdate(name);
    EXPECT_EQ(component->scripts[0]->IsActive(), builds);
    EXPECT_EQ(CountLogLines("ERR0 " + name + ".as["), builds ? 0 : 1);
    EXPECT_EQ(CountLogLines("] Script too long to build: more than " + std::to_string(kMaxClassMembers) +
                            " top-level variables and functions in one script"),
              builds ? 0 : 1);
    // The prologue's members are members of every script's class: the line
    // says how many of those counted it has.
    EXPECT_EQ(CountLogLines(" top-level variables and functions in one script, 3 of them from _ASRegistrations_.as"),
              builds ? 0 : 1);
    EXPECT_EQ(CountLogLines("members and methods in one class"), 0);
    EXPECT_EQ(CountLogLines("top start"), builds ? 1 : 0);
  }
}

// Each kind at its limit in a script of its own (an included file's with
// the script's own functions and types), as the limits were measured: each
// builds and runs.
TEST_F(ScriptTest, FlatCodeAtEachLimitBuilds)
{
  // The argument list's limit (32) as its function takes them.
  std::string lists =
      "void Take(" + Joined(static_cast<int>(kMaxListItems), ", ", [](int i) { return "int a" + std::to_string(i); }) +
      ") {}\nvoid Call() { Take(" + Joined(static_cast<int>(kMaxListItems), ", ", [](int) { return "0"; }) + "); }\n";
  // A long table is no expression chain: its items are built one by one.
  lists += "array<int> table = {" + Joined(20000, ",", [](int i) { return std::to_string(i % 7); }) + "};\n";
  WriteScript("AtTheListLimits.as", lists + Callbacks("lists"));
  MakeScriptedAndUpdate("AtTheListLimits");
  EXPECT_EQ(CountLogLines("ERR0"), 0);
  EXPECT_EQ(CountLogLines("lists start"), 1);
  for (const LongCode& c : Kinds())
  {
    if (c.limit == kMaxListItems)
      continue;
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    const std::string atLimit = c.members(static_cast<int>(c.limit));
    if (c.included)
      WriteScript(std::string(c.name) + ".inc", atLimit);
    WriteScript(std::string(c.name) + "AtLimit.as", (c.included ? Included(c) : atLimit) + Callbacks(c.name));
    MakeScriptedAndUpdate(std::string(c.name) + "AtLimit");
    EXPECT_EQ(CountLogLines("ERR0"), 0);
    EXPECT_EQ(CountLogLines(std::string(c.name) + " start"), 1);
  }
}
}  // namespace
