// Comparisons that change the array they compare: opCmp during sortAsc() and
// sortDesc(), a less function during sort(less), opEquals during find(),
// findByRef() and ==. Each clears, shrinks, grows, reassigns, reserves,
// reverses or sorts the array, sets its handles to null, drops the last handle
// to the array, throws, or answers at random. A change of the array's length or
// order is refused with one exception line and the array keeps what it held;
// everything else gives a defined result. The next row runs on the same engine
// (the sanitizer build checks that no freed memory is read).
#include <gtest/gtest.h>

#include <angelscript.h>

#include <string>
#include <vector>

#include "script/ScriptManager.h"
#include "tests/LogCapture.h"

using namespace AngelScript;

namespace
{
const char* const kRefused = "Array cannot be changed while it is being sorted or searched";

// The arrays each row works on, and what a callback does to its row's target
// (0 items, 1 handles, 2 ints) when `action` says so.
const char* const kPrologue = R"(
int action = 0;
int target = 0;
uint seed = 1;
array<Item> items;
array<Item@> handles;
array<Item@>@ handlesRef;
array<int> ints;
class Item {
  int v;
  Item() {}
  Item(int x) { v = x; }
  int opCmp(const Item &in o) const { if (Act()) return Random(); return v - o.v; }
  bool opEquals(const Item &in o) const { Act(); return v == o.v; }
}
int Random() { seed = (seed * 75 + 74) % 65537; return int(seed % 3) - 1; }
bool Act() {
  if (action == 1) { if (target == 0) items.resize(0); else if (target == 1) handles.resize(0); else ints.resize(0); }
  if (action == 2) { if (target == 0) items.removeLast(); else if (target == 1) handles.removeLast(); else ints.removeLast(); }
  if (action == 3) { for (int i = 0; i < 1000; i++) { if (target == 0) items.insertLast(Item(i)); else if (target == 1) handles.insertLast(Item(i)); else ints.insertLast(i); } }
  if (action == 4) { if (target == 0) { array<Item> o = {Item(1)}; items = o; } else if (target == 1) { array<Item@> o = {Item(1)}; handles = o; } else { array<int> o = {1}; ints = o; } }
  if (action == 5) { for (uint i = 0; i < handles.length(); i++) @handles[i] = null; }
  if (action == 6) { if (target == 0) items.reverse(); else if (target == 1) handles.reverse(); else ints.reverse(); }
  if (action == 7) { if (target == 0) items.sortDesc(); else if (target == 1) handles.sortAsc(); else ints.sortDesc(); }
  if (action == 8) { if (target == 0) items.reserve(100000); else if (target == 1) handles.reserve(100000); else ints.reserve(100000); }
  if (action == 9) { Item@ none; none.v = 1; }
  if (action == 10) { @handlesRef = null; }
  if (action == 11) { handles.findByRef(handles[0]); items.findByRef(items[0]); }
  return action == 12;
}
bool LessInt(const int &in a, const int &in b) { Act(); if (action == 12) return true; return a < b; }
bool LessHandle(const Item@ &in a, const Item@ &in b) {
  Act();
  if (action == 12) return Random() < 0;
  return (a is null ? -1 : a.v) < (b is null ? -1 : b.v);
}
void Fill() {
  items.resize(0); handles.resize(0); ints.resize(0);
  for (int i = 0; i < 20; i++) { int v = (i * 7) % 20; items.insertLast(Item(v)); handles.insertLast(Item(v)); ints.insertLast(v); }
  @handlesRef = handles;
}
int At(uint i) {
  if (target == 0) return items[i].v;
  if (target == 1) return handles[i] is null ? 0 : handles[i].v;
  return ints[i];
}
uint Length() { return target == 0 ? items.length() : (target == 1 ? handles.length() : ints.length()); }
// The target's length and sum, and its order: asc, desc, as filled or mixed.
string Digest() {
  int sum = 0; bool asc = true, desc = true, filled = true;
  for (uint i = 0; i < Length(); i++) {
    sum += At(i);
    if (i > 0 && At(i - 1) > At(i)) asc = false;
    if (i > 0 && At(i - 1) < At(i)) desc = false;
    if (At(i) != int(i * 7) % 20) filled = false;
  }
  return Length() + "/" + sum + (filled ? " as filled" : (asc ? " asc" : (desc ? " desc" : " mixed")));
}
)";

enum Kind
{
  kSort,
  kFind,
  kEquals
};

struct Operation
{
  const char* name;
  int target;
  const char* call;  // a find or == sets `r`
  Kind kind;
  const char* sorted;  // the order a sort leaves: asc or desc
};

const std::vector<Operation>& Operations()
{
  static const std::vector<Operation> operations = {
      {"sortAsc (opCmp)", 0, "items.sortAsc();", kSort, "asc"},
      {"sortDesc (opCmp of handles)", 1, "handles.sortDesc();", kSort, "desc"},
      {"sort(less)", 2, "ints.sort(LessInt);", kSort, "asc"},
      {"sort(less) of handles", 1, "handlesRef.sort(LessHandle);", kSort, "asc"},
      {"find (opEquals)", 0, "r = items.find(Item(3));", kFind, ""},
      {"find (opEquals of handles)", 1, "r = handles.find(Item(3));", kFind, ""},
      {"== (opEquals)", 0, "array<Item> copy = items; r = items == copy ? 1 : 0;", kEquals, ""},
  };
  return operations;
}

struct Outcome
{
  bool built = false;
  bool finished = false;
  std::string value;
};

Outcome RunRow(const Operation& operation, int action, int serial)
{
  asIScriptEngine* engine = ScriptManager::GetInstance()->mEngine;
  const std::string name = "ArrayCallbacks" + std::to_string(serial);
  asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
  const std::string text = std::string(kPrologue) + "string Run() { target = " + std::to_string(operation.target) +
                           "; Fill(); action = " + std::to_string(action) + "; int r = -2; " + operation.call +
                           " action = 0; return r + ' ' + Digest(); }\n";
  Outcome outcome;
  outcome.built = module->AddScriptSection(name.c_str(), text.c_str(), text.size()) >= 0 && module->Build() >= 0;
  if (!outcome.built)
    return outcome;
  asIScriptContext* context = engine->CreateContext();
  context->SetExceptionCallback(asFUNCTION(ScriptManager::OnContextException), nullptr, asCALL_CDECL);
  context->Prepare(module->GetFunctionByDecl("string Run()"));
  outcome.finished = context->Execute() == asEXECUTION_FINISHED;
  if (outcome.finished)
    outcome.value = *static_cast<std::string*>(context->GetReturnObject());
  context->Release();
  module->Discard();
  return outcome;
}

// What a row gives: the value Run returns and the exception line it logs.
struct Expected
{
  std::string value;
  const char* line = nullptr;  // the one exception line's text, or none
};

// What Run returns in `r` when no callback finished.
std::string Failed(Kind kind) { return kind == kSort ? "-2 " : (kind == kFind ? "-1 " : "0 "); }

Expected Expect(const Operation& op, int action)
{
  const std::string untouched = "20/190 as filled";
  // The first change of the array's length or order is refused: the sort
  // leaves the array as it was, the search finds nothing.
  if ((action >= 1 && action <= 4) || (action >= 6 && action <= 8))
    return {Failed(op.kind) + untouched, kRefused};
  if (action == 9)  // the callback throws
    return {Failed(op.kind) + untouched, "Null pointer access"};
  if (action == 5 && op.target == 1)  // every handle set to null under the sort or search
    return {Failed(op.kind) + "20/0 asc", nullptr};
  if (action == 12)  // answers that order nothing: the same elements
    return {"-2 20/190", nullptr};
  // Nothing the callback does touches the result.
  if (op.kind == kSort)
    return {std::string("-2 20/190 ") + op.sorted, nullptr};
  return {(op.kind == kFind ? "9 " : "1 ") + untouched, nullptr};
}

TEST(ScriptArrayCallbacksTest, CallbacksThatChangeTheirArrayLeaveItWhole)
{
  ScriptManager::GetInstance();  // its start-up lines before the capture
  int serial = 0;
  for (const Operation& op : Operations())
    for (int action = 0; action <= 12; ++action)
    {
      if ((action == 12 && op.kind != kSort) || (action == 10 && op.target != 1))
        continue;  // random answers: sorts only; dropping the handle to the array: handle rows only
      SCOPED_TRACE(std::string(op.name) + ", action " + std::to_string(action));
      LogCapture log;
      const Outcome outcome = RunRow(op, action, serial++);
      ASSERT_TRUE(outcome.built);
      EXPECT_TRUE(outcome.finished);
      const Expected expected = Expect(op, action);
      EXPECT_EQ(outcome.value.substr(0, action == 12 ? expected.value.size() : std::string::npos), expected.value);
      if (expected.line)
      {
        EXPECT_EQ(log.Count("ERROR - exception"), 1) << log.All();
        EXPECT_EQ(log.Count(expected.line), 1) << log.All();
      }
      else
        EXPECT_EQ(log.Count("ERROR - "), 0) << log.All();
    }
}
}  // namespace
