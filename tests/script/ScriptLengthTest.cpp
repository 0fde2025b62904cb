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

// `n` variables to clean up at returns: returns after 200 variables, and for
// what is left one more variable and a return.
std::string CleanUp(int n)
{
  std::string text =
      "void Leave(int x) {\n" + Joined(200, " ", [](int i) { return "string s" + std::to_string(i) + ";"; });
  text += Joined(n / 200, "", [](int) { return " if (x == 0) return;"; });
  if (n % 200)
    text += " string last; return;";
  return text + " }\n";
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
      {"ManyLoops",
       [](int n) {
         return "void Loops(int x) {\n" +
                Joined(n, " ", [](int i) { return i % 2 ? "while (x < 0) x++;" : "if (x == 1) return;"; }) + " }\n";
       },
       kMaxFunctionJumps, "loops, returns, breaks and continues in one function"},
      {"ManyCleanUps", [](int n) { return CleanUp(n); }, kMaxFunctionCleanUp,
       "variables to clean up at the returns, breaks and continues of one function"},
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
    CScript* component = MakeScripted();
    component->AddScript(c.name);
    component->Update();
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
  CScript* component = MakeScripted();
  component->AddScript("AfterLongCode");
  component->Update();
  EXPECT_EQ(CountLogLines("after start"), 1);
}

TEST_F(ScriptTest, FlatCodeAtEachLimitBuilds)
{
  // The argument list's limit (32) as its function takes them.
  std::string members =
      "void Take(" + Joined(static_cast<int>(kMaxListItems), ", ", [](int i) { return "int a" + std::to_string(i); }) +
      ") {}\nvoid Call() { Take(" + Joined(static_cast<int>(kMaxListItems), ", ", [](int) { return "0"; }) + "); }\n";
  for (const LongCode& c : Kinds())
    if (!c.included && c.limit != kMaxListItems)
      members += c.members(static_cast<int>(c.limit));
  // A long table is no expression chain: its items are built one by one.
  members += "array<int> table = {" + Joined(20000, ",", [](int i) { return std::to_string(i % 7); }) + "};\n";
  WriteScript("AtTheLengthLimits.as", members + Callbacks("limits"));
  CScript* component = MakeScripted();
  component->AddScript("AtTheLengthLimits");
  component->Update();
  EXPECT_EQ(CountLogLines("ERR0"), 0);
  EXPECT_EQ(CountLogLines("limits start"), 1);
  // An included file at a limit of its own, in a script of its own: the
  // script and its includes share the limits on functions and types.
  for (const LongCode& c : Kinds())
  {
    if (!c.included)
      continue;
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    WriteScript(std::string(c.name) + ".inc", c.members(static_cast<int>(c.limit)));
    WriteScript(std::string(c.name) + "AtLimit.as", Included(c) + Callbacks(c.name));
    CScript* atLimit = MakeScripted();
    atLimit->AddScript(std::string(c.name) + "AtLimit");
    atLimit->Update();
    EXPECT_EQ(CountLogLines("ERR0"), 0);
    EXPECT_EQ(CountLogLines(std::string(c.name) + " start"), 1);
  }
}
}  // namespace
