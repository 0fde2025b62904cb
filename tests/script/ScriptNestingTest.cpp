// Scripts nested deeper than the compiler's stack takes, of every kind of
// nesting the language has, and include chains longer than the builder's:
// each is refused with its file and the reason, and the game goes on. Scripts
// nested as deep as the limits allow still build, on a thread stack smaller
// than the main thread's.
#include <pthread.h>

#include <memory>

#include "ScriptTestSupport.h"
#include "script/ScriptSectionCheck.h"

namespace
{
std::string Repeat(const std::string& text, int count)
{
  std::string out;
  out.reserve(text.size() * count);
  for (int i = 0; i < count; ++i)
    out += text;
  return out;
}

struct Nesting
{
  const char* name;  // also the script's name
  std::string members;
};

// Each nested at least twice as deep as its kind allows.
std::vector<Nesting> TooDeep()
{
  return {
      {"DeepParens", "int f() { return " + Repeat("(", 5000) + "1" + Repeat(")", 5000) + "; }\n"},
      {"DeepBlocks", "void f() { " + Repeat("{", 5000) + Repeat("}", 5000) + " }\n"},
      {"DeepElseIf", "void f(int x) { if (x == 0) {} " + Repeat("else if (x == 1) {} ", 2100) + "}\n"},
      {"DeepElseIfLines", "void f(int x) { if (x == 0) x = 1; " + Repeat("else if (x == 1) x = 2; ", 2100) + "}\n"},
      {"DeepWhile", "void f(bool b) { " + Repeat("while (b) ", 2100) + "; }\n"},
      {"DeepIf", "void f(bool b) { " + Repeat("if (b) ", 2100) + "; }\n"},
      {"DeepFor", "void f() { " + Repeat("for (;;) ", 2100) + "; }\n"},
      {"DeepDo", "void f(bool b) { " + Repeat("do ", 2100) + ";" + Repeat(" while (b);", 2100) + " }\n"},
      {"DeepSwitch", "void f(int b) { " + Repeat("switch (b) { case 0: ", 1400) + Repeat("}", 1400) + " }\n"},
      {"DeepCasts", "int f(int x) { return " + Repeat("int(", 600) + "x" + Repeat(")", 600) + "; }\n"},
      {"DeepInitList", "void f() { array<int> a = " + Repeat("{", 5000) + "1" + Repeat("}", 5000) + "; }\n"},
      {"DeepCalls",
       "int g(int x) { return x; }\nint f() { return " + Repeat("g(", 600) + "1" + Repeat(")", 600) + "; }\n"},
      {"DeepIndexes", "int f(array<int>@ a) { return " + Repeat("a[", 600) + "0" + Repeat("]", 600) + "; }\n"},
      {"DeepConditions", "int f(bool b) { return " + Repeat("b ? 1 : ", 1100) + "0; }\n"},
      {"DeepAssignments", "void f() { int x; " + Repeat("x = ", 2100) + "1; }\n"},
      {"DeepAddAssignments", "void f() { int x; " + Repeat("x += ", 2100) + "1; }\n"},
      {"DeepNamespaces", "}\n" + Repeat("namespace a { ", 5000) + Repeat("}", 5000) + "\nclass DeepNamespacesTail {\n"},
      {"DeepClasses", Repeat("class A { ", 5000) + Repeat("}", 5000) + "\n"},
      {"DeepTemplates", "void f() { " + Repeat("array<", 40) + "int" + Repeat(">", 40) + " x; }\n"},
      {"DeepTemplateHandles", "void f() { " + Repeat("array<const ", 40) + "int" + Repeat("@>", 40) + " x; }\n"},
      {"DeepLambdas", "funcdef void F();\nvoid g(F@ f) { }\nvoid f() { " + Repeat("g(function() { ", 600) +
                          Repeat("});", 600) + " }\n"},
      {"DeepMemberInit", "int m = " + Repeat("(", 600) + "1" + Repeat(")", 600) + ";\n"},
  };
}

TEST_F(ScriptTest, EveryKindOfNestingPastTheLimitIsRefusedAndTheGameGoesOn)
{
  for (const Nesting& c : TooDeep())
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    WriteScript(std::string(c.name) + ".as", c.members + Callbacks(c.name));
    CScript* component = MakeScripted();
    component->AddScript(c.name);
    component->Update();
    EXPECT_FALSE(component->scripts[0]->IsActive());
    EXPECT_EQ(CountLogLines("ERR0 " + std::string(c.name) + ".as["), 1);
    EXPECT_EQ(CountLogLines("] Script nested too deeply to build: "), 1);
    EXPECT_EQ(CountLogLines("ERROR - Errors found in script " + std::string(c.name) + ".as while building"), 1);
  }
  WriteScript("AfterDeepNesting.as", Callbacks("after"));
  CScript* component = MakeScripted();
  component->AddScript("AfterDeepNesting");
  component->Update();
  EXPECT_EQ(CountLogLines("after start"), 1);
}

// Code as deep as the limits allow, of each kind, and flat chains as long as
// their own limit (the compiler handles them without recursion).
std::string AtTheLimits()
{
  const int parens = static_cast<int>(kMaxScriptNesting) - 8;
  const int templates = static_cast<int>(kMaxTemplateNesting);
  return "int g(int x) { return x; }\n"
         "int Parens() { return " +
         Repeat("(", parens) + "1" + Repeat(")", parens) +
         "; }\n"
         "int Calls() { return " +
         Repeat("g(", parens) + "1" + Repeat(")", parens) +
         "; }\n"
         "void Blocks() { " +
         Repeat("{", 1900) + Repeat("}", 1900) +
         " }\n"
         "int ElseIf(int x) { if (x == 0) return 0; " +
         Repeat("else if (x == 1) return 1; ", 900) +
         "return 2; }\n"
         "int Conditions(bool b) { return " +
         Repeat("b ? 1 : ", 450) +
         "0; }\n"
         "void Templates() { " +
         Repeat("array<", templates) + "int" + Repeat(">", templates) +
         " x; }\n"
         "int Sum(int x) { return x" +
         Repeat(" + x", static_cast<int>(kMaxExpressionOperators)) +
         "; }\n"
         "int Negated(int x) { return " +
         Repeat("- ", 5000) +
         "x; }\n"
         "bool Not(bool x) { return " +
         Repeat("!", 5000) +
         "x; }\n"
         "bool Compared(int x) { return " +
         Repeat("x < 1 && ", static_cast<int>(kMaxExpressionOperators) / 2 - 1) + "x < 2; }\n";
}

struct BuildOnThread
{
  std::string text;
  bool built = false;
};

void* BuildAtTheLimits(void* arg)
{
  auto* job = static_cast<BuildOnThread*>(arg);
  std::unique_ptr<ScriptClassInfo> info(
      ScriptObjectsPool::GetInstance()->BuildScriptClassFromText("AtTheLimits", job->text));
  job->built = info != nullptr;
  asThreadCleanup();
  return nullptr;
}

TEST_F(ScriptTest, CodeAsDeepAsTheLimitsAllowBuildsOnASmallStack)
{
  BuildOnThread job{AtTheLimits() + Callbacks("limits")};
  // A quarter of the main thread's usual stack. Built with AddressSanitizer,
  // the script library's compiler keeps guard zones around its locals and
  // takes more than twice the stack per level: there it gets the main
  // thread's whole usual stack.
#ifdef BRIVEL_SANITIZED
  const size_t stack = 8 * 1024 * 1024;
#else
  const size_t stack = 2 * 1024 * 1024;
#endif
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &BuildAtTheLimits, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_TRUE(job.built);
  EXPECT_EQ(CountLogLines("ERR0"), 0);
}

TEST_F(ScriptTest, AnIncludeChainPastTheLimitIsRefusedWithItsFile)
{
  // Chain0 includes Chain1, which includes Chain2, ... 10,000 files deep.
  const int links = 10000;
  for (int i = 0; i < links; ++i)
    WriteScript("Chain" + std::to_string(i) + ".inc",
                i + 1 < links ? "#include \"Assets/Scripts/Chain" + std::to_string(i + 1) + ".inc\"\n" : "\n");
  WriteScript("LongChain.as", "#include \"Assets/Scripts/Chain0.inc\"\n" + Callbacks("chain"));
  CScript* component = MakeScripted();
  component->AddScript("LongChain");
  component->Update();
  EXPECT_FALSE(component->scripts[0]->IsActive());
  const std::string refused = "Includes chained more than " + std::to_string(kMaxIncludeDepth) +
                              " files deep: 'Assets/Scripts/Chain" + std::to_string(kMaxIncludeDepth) +
                              ".inc' is not read";
  EXPECT_EQ(CountLogLines(refused), 1);
  // Named by the file and line that include it.
  EXPECT_EQ(CountLogLines("ERR0 Assets/Scripts/Chain" + std::to_string(kMaxIncludeDepth - 1) + ".inc[1,1] " + refused),
            1);
  EXPECT_EQ(CountLogLines("chain start"), 0);

  // A chain as long as the limit builds.
  WriteScript("Chain" + std::to_string(kMaxIncludeDepth - 1) + ".inc", "\n");
  WriteScript("ShortChain.as", "#include \"Assets/Scripts/Chain0.inc\"\n" + Callbacks("short"));
  component = MakeScripted();
  component->AddScript("ShortChain");
  component->Update();
  EXPECT_EQ(CountLogLines("short start"), 1);
}
}  // namespace
