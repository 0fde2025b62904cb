// The string and array helpers scripts call, with every size, count, index,
// width and precision at the limits of its type: each gives the add-on's
// result or raises the add-on's exception (the same scripts run on an engine
// with the add-ons as shipped give the same), except where the add-on would
// touch memory it does not own; there it raises a script exception or gives a
// sound result (the sanitizer build checks that none is touched).
#include <gtest/gtest.h>

#include <angelscript.h>
#include <scriptarray.h>
#include <scriptstdstring.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/ScriptCheckedHelpers.h"
#include "script/ScriptManager.h"

using namespace AngelScript;

namespace
{
struct Outcome
{
  bool finished = false;
  std::string value;      // what Run returned
  std::string exception;  // the exception's text, if one was raised
};

// An engine with the string and array add-ons as shipped, unchecked.
asIScriptEngine* AddOnEngine()
{
  static asIScriptEngine* engine = [] {
    asIScriptEngine* made = asCreateScriptEngine();
    RegisterStdString(made);
    RegisterScriptArray(made, true);
    return made;
  }();
  return engine;
}

// Builds `body` as the body of "string Run()" beside a join helper and runs it.
Outcome RunBody(asIScriptEngine* engine, const std::string& body, int serial)
{
  const std::string name = "HelperArgs" + std::to_string(serial);
  asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
  const std::string text =
      "string J(const array<int>&in a) { string s; for (uint i = 0; i < a.length(); ++i) "
      "{ if (i > 0) s += ','; s += a[i]; } return s; }\n"
      "string JS(const array<string>&in a) { string s; for (uint i = 0; i < a.length(); ++i) s += a[i] + ';'; "
      "return s; }\n"
      "bool Less(const int&in a, const int&in b) { return a < b; }\n"
      "class NoCmp { int v; }\n"
      "string Run() {\n" +
      body + "\n}\n";
  Outcome outcome;
  if (module->AddScriptSection("helpers", text.c_str(), text.size()) < 0 || module->Build() < 0)
  {
    outcome.exception = "(did not build)";
    return outcome;
  }
  asIScriptContext* context = engine->CreateContext();
  context->Prepare(module->GetFunctionByDecl("string Run()"));
  const int result = context->Execute();
  outcome.finished = result == asEXECUTION_FINISHED;
  if (outcome.finished)
    outcome.value = *static_cast<std::string*>(context->GetReturnObject());
  else if (result == asEXECUTION_EXCEPTION)
    outcome.exception = context->GetExceptionString();
  context->Release();
  module->Discard();
  return outcome;
}

TEST(ScriptHelperArgsTest, EveryCheckedHelperIsInstalled)
{
  EXPECT_TRUE(UninstalledCheckedHelpers(ScriptManager::GetInstance()->mEngine).empty());
}

// Only what an engine accepted counts as installed, and only in that engine.
TEST(ScriptHelperArgsTest, ARefusedRegistrationIsNotCounted)
{
  // The add-on as shipped already holds string's resize: the checked one is
  // refused.
  asIScriptEngine* engine = asCreateScriptEngine();
  RegisterStdString(engine);
  EXPECT_LT(RegisterCheckedHelper(engine, "string", "void resize(uint)"), 0);
  std::vector<std::string> missing = UninstalledCheckedHelpers(engine);
  EXPECT_EQ(missing.size(), 15u);
  EXPECT_NE(std::find(missing.begin(), missing.end(), "string void resize(uint)"), missing.end());
  engine->ShutDownAndRelease();

  // Accepted registrations count: the string helpers, then the array's.
  engine = asCreateScriptEngine();
  RegisterCheckedStdString(engine);
  missing = UninstalledCheckedHelpers(engine);
  EXPECT_EQ(missing.size(), 2u);
  EXPECT_TRUE(std::all_of(missing.begin(), missing.end(), [](const std::string& m) { return m.starts_with("array"); }));
  RegisterCheckedScriptArray(engine);
  EXPECT_TRUE(UninstalledCheckedHelpers(engine).empty());
  engine->ShutDownAndRelease();
}

TEST(ScriptHelperArgsTest, ArgumentsAtTheirLimitsGiveTheAddOnsResultOrAnException)
{
  // What the engine raises for an exception the standard string throws.
  constexpr const char* kFromTheLibrary = "Caught an exception from the application";
  const struct
  {
    const char* body;
    const char* value;      // expected result (when no exception)
    const char* exception;  // expected exception text, or null
    // Not compared with the add-on: it would touch memory it does not own, or
    // print for minutes into gigabytes (a width past kMaxFormatWidth).
    bool notAsTheAddOn = false;
  } cases[] = {
      // Numbers as text: widths and precisions of every size, numbers of every size.
      {"return formatFloat(1e300).substr(0, 4) + ' ' + formatFloat(1e300).length();", "1000 301", nullptr, true},
      {"return formatFloat(-1e308, '+e', 0, 3) + formatFloat(1e-300, '+E', 12, 2);", "-1.000e+308  +1.00E-300",
       nullptr},
      {"return formatFloat(1.5, '', 0x7fffffff, 0x7fffffff);", "", "Format width or precision out of range", true},
      {"return formatFloat(1.5, '', 0x7fffffff);", "", "Format width or precision out of range", true},
      {"return formatFloat(1.5, '', 65537);", "", "Format width or precision out of range", true},
      {"return formatFloat(1.5, '', 0, 65537);", "", "Format width or precision out of range", true},
      // From 2^31 the add-on's width is negative (left-justified) and its
      // precision as if none were given.
      {"return formatFloat(1.5, '', 0xffffffff) + '|' + formatFloat(1.5, '', 0xfffffffd) + '|';", "2|2  |", nullptr},
      {"return formatFloat(1.5, '', 0, 0xffffffff);", "1.500000", nullptr},
      {"return formatFloat(1.5, 'l', 6, 2) + '|' + formatFloat(1.5, '0', 6, 1);", "1.50  |0001.5", nullptr},
      {"return '' + formatFloat(1, '', 65536, 65536).length();", "65538", nullptr},
      {"return formatInt(-9223372036854775807 - 1);", "-9223372036854775808", nullptr},
      {"return formatInt(255, 'H', 4) + '|' + formatInt(255, 'lh', 4) + '|';", "  FF|ff  |", nullptr},
      {"return formatInt(1, '', 0xffffffff) + '|' + formatInt(-12, '', 0xfffffffd) + '|';", "1|-12|", nullptr},
      {"return formatInt(1, '', 0xfffe0000);", "", "Format width or precision out of range", true},
      {"return '' + formatInt(1, '', 65536).length();", "65536", nullptr},
      {"return formatUInt(0xffffffffffffffff, '0', 21);", "018446744073709551615", nullptr},
      {"return formatUInt(1, '', 0x80000000);", "", "Format width or precision out of range", true},
      {"uint n; int64 v = parseInt('123', 0xffffffff, n); return v + ' ' + n;", "0 0", nullptr},
      {"uint n; int64 v = parseInt('123', 0, n); return v + ' ' + n;", "0 0", nullptr},
      {"uint n; uint64 v = parseUInt('99999999999999999999999', 10, n); return n + '';", "23", nullptr},
      {"uint n; double v = parseFloat('1e99999', n); return n + '';", "7", nullptr},
      // Positions and counts in strings.
      {"return 'hello'.substr(0xffffffff, 5) + '|' + 'hello'.substr(1, 0x7fffffff) + '|' + 'hello'.substr(2, -5);",
       "|ello|llo", nullptr},
      {"string s = 'hello'; return s.findFirst('l', 0xffffffff) + ' ' + s.findFirstOf('l', 0xffffffff) + ' ' + "
       "s.findFirstNotOf('x', 0xffffffff);",
       "-1 -1 -1", nullptr},
      {"string s = 'hello'; return s.findLast('l', 0x7fffffff) + ' ' + s.findLastOf('l', -2) + ' ' + "
       "s.findLastNotOf('o', -0x7fffffff - 1);",
       "3 3 3", nullptr},
      {"string s = 'hello'; s.insert(5, '!'); s.insert(0, '>'); return s;", ">hello!", nullptr},
      {"string s = 'hello'; s.insert(6, '!'); return s;", "", kFromTheLibrary},
      {"string s = 'hello'; s.insert(0xffffffff, '!'); return s;", "", kFromTheLibrary},
      {"string s = 'hello'; s.erase(1, -1); string t = 'hello'; t.erase(0, 0x7fffffff); string u = 'hello'; "
       "u.erase(5, 1); return s + '|' + t + '|' + u;",
       "h||hello", nullptr},
      {"string s = 'hello'; s.erase(0xffffffff, 1); return s;", "", kFromTheLibrary},
      {"string s = 'hello'; s.erase(6, 0); return s;", "", kFromTheLibrary},
      {"string s = 'hello'; s.resize(2); s.resize(3); return s.length() + s.substr(0, 2);", "3he", nullptr},
      {"string s = 'hello'; return '' + s[0xffffffff];", "", "Out of range"},
      // Indexes, ranges and sizes in arrays.
      {"array<int> a = {1, 2}; a.removeRange(1, 0xffffffff); return J(a);", "1", nullptr, true},
      {"array<int> a = {1, 2}; a.removeRange(2, 0xffffffff); a.removeRange(2, 1); return J(a);", "1,2", nullptr, true},
      {"array<int> a = {1, 2, 3}; a.removeRange(0, 0xffffffff); a.removeRange(0, 0); return J(a);", "", nullptr},
      {"array<int> a = {1, 2}; a.removeRange(3, 1); return J(a);", "", "Index out of bounds"},
      {"array<int> a = {1, 2}; a.removeRange(0xffffffff, 0xffffffff); return J(a);", "", "Index out of bounds"},
      {"array<string> a = {'x', 'y', 'z'}; a.removeRange(1, 0xfffffffe); return JS(a);", "x;", nullptr},
      // An end past 2^32 wraps in the add-on's sort: it sorts nothing.
      {"array<int> a = {3, 1, 2}; a.sortAsc(1, 0xffffffff); a.sortDesc(0, 0x80000000); return J(a);", "3,1,2", nullptr},
      {"array<int> a = {3, 1, 2}; a.sortAsc(2, 2); return J(a);", "", "Index out of bounds"},
      {"array<int> a = {3, 1, 2}; a.sortAsc(3, 1); a.sortDesc(5, 0); return J(a);", "3,1,2", nullptr},
      {"array<int> a = {3, 1, 2}; a.sortDesc(0x80000000, 0x80000002); return J(a);", "", "Index out of bounds"},
      // Elements without opCmp cannot be sorted, whatever the range.
      {"array<NoCmp> a(3); a.sortAsc(0, 1); return '';", "", "Type 'NoCmp' does not have a matching opCmp method"},
      {"array<NoCmp> a(3); a.sortDesc(7, 0); return '';", "", "Type 'NoCmp' does not have a matching opCmp method"},
      {"array<NoCmp@> a(3); a.sortAsc(0x80000000, 0x80000002); return '';", "",
       "Type 'NoCmp' does not have a matching opCmp method"},
      {"array<int> a = {3, 1, 2}; a.sortAsc(1, 2); a.sortDesc(0, 0xffffffff - 0xffffffff); return J(a);", "3,1,2",
       nullptr},
      {"array<int> a = {3, 1, 2}; a.sortDesc(0, 3); a.sortAsc(2, 0); return J(a);", "3,2,1", nullptr},
      {"array<int> a = {3, 2, 1}; a.sort(Less, 1); return J(a);", "3,1,2", nullptr},
      {"array<int> a = {3, 2, 1}; a.sort(Less, 0, 0xffffffff); return J(a);", "1,2,3", nullptr},
      {"array<int> a = {3, 2, 1}; a.sort(Less, 0x80000000, 0x80000002); return J(a);", "", "Index out of bounds"},
      {"array<int> a = {3, 2, 1}; a.sort(Less, 4); return J(a);", "", "Index out of bounds"},
      {"array<int> a = {3, 2, 1}; a.sort(Less, 3); return J(a);", "", "Index out of bounds"},
      {"array<int> a; a.sort(Less); return J(a);", "", "Index out of bounds"},
      {"array<int> a = {3, 2, 1}; a.sort(Less, 3, 1); a.sort(Less, 9, 0); a.sort(Less, 2); return J(a);", "3,2,1",
       nullptr},
      {"array<int> a = {1, 2}; a.insertAt(1, a); a.insertAt(4, a); return J(a);", "1,1,2,2,1,1,2,2", nullptr},
      {"array<int> a = {1, 2}; a.insertAt(3, a); return J(a);", "", "Index out of bounds"},
      {"array<int> a = {1, 2}; a.insertAt(0xffffffff, 5); return J(a);", "", "Index out of bounds"},
      {"array<int> a = {1, 2}; a.removeAt(0xffffffff); return J(a);", "", "Index out of bounds"},
      {"array<int> a = {1, 2}; a.resize(0xffffffff); return J(a);", "", "Too large array size"},
      {"array<int> a = {1, 2}; a.reserve(0xffffffff); return J(a);", "", "Too large array size"},
      {"array<int> a(0xffffffff); return J(a);", "", "Too large array size"},
      {"array<int> a(0xffffffff, 7); return J(a);", "", "Too large array size"},
      {"array<int> a = {1, 2}; return a.find(0xffffffff, 1) + ' ' + a.findByRef(0xffffffff, 1) + ' ' + "
       "a.find(1, 2);",
       "-1 -1 1", nullptr},
      {"array<int> a = {1, 2}; return '' + a[0xffffffff];", "", "Index out of bounds"},
      // 64-bit elements are found and sorted by all their bits.
      {"array<int64> a = {0x100000000, 1}; return a.find(0) + ' ' + a.find(1) + ' ' + a.find(0x100000000);", "-1 1 0",
       nullptr},
      {"array<uint64> a = {0x100000000, 1}; return a.find(0) + ' ' + a.find(0x100000000);", "-1 0", nullptr},
      {"array<int64> a = {0x100000000, 1, -1}; a.sortAsc(); return a[0] + ',' + a[1] + ',' + a[2];", "-1,1,4294967296",
       nullptr},
  };
  int serial = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.body);
    const Outcome outcome = RunBody(ScriptManager::GetInstance()->mEngine, c.body, serial++);
    if (c.exception)
    {
      EXPECT_FALSE(outcome.finished);
      EXPECT_EQ(outcome.exception, c.exception);
    }
    else
    {
      EXPECT_TRUE(outcome.finished) << outcome.exception;
      EXPECT_EQ(outcome.value, c.value);
    }
    if (!c.notAsTheAddOn)
    {
      const Outcome addOn = RunBody(AddOnEngine(), c.body, serial++);
      EXPECT_EQ(addOn.finished, outcome.finished);
      EXPECT_EQ(addOn.value, outcome.value);
      EXPECT_EQ(addOn.exception, outcome.exception);
    }
  }
}
}  // namespace
