// How the script compiler's build time grows with each kind of flat code the
// section check limits, at sizes far past what games write (1,000 to
// 100,000): the check's limits are set where the cost per item starts to
// climb. The text goes straight to the builder and the compiler, past the
// section check, as the engine wraps a script (in a class of its own, after
// nothing else). Times are the building thread's processor time, which
// other work on a busy machine disturbs less than the clock's. A form whose
// last size took more than 10 s skips the larger ones.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "ScriptBuildTime.h"

namespace
{
std::string Joined(int count, const char* separator, std::string (*item)(int))
{
  std::string out;
  for (int i = 0; i < count; ++i)
    out += (i ? separator : "") + item(i);
  return out;
}

std::string N(int i) { return std::to_string(i); }

struct GrowthForm
{
  const char* name;
  std::string (*text)(int);  // the whole module's text with `count` of its kind
};

// The script's own class around `members`, as the engine wraps a script.
std::string Wrapped(const std::string& members) { return "class Growth {\nGrowth() { }\n" + members + "\n}\n"; }

const GrowthForm kGrowthForms[] = {
    {"OperatorsInASum",
     [](int n) {
       return Wrapped("int Sum(int x) { return x" + Joined(n, "", [](int) -> std::string { return " + x"; }) + "; }");
     }},
    // Each call's arguments are compiled as part of the expression around it.
    {"ArgumentsInASum",
     [](int n) {
       return Wrapped("int G(int a, int b) { return a; }\nint Sum(int x) { return x" +
                      Joined(n / 3, "", [](int) -> std::string { return " + G(x, x)"; }) + "; }");
     }},
    // The form that once took minutes: a call with an expression and two
    // more arguments (five items) to each operator.
    {"CallsInASum",
     [](int n) {
       return Wrapped("float Sum(float x) { return x" +
                      Joined(n / 5, "", [](int) -> std::string { return " + Clamp(x + 1.0f, 0.0f, 2.0f)"; }) + "; }");
     }},
    {"CasesInASwitch",
     [](int n) {
       return Wrapped("int Pick(int x) { switch (x) {" +
                      Joined(n, "", [](int i) -> std::string { return " case " + N(i) + ": x += " + N(i) + ";"; }) +
                      " } return x; }");
     }},
    // A state machine: a block with a local string and a break in each case.
    {"StateMachineCases",
     [](int n) {
       return Wrapped("int state;\nstring Step(int x) { string said; switch (state) {" +
                      Joined(n, "",
                             [](int i) -> std::string {
                               return "\n case " + N(i) + ": { string s = 'state " + N(i) +
                                      "'; said = s; state = x; break; }";
                             }) +
                      "\n } return said; }");
     }},
    // A price table: an assignment and a break in each case.
    {"BreaksInASwitch",
     [](int n) {
       return Wrapped(
           "int price;\nvoid Price(int item) { switch (item) {" +
           Joined(n, "",
                  [](int i) -> std::string { return "\n case " + N(i) + ": price = " + N(i * 3 + 1) + "; break;"; }) +
           "\n } }");
     }},
    // A dialogue table: a return of a string in each case.
    {"ReturnsInASwitch",
     [](int n) {
       return Wrapped(
           "string Line(int id) { switch (id) {" +
           Joined(n, "", [](int i) -> std::string { return "\n case " + N(i) + ": return 'line " + N(i) + "';"; }) +
           "\n } return ''; }");
     }},
    // A block with a local string and a break in each case, without the
    // string: the jumps' own share of StateMachineCases.
    {"BlockBreaksInASwitch",
     [](int n) {
       return Wrapped(
           "int state;\nvoid Step(int x) { switch (state) {" +
           Joined(n, "",
                  [](int i) -> std::string { return "\n case " + N(i) + ": { state = x + " + N(i) + "; break; }"; }) +
           "\n } }");
     }},
    // A local string in a block of each case, without the break.
    {"BlockLocalsInASwitch",
     [](int n) {
       return Wrapped("int state;\nstring Step(int x) { string said; switch (state) {" +
                      Joined(n, "",
                             [](int i) -> std::string {
                               return "\n case " + N(i) + ": { string s = 'state " + N(i) + "'; said = s; }";
                             }) +
                      "\n } return said; }");
     }},
    // Breaks that land at once: a small switch each.
    {"ShortBreaks",
     [](int n) {
       return Wrapped("int Count(int x) {" +
                      Joined(n, "", [](int) -> std::string { return " switch (x) { case 0: x++; break; }"; }) +
                      " return x; }");
     }},
    {"VariablesInAFunction",
     [](int n) {
       return Wrapped("void Locals() {" +
                      Joined(n, "",
                             [](int i) -> std::string {
                               return i % 3 == 0   ? " int v" + N(i) + " = 0;"
                                      : i % 3 == 1 ? " array<int> v" + N(i) + ";"
                                                   : " string v" + N(i) + ";";
                             }) +
                      " }");
     }},
    {"ReturnsInAFunction",
     [](int n) {
       return Wrapped("int Leave(int x) {" +
                      Joined(n, "", [](int i) -> std::string { return " if (x == " + N(i) + ") return 1;"; }) +
                      " return 0; }");
     }},
    {"LoopsInAFunction",
     [](int n) {
       return Wrapped("int Loops(int x) {" + Joined(n, "", [](int) -> std::string { return " while (x < 0) x++;"; }) +
                      " return x; }");
     }},
    // 100 strings in scope at each return: 100 variables cleaned up per return.
    {"CleanUpAtReturns",
     [](int n) {
       return Wrapped("int Leave(int x) {" +
                      Joined(100, "", [](int i) -> std::string { return " string s" + N(i) + ";"; }) +
                      Joined(n / 100, "", [](int i) -> std::string { return " if (x == " + N(i) + ") return 1;"; }) +
                      " return 0; }");
     }},
    // 1,000 strings in scope at each return.
    {"CleanUpOf1000AtReturns",
     [](int n) {
       return Wrapped("int Leave(int x) {" +
                      Joined(1000, "", [](int i) -> std::string { return " string s" + N(i) + ";"; }) +
                      Joined(n / 1000, "", [](int i) -> std::string { return " if (x == " + N(i) + ") return 1;"; }) +
                      " return 0; }");
     }},
    // As many strings as it takes in scope at each of 2,000 returns.
    {"CleanUpAt2000Returns",
     [](int n) {
       return Wrapped(
           "int Leave(int x) {" + Joined(n / 2000, "", [](int i) -> std::string { return " string s" + N(i) + ";"; }) +
           Joined(2000, "", [](int i) -> std::string { return " if (x == " + N(i) + ") return 1;"; }) + " return 0; }");
     }},
    {"TopLevelVariables",
     [](int n) { return Wrapped(Joined(n, "\n", [](int i) -> std::string { return "int v" + N(i) + ";"; })); }},
    {"TopLevelFunctions",
     [](int n) {
       return Wrapped(Joined(n, "\n", [](int i) -> std::string { return "int f" + N(i) + "(int x) { return x; }"; }));
     }},
    // An include's functions, outside the script's class.
    {"GlobalFunctions",
     [](int n) {
       return Joined(n, "\n", [](int i) -> std::string { return "int g" + N(i) + "(int x) { return x + 1; }"; }) +
              Wrapped("int Use() { return g0(1); }");
     }},
    // Ten lambdas to a function.
    {"Lambdas",
     [](int n) {
       return "funcdef int F();\nint Id(F@ f) { return f(); }\n" +
              Joined(n / 10, "\n",
                     [](int i) -> std::string {
                       return "int L" + N(i) + "() { return 0" +
                              Joined(10, "", [](int) -> std::string { return " + Id(function() { return 1; })"; }) +
                              "; }";
                     }) +
              Wrapped("int Use() { return L0(); }");
     }},
    // Lambdas in one function, a statement each.
    {"LambdasInAFunction",
     [](int n) {
       return "funcdef int F();\nint Id(F@ f) { return f(); }\n" +
              Wrapped("int Use() { int x = 0;" +
                      Joined(n, "", [](int) -> std::string { return " x += Id(function() { return 1; });"; }) +
                      " return x; }");
     }},
    // Lambdas in one expression, in the script's own class.
    {"LambdasInASum",
     [](int n) {
       return Wrapped("funcdef int F();\nint Id(F@ f) { return f(); }\nint Use() { return 0" +
                      Joined(n, "", [](int) -> std::string { return " + Id(function() { return 1; })"; }) + "; }");
     }},
    {"Classes",
     [](int n) {
       return Joined(n, "\n", [](int i) -> std::string { return "class C" + N(i) + " { int v; }"; }) +
              Wrapped("int Use() { return C0().v; }");
     }},
};

// Seconds the last size of each form took.
std::map<int, double>& LastSeconds()
{
  static std::map<int, double> seconds;
  return seconds;
}

void BM_ScriptBuildGrowth(benchmark::State& state)
{
  const int formIndex = static_cast<int>(state.range(0));
  const GrowthForm& form = kGrowthForms[formIndex];
  const int count = static_cast<int>(state.range(1));
  state.SetLabel(form.name);
  if (LastSeconds()[formIndex] > 10)
  {
    state.SkipWithError("a smaller size took more than 10 s");
    return;
  }
  const std::string text = form.text(count);
  double seconds = 0;
  for (auto _ : state)
  {
    if (!scriptbuildtime::BuildPastTheCheck("Growth", text, seconds))
    {
      state.SkipWithError("the form did not build");
      break;
    }
  }
  LastSeconds()[formIndex] = seconds;
  state.counters["count"] = count;
  state.counters["seconds"] = seconds;
  state.counters["us_per_item"] = seconds * 1e6 / count;
}
BENCHMARK(BM_ScriptBuildGrowth)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kGrowthForms)) - 1, 1),
                   {1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
}  // namespace
