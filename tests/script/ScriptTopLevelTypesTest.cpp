// Declarations two scripts both hold: each script's own funcdefs (members of
// the class the engine wraps around the script), and the types, functions and
// variables of an include two scripts share. Each script is a module of its
// own, so every pair must build and run side by side, calling through its
// funcdefs.
#include "ScriptTestSupport.h"

namespace
{

class ScriptTopLevelTypesTest : public ScriptTest
{
protected:
  // Builds `name` and runs its start and one update on an object of its own;
  // the script logs "<name> got <value>" from OnStart.
  void BuildAndRun(const std::string& name)
  {
    ASSERT_NE(ScriptObjectsPool::GetInstance()->GetScriptClass(name), nullptr) << name;
    CScript* component = MakeScripted(name);
    component->AddScript(name);
    component->Update();
  }
};

// A script body: `declarations` ("$Self" in them naming the script's own
// class), then `int Result()` with `result` as its body, and the callbacks,
// OnStart logging what Result() gives.
std::string Body(const std::string& tag, std::string declarations, const std::string& result)
{
  for (size_t at = declarations.find("$Self"); at != std::string::npos; at = declarations.find("$Self", at))
    declarations.replace(at, 5, tag);
  return declarations + "\nint Result()\n{\n" + result +
         "\n}\n"
         "void OnStart() { Log(\"" +
         tag +
         " got \" + Result()); }\n"
         "void OnUpdate() { }\n"
         "void OnEnd() { }\n";
}

TEST_F(ScriptTopLevelTypesTest, TwoScriptsDeclaringTheSameBuildAndRunSideBySide)
{
  // Both scripts hold the same text unless the case gives B's own.
  struct Case
  {
    const char* name = "";
    std::string include = {};  // included by both scripts when not empty
    std::string declarations = {}, result = {};
    int expect = 7;
    std::string includeB = {}, declarationsB = {}, resultB = {};
    int expectB = 0;
  };
  const std::string seven = "int Seven() { return 7; }\n";
  const std::string callSeven = "F@ f = F(this.Seven);\nreturn f();";
  const Case cases[] = {
      {.name = "a funcdef of the script's own", .declarations = "funcdef int F();\n" + seven, .result = callSeven},
      {.name = "a funcdef as a member's type",
       .declarations = "funcdef int F();\nF@ callback;\n" + seven,
       .result = "@callback = F(this.Seven);\nreturn callback();"},
      {.name = "a funcdef with parameters, called through a lambda",
       .declarations = "funcdef int Mix(const string &in, int);\n",
       .result = "Mix@ m = function(s, n) { return int(s.length()) + n; };\nreturn m(\"abc\", 4);"},
      {.name = "funcdefs of the same name, signatures differing",
       .declarations = "funcdef int F();\n" + seven,
       .result = callSeven,
       .declarationsB = "funcdef int F(int);\nint Twice(int n) { return 2 * n; }\n",
       .resultB = "F@ f = F(this.Twice);\nreturn f(4);",
       .expectB = 8},
      {.name = "a funcdef taking the script's own class",
       .declarations = "funcdef int F($Self@);\nint v = 7;\n",
       .result = "F@ f = function(o) { return o.v; };\nreturn f(this);"},
      {.name = "a funcdef returning another",
       .declarations = "funcdef int F();\nfuncdef F@ Maker();\n" + seven + "F@ Make() { return F(this.Seven); }\n",
       .result = "Maker@ m = Maker(this.Make);\nreturn m()();"},
      {.name = "a global funcdef",
       .include = "funcdef int G();\nint seven() { return 7; }\n",
       .result = "G@ g = seven;\nreturn g();"},
      {.name = "a funcdef in a namespace",
       .include = "namespace Cb\n{\nfuncdef int G();\nint seven() { return 7; }\n}\n",
       .result = "Cb::G@ g = Cb::seven;\nreturn g();"},
      {.name = "a global funcdef and a funcdef of the script's own of the same name",
       .include = "funcdef int F();\n",
       .declarations = "funcdef int F();\n" + seven,
       .result = callSeven},
      {.name = "a shared funcdef, declared external by the second script",
       .include = "shared funcdef int G();\nshared int seven() { return 7; }\n",
       .result = "G@ g = seven;\nreturn g();",
       .includeB = "external shared funcdef int G();\nexternal shared int seven();\n"},
      {.name = "enums, shared or not",
       .include = "enum Dir { Left = 3, Right = 4 }\nshared enum Kind { Some = 3 }\n",
       .result = "return Right + Kind::Some;"},
      {.name = "a typedef", .include = "typedef float real;\n", .result = "real r = 3.5f;\nreturn int(r * 2);"},
      {.name = "an interface and its class",
       .include = "interface IValue { int Value(); }\nclass SevenValue : IValue { int Value() { return 7; } }\n",
       .result = "IValue@ v = SevenValue();\nreturn v.Value();"},
      {.name = "a shared interface and a shared class",
       .include = "shared interface IShared { int Value(); }\nshared class SharedSeven : IShared { int Value() { "
                  "return 7; } }\n",
       .result = "IShared@ v = SharedSeven();\nreturn v.Value();"},
      {.name = "a class with a funcdef of its own",
       .include = "class Helper\n{\nfuncdef int H();\nint seven() { return 7; }\n"
                  "int Call() { H@ h = H(this.seven); return h(); }\n}\n",
       .result = "Helper h;\nHelper::H@ call = Helper::H(h.seven);\nreturn call() + h.Call() - 7;"},
      {.name = "a shared class with a funcdef of its own",
       .include = "shared class SharedHelper\n{\nfuncdef int H();\nint seven() { return 7; }\n"
                  "int Call() { H@ h = H(this.seven); return h(); }\n}\n",
       .result = "SharedHelper h;\nSharedHelper::H@ call = SharedHelper::H(h.seven);\nreturn call() + h.Call() - 7;"},
      {.name = "a funcdef taking a class of the include",
       .include = "class Thing { int v = 7; }\nfuncdef int Reader(Thing@);\n",
       .result = "Reader@ r = function(t) { return t.v; };\nreturn r(Thing());"},
      // Each module has its own: both scripts count from 5.
      {.name = "global variables and functions of the same name",
       .include = "int counter = 5;\nint bump() { return ++counter; }\nnamespace Tally { int count = 6; }\n",
       .result = "return bump() + Tally::count - 6;",
       .expect = 6},
  };
  int number = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    const std::string suffix = std::to_string(number++);
    const std::string a = "TopA" + suffix;
    const std::string b = "TopB" + suffix;
    auto directive = [&](const std::string& script, const std::string& text) {
      if (text.empty())
        return std::string();
      WriteScript(script + ".inc", text);
      return "#include \"Assets/Scripts/" + script + ".inc\"\n";
    };
    const bool same = c.declarationsB.empty() && c.resultB.empty();
    WriteScript(a + ".as", directive(a, c.include) + Body(a, c.declarations, c.result));
    WriteScript(b + ".as", directive(b, c.includeB.empty() ? c.include : c.includeB) +
                               Body(b, same ? c.declarations : c.declarationsB, same ? c.result : c.resultB));
    BuildAndRun(a);
    BuildAndRun(b);
    EXPECT_EQ(CountLogLines("ERR0"), 0);
    EXPECT_EQ(CountLogLines(a + " got " + std::to_string(c.expect)), 1);
    EXPECT_EQ(CountLogLines(b + " got " + std::to_string(c.expectB ? c.expectB : c.expect)), 1);
  }
}

// One file asked for by two names (Twin and Twin.as) is one class in each of
// two modules: both build and run with the funcdef the file declares.
TEST_F(ScriptTopLevelTypesTest, OneFileAskedForByTwoNamesKeepsItsFuncdef)
{
  WriteScript("Twin.as", Body("Twin", "funcdef int F();\nF@ callback;\nint Seven() { return 7; }\n",
                              "@callback = F(this.Seven);\nreturn callback();"));
  BuildAndRun("Twin");
  BuildAndRun("Twin.as");
  EXPECT_EQ(CountLogLines("ERR0"), 0);
  EXPECT_EQ(CountLogLines("Twin got 7"), 2);
}

// A name declared twice, once as a funcdef that another script's build also
// declares: the build fails with the conflict named, and the game goes on.
TEST_F(ScriptTopLevelTypesTest, ANameTakenByASharedFuncdefIsAConflict)
{
  WriteScript("Callback.inc", "funcdef int G();\n");
  WriteScript("ClashFirst.as", "#include \"Assets/Scripts/Callback.inc\"\n" + Callbacks("first"));
  ASSERT_NE(ScriptObjectsPool::GetInstance()->GetScriptClass("ClashFirst"), nullptr);
  const struct
  {
    const char* name;
    std::string clash;  // beside the funcdef in a second include
  } cases[] = {
      {"a global variable", "int G = 1;\n"},
      {"a global function", "int G() { return 1; }\n"},
      {"a class", "class G { }\n"},
      {"an enum", "enum G { One }\n"},
  };
  int number = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    const std::string name = "ClashSecond" + std::to_string(number++);
    WriteScript(name + ".inc", c.clash);
    WriteScript(name + ".as", "#include \"Assets/Scripts/Callback.inc\"\n#include \"Assets/Scripts/" + name +
                                  ".inc\"\n" + Callbacks(name));
    EXPECT_EQ(ScriptObjectsPool::GetInstance()->GetScriptClass(name), nullptr);
    EXPECT_EQ(CountLogLines("Name conflict"), 1);
  }
}

}  // namespace
