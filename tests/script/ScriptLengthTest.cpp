// Flat code the compiler builds in time that grows with the square of its
// length (long operator chains, switches with many cases, functions with many
// variables) and lists longer than the compiler's messages take: one past
// each limit is refused with its file, line and reason, and the game goes on;
// as long as the limits allow still builds.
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
};

// Each written on its second line, so the refusal names line 2.
std::vector<LongCode> Kinds()
{
  return {
      {"LongSum",
       [](int n) { return "int Sum(int x) {\nreturn x" + Joined(n, "", [](int) { return " + x"; }) + "; }\n"; },
       kMaxExpressionOperators, "binary operators in one expression"},
      {"LongTest",
       [](int n) {
         return "bool Test(bool b) {\nreturn b" + Joined(n, "", [](int i) { return i % 2 ? " || b" : " && b"; }) +
                "; }\n";
       },
       kMaxExpressionOperators, "binary operators in one expression"},
      {"LongConcat",
       [](int n) {
         return "string Concat(string s) {\nreturn s" + Joined(n, "", [](int) { return " + s"; }) + "; }\n";
       },
       kMaxExpressionOperators, "binary operators in one expression"},
      {"LongInitialiser",
       [](int n) {
         return "array<int> Items() {\narray<int> a = {1" + Joined(n, "", [](int) { return " + 1"; }) +
                ", 2}; return a; }\n";
       },
       kMaxExpressionOperators, "binary operators in one expression"},
      {"ManyCases",
       [](int n) {
         return "int Pick(int x) {\nswitch (x) {" +
                Joined(n, "", [](int i) { return " case " + std::to_string(i) + ": return 1;"; }) + " } return 0; }\n";
       },
       kMaxSwitchCases, "case labels in one switch"},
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
    WriteScript(std::string(c.name) + ".as", c.members(static_cast<int>(c.limit) + 1) + Callbacks(c.name));
    CScript* component = MakeScripted();
    component->AddScript(c.name);
    component->Update();
    EXPECT_FALSE(component->scripts[0]->IsActive());
    const std::string refusal = "Script too long to build: more than " + std::to_string(c.limit) + " " + c.reason;
    EXPECT_EQ(CountLogLines("ERR0 " + std::string(c.name) + ".as[2,"), 1);
    EXPECT_EQ(CountLogLines("] " + refusal), 1);
    EXPECT_EQ(CountLogLines("ERROR - Errors found in script " + std::string(c.name) + ".as while building"), 1);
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
    if (c.limit != kMaxListItems)
      members += c.members(static_cast<int>(c.limit));
  // A long table is no expression chain: its items are built one by one.
  members += "array<int> table = {" + Joined(20000, ",", [](int i) { return std::to_string(i % 7); }) + "};\n";
  WriteScript("AtTheLengthLimits.as", members + Callbacks("limits"));
  CScript* component = MakeScripted();
  component->AddScript("AtTheLengthLimits");
  component->Update();
  EXPECT_EQ(CountLogLines("ERR0"), 0);
  EXPECT_EQ(CountLogLines("limits start"), 1);
}
}  // namespace
