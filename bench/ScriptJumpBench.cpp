// The section check's limit on the code a function's jumps pass, against the
// compiler on the same functions. Each shape is a function games write (a
// price table, a dialogue table, a state machine, early returns with strings
// in scope, loops with a continue) at sizes from well under to well past what
// the compiler builds in a second. Each run builds the function straight
// through the builder and the compiler, past the check, and reports the
// building thread's processor `seconds` beside what the check counts of it:
// `jumped_M`, the tokens its jumps pass in millions (the limit is
// kMaxFunctionJumpedOver), and `refused` (1 when the check refuses the
// script, by that limit or another). The limit and the weights are set so
// that every shape that builds in well under a second gets through and what
// would take more than a second does not. The last seven shapes are long
// functions that took seconds before the library found its jumps' labels in
// one step: switches of values far apart (compiled to a block of
// comparisons), calls with default arguments, continues in a while loop,
// enum locals in scope. A shape whose last size took more
// than 10 s skips the larger ones.
#include <benchmark/benchmark.h>

#include <angelscript.h>

#include <map>
#include <string>
#include <vector>

#include "ScriptBuildTime.h"
#include "script/ScriptManager.h"
#include "script/ScriptSectionCheck.h"

using namespace AngelScript;

namespace
{
std::string N(int i) { return std::to_string(i); }

template <typename Item>
std::string Repeated(int count, Item item)
{
  std::string out;
  for (int i = 0; i < count; ++i)
    out += item(i);
  return out;
}

// An id as a game hashes a name to one: far from its neighbours.
int HashedId(int i) { return static_cast<int>((static_cast<uint32_t>(i) * 2654435761u) >> 1); }

std::string Strings(int count, const char* name)
{
  return Repeated(count, [&](int i) { return " string " + std::string(name) + N(i) + " = 'text " + N(i) + "';"; });
}

struct JumpShape
{
  const char* name;
  std::string (*text)(int);  // the script's own code with `count` items
  std::vector<int> sizes;
  bool kinds = false;  // the script declares the enum Kind (EnumOfKinds)
};

const JumpShape kShapes[] = {
    // A price table: one int local in scope at every break.
    {"PriceTableWithALocal",
     [](int n) {
       return "int price;\nvoid Price(int item) { int local = item; switch (item) {" +
              Repeated(n, [](int i) { return "\n case " + N(i) + ": price = " + N(i) + " * 3; break;"; }) + "\n } }";
     },
     {1000, 2000, 3000, 4000, 5000, 7000, 10000}},
    {"PriceTable",
     [](int n) {
       return "int price;\nvoid Price(int item) { switch (item) {" +
              Repeated(n, [](int i) { return "\n case " + N(i) + ": price = " + N(i) + " * 3; break;"; }) + "\n } }";
     },
     {1000, 2000, 3000, 4000, 5000, 7000, 10000}},
    // 20 strings declared before the switch: a break leaves none of them.
    {"SwitchWith20Strings",
     [](int n) {
       return "string Pick(int id) {" + Strings(20, "s") + " string r; switch (id) {" +
              Repeated(n, [](int i) { return "\n case " + N(i) + ": r = s" + N(i % 20) + " + \"x\"; break;"; }) +
              "\n } return r; }";
     },
     {500, 900, 1500, 2000, 3000, 4000, 7000, 10000}},
    // A dialogue table: a return of a string in each case.
    {"DialogueTable",
     [](int n) {
       return "string Line(int id) { switch (id) {" +
              Repeated(n, [](int i) { return "\n case " + N(i) + ": return 'line " + N(i) + "';"; }) +
              "\n } return ''; }";
     },
     {1000, 2000, 3000, 4000, 5000, 7000, 10000}},
    // A state machine: a block with a local string and a break in each case.
    {"StateMachine",
     [](int n) {
       return "int state;\nstring Step(int x) { string said; switch (state) {" +
              Repeated(n,
                       [](int i) {
                         return "\n case " + N(i) + ": { string s = 'state " + N(i) +
                                "'; said = s; state = x; break; }";
                       }) +
              "\n } return said; }";
     },
     {500, 1000, 1500, 2000, 3000, 5000, 7000, 10000}},
    // Early returns inside blocks, with 10 floats in scope.
    {"ReturnsInBlocksWith10Floats",
     [](int n) {
       return "void Move(int a) { float v0 = 0, v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0, v6 = 0, v7 = 0, v8 = 0, v9 = "
              "0;" +
              Repeated(n,
                       [](int i) {
                         const std::string v = "v" + N(i % 10);
                         return "\n if (a == " + N(i) + ") { " + v + " += 1.5f; if (" + v + " > 100.0f) return; v" +
                                N((i + 1) % 10) + " -= 0.5f; }";
                       }) +
              "\n}";
     },
     {500, 1000, 2000, 3000, 4000, 7000, 10000}},
    {"ReturnsWith8Strings",
     [](int n) {
       return "string Name(int id) {" + Strings(8, "s") +
              Repeated(n, [](int i) { return "\n if (id == " + N(i) + ") return s" + N(i % 8) + ";"; }) +
              "\n return ''; }";
     },
     {500, 1000, 1500, 2000, 3000, 6000}},
    {"ReturnsWith25Strings",
     [](int n) {
       return "string Name(int id) {" + Strings(25, "s") +
              Repeated(n, [](int i) { return "\n if (id == " + N(i) + ") return s" + N(i % 25) + ";"; }) +
              "\n return ''; }";
     },
     {500, 1000, 1500, 1900, 2500, 3000}},
    // 2,000 returns, then `count` statements after them.
    {"2000ReturnsThenStatements",
     [](int n) {
       return "int Sum(int x) { int y = 0;" +
              Repeated(2000, [](int i) { return "\n if (x == " + N(i) + ") return " + N(i) + ";"; }) +
              Repeated(n, [](int i) { return "\n y += x * " + N(i % 7 + 1) + ";"; }) + "\n return y; }";
     },
     {2000, 5000, 10000, 15000, 20000, 30000, 60000, 100000}},
    // A local in each case of a state machine, declared in the case's block,
    // with a string in scope from before the switch.
    {"StateMachineWithLocals",
     [](int n) {
       return "int state;\nstring Step(int x) { string said = 'none'; switch (state) {" +
              Repeated(n,
                       [](int i) {
                         return "\n case " + N(i) + ": { int next = x + " + N(i) + "; string s = said + '" + N(i) +
                                "'; said = s; state = next; break; }";
                       }) +
              "\n } return said; }";
     },
     {500, 1000, 1500, 2000, 3000, 5000, 7000}},
    // One loop with a continue in each of its cases.
    {"ContinuesInALoop",
     [](int n) {
       return "int Skip(int x) { int total = 0; for (int i = 0; i < x; i++) {" +
              Repeated(n, [](int i) { return "\n if (i == " + N(i) + ") { total += " + N(i) + "; continue; }"; }) +
              "\n total--; } return total; }";
     },
     {1000, 2000, 3000, 5000, 7000, 10000}},
    // Loops one after the other, a continue in each.
    {"LoopsWithAContinue",
     [](int n) {
       return "int Loops(int x) { int total = 0;" +
              Repeated(n,
                       [](int i) {
                         return "\n for (int i = 0; i < x; i++) { if (i == " + N(i % 5) + ") continue; total += i; }";
                       }) +
              "\n return total; }";
     },
     {500, 1000, 2000, 3000, 4000, 7000, 10000}},
    // A table of names: a string literal and a break in each case.
    {"NameTable",
     [](int n) {
       return "string name;\nvoid Name(int item) { switch (item) {" +
              Repeated(n, [](int i) { return "\n case " + N(i) + ": name = 'item " + N(i) + "'; break;"; }) + "\n } }";
     },
     {1000, 2000, 3000, 4000, 5000, 7000, 10000}},
    // 1,000 returns, then `count` statements with a string literal each.
    {"1000ReturnsThenStringStatements",
     [](int n) {
       return "string Say(int x) { string said;" +
              Repeated(1000, [](int i) { return "\n if (x == " + N(i) + ") return said;"; }) +
              Repeated(n, [](int i) { return "\n said += 'word " + N(i) + "';"; }) + "\n return said; }";
     },
     {1000, 2000, 5000, 10000, 15000, 30000, 60000}},
    // A switch of small cases without a break, one value after the other.
    {"PlainCases",
     [](int n) {
       return "int Pick(int x) { switch (x) {" +
              Repeated(n, [](int i) { return "\n case " + N(i) + ": x += " + N(i) + ";"; }) + "\n } return x; }";
     },
     {2000, 5000, 8000, 10000}},
    // The same with a gap of four values between cases: the switch jumps
    // from its top for each value of a gap too.
    {"SparseCases",
     [](int n) {
       return "int Pick(int x) { switch (x) {" +
              Repeated(n, [](int i) { return "\n case " + N(i * 5) + ": x += " + N(i) + "; break;"; }) +
              "\n } return x; }";
     },
     {1000, 2000, 3000, 4000, 5000, 7000, 10000}},
    // Empty loops one after the other.
    {"EmptyLoops",
     [](int n) {
       return "int Loops(int x) {" + Repeated(n, [](int) { return "\n for (; x < 2; x++) { }"; }) + "\n return x; }";
     },
     {1000, 2000, 3000, 4000, 6000, 10000}},
    // One loop left by a break in each of its blocks.
    {"BreaksInALoop",
     [](int n) {
       return "int Find(int x) { while (true) {" +
              Repeated(n, [](int i) { return "\n if (x == " + N(i) + ") break;"; }) + "\n x++; } return x; }";
     },
     {2000, 4000, 6000, 8000, 10000}},
    // A string declared in a block of each case, without a break.
    {"BlockLocalsInASwitch",
     [](int n) {
       return "int state;\nstring Step(int x) { string said; switch (state) {" +
              Repeated(n,
                       [](int i) { return "\n case " + N(i) + ": { string s = 'state " + N(i) + "'; said = s; }"; }) +
              "\n } return said; }";
     },
     {1000, 2000, 3000, 4000, 5000, 7000, 10000}},
    // Returns with strings in scope, many of them.
    {"Returns1000Strings",
     [](int n) {
       return "int Leave(int x) {" + Strings(1000, "s") +
              Repeated(n, [](int i) { return "\n if (x == " + N(i) + ") return 1;"; }) + "\n return 0; }";
     },
     {100, 200, 500}},
    // A dialogue table keyed by hashed ids: values far apart, which the
    // compiler tests one after the other instead of through a jump table.
    {"HashedDialogue",
     [](int n) {
       return "string Line(int id) { switch (id) {" +
              Repeated(n, [](int i) { return "\n case " + N(HashedId(i)) + ": return 'line " + N(i) + "';"; }) +
              "\n } return ''; }";
     },
     {250, 500, 1000, 1500, 3000, 5000, 10000}},
    // Item ids in clusters of three (100, 101, 102, 200, ...).
    {"ClusteredPrices",
     [](int n) {
       return "int price;\nvoid Price(int item) { switch (item) {" +
              Repeated(n,
                       [](int i) {
                         return "\n case " + N((i / 3 + 1) * 100 + i % 3) + ": price = " + N(i) + " * 3; break;";
                       }) +
              "\n } }";
     },
     {500, 1000, 2000, 3000, 5000, 10000}},
    // Cases ten apart without a break.
    {"CasesTenApart",
     [](int n) {
       return "int Pick(int x) { switch (x) {" +
              Repeated(n, [](int i) { return "\n case " + N(i * 10) + ": x += " + N(i) + ";"; }) + "\n } return x; }";
     },
     {500, 1000, 2000, 3000, 5000, 10000}},
    // A return built with a call that has default arguments.
    {"FormatIntReturns",
     [](int n) {
       return "int gold;\nstring Say(int id) { switch (id) {" +
              Repeated(n,
                       [](int i) { return "\n case " + N(i) + ": return 'You have ' + formatInt(gold) + ' gold';"; }) +
              "\n } return ''; }";
     },
     {1000, 2000, 3000, 3590, 5000, 7000, 10000}},
    // A switch on an enum whose values are five apart.
    {"EnumSwitch",
     [](int n) {
       return "int Pick(Kind k) { switch (k) {" +
              Repeated(n, [](int i) { return "\n case K" + N(i) + ": return " + N(i) + ";"; }) + "\n } return -1; }";
     },
     {1000, 2000, 4000, 6000, 10000},
     true},
    // One while loop with a continue in each of its blocks.
    {"ContinuesInAWhile",
     [](int n) {
       return "int Skip(int x) { int total = 0; int i = 0; while (i < x) { i++;" +
              Repeated(n, [](int i) { return "\n if (i == " + N(i) + ") { total += " + N(i) + "; continue; }"; }) +
              "\n total--; } return total; }";
     },
     {1000, 2000, 4000, 7000, 10000}},
    // Eight enum locals in scope at every return.
    {"ReturnsWith8EnumLocals",
     [](int n) {
       return "int Find(int x) { Kind a = K0, b = K1, c = K2, d = K3, e = K4, f = K5, g = K6, h = K7;" +
              Repeated(n, [](int i) { return "\n if (x == " + N(i) + ") return " + N(i) + ";"; }) +
              "\n return int(a) + int(h); }";
     },
     {1000, 2000, 4000, 6000, 10000},
     true},
    // Many short switches, each a break that lands a few instructions on:
    // the jumps a walk over the code meets are near, and finding them costs
    // no more than their own instructions.
    {"ShortSwitches",
     [](int n) {
       return "int Tally(int x) { int total = 0;" +
              Repeated(n, [](int i) { return "\n switch (x) { case " + N(i % 7) + ": total++; break; }"; }) +
              "\n return total; }";
     },
     {1000, 2000, 5000, 10000}},
};

// The enum the enum shapes switch on and keep: values five apart, as many as
// the largest switch on it.
const std::string& EnumOfKinds()
{
  static const std::string text =
      "enum Kind {" +
      Repeated(10000, [](int i) { return std::string(i ? "," : "") + " K" + N(i) + " = " + N(i * 5); }) + " }\n";
  return text;
}

std::map<int, double>& LastSeconds()
{
  static std::map<int, double> seconds;
  return seconds;
}

void BM_JumpShapes(benchmark::State& state)
{
  const int shapeIndex = static_cast<int>(state.range(0));
  const JumpShape& shape = kShapes[shapeIndex];
  const size_t sizeIndex = static_cast<size_t>(state.range(1));
  if (sizeIndex >= shape.sizes.size())
  {
    state.SkipWithError("no such size");
    return;
  }
  const int count = shape.sizes[sizeIndex];
  state.SetLabel(shape.name);
  if (LastSeconds()[shapeIndex] > 10)
  {
    state.SkipWithError("a smaller size took more than 10 s");
    return;
  }
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  const std::string text =
      (shape.kinds ? EnumOfKinds() : std::string()) + "class Shape {\nShape() { }\n" + shape.text(count) + "\n}\n";
  std::string checked = text;
  const bool refused = !PrepareScriptSection(engine, "Shape.as", checked);
  const uint64_t jumped = ScriptJumpedOverTokens(engine, text);
  double seconds = 0;
  for (auto _ : state)
  {
    if (!scriptbuildtime::BuildPastTheCheck("Shape", text, seconds))
    {
      state.SkipWithError("the shape did not build");
      break;
    }
  }
  LastSeconds()[shapeIndex] = seconds;
  state.counters["count"] = count;
  state.counters["seconds"] = seconds;
  state.counters["jumped_M"] = static_cast<double>(jumped) * 1e-6;
  state.counters["refused"] = refused;
}
BENCHMARK(BM_JumpShapes)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kShapes)) - 1, 1),
                   benchmark::CreateDenseRange(0, 7, 1)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
}  // namespace
