// Script code the library calls over and over for one call of the engine's:
// the comparisons of a sort or a find, the destructors of many objects. When
// the first of them loops, the watchdog stops it once, and every later one
// (and the rest of the call) stops at once: the call ends within one limit
// with one line naming the file and line, and the next calls run as usual.
#include <string>
#include <utility>

#include "WatchdogLevelTest.h"
#include "script/ScriptManager.h"

namespace
{
class WatchdogStopTest : public WatchdogLevelTest
{};

struct LoopingCase
{
  const char* name;
  // Lines 2 and 3 of an included file (line 1 is `int entered;`): the looping
  // code, with its loop on line 3.
  const char* looping;
  // Line 4: `void Run()`, which makes the library run it.
  const char* run;
  const char* function;  // as the stop line names it
};

// Each looping function counts how many times it was entered.
const LoopingCase kCases[] = {
    {"SortAscOpCmp",
     "class Item {\n"
     "  int opCmp(const Item &in o) const { entered++; while (true) { WatchdogTick(); } return 0; } }\n",
     "void Run() { array<Item> items(10); items.sortAsc(); }\n", "int Item::opCmp(const Item&in) const"},
    {"SortDescOpCmp",
     "class Item {\n"
     "  int opCmp(const Item &in o) const { entered++; while (true) { WatchdogTick(); } return 0; } }\n",
     "void Run() { array<Item> items(10); items.sortDesc(); }\n", "int Item::opCmp(const Item&in) const"},
    {"SortByFunction",
     "bool Less(const int &in a, const int &in b)\n"
     "{ entered++; while (true) { WatchdogTick(); } return a < b; }\n",
     "void Run() { array<int> n = {5, 3, 9, 1, 7, 2, 8, 4, 6, 0}; n.sort(Less); }\n",
     "bool Less(const int&in, const int&in)"},
    {"SortByDelegate",
     "class Sorter {\n"
     "  bool Less(const int &in a, const int &in b) { entered++; while (true) { WatchdogTick(); } return a < b; } }\n",
     "void Run() { array<int> n = {5, 3, 9, 1, 7, 2, 8, 4, 6, 0}; Sorter s; n.sort(array<int>::less(s.Less)); }\n",
     "bool Sorter::Less(const int&in, const int&in)"},
    {"FindOpEquals",
     "class Item {\n"
     "  bool opEquals(const Item &in o) const { entered++; while (true) { WatchdogTick(); } return false; } }\n",
     "void Run() { array<Item> items(10); items.find(Item()); }\n", "bool Item::opEquals(const Item&in) const"},
    {"CompareArrays",
     "class Item {\n"
     "  bool opEquals(const Item &in o) const { entered++; while (true) { WatchdogTick(); } return false; } }\n",
     "void Run() { array<Item> a(10); array<Item> b(10); if (a == b) Log('same'); }\n",
     "bool Item::opEquals(const Item&in) const"},
    // Anonymous functions, named by the function they are written in.
    {"SortByLambda",
     "void SortAll(array<int>@ n) { n.sort(function(a, b)\n"
     "{ entered++; while (true) { WatchdogTick(); } return a < b; }); }\n",
     "void Run() { array<int> n = {5, 3, 9, 1, 7, 2, 8, 4, 6, 0}; SortAll(n); }\n",
     "the anonymous function in SortAll"},
    {"SortByLambdaInAMethod",
     "class Sorter { void SortAll(array<int>@ n) { n.sort(function(a, b)\n"
     "{ entered++; while (true) { WatchdogTick(); } return a < b; }); } }\n",
     "void Run() { array<int> n = {5, 3, 9, 1, 7, 2, 8, 4, 6, 0}; Sorter s; s.SortAll(n); }\n",
     "the anonymous function in Sorter's SortAll"},
    {"ManyDestructors",
     "class Bomb {\n"
     "  ~Bomb() { entered++; while (true) { WatchdogTick(); } } }\n",
     "void Run() { array<Bomb@> bombs(10); for (uint i = 0; i < 10; ++i) @bombs[i] = Bomb(); bombs.resize(0); }\n",
     "Bomb::~Bomb()"},
};

TEST_F(WatchdogStopTest, CodeTheLibraryLoopsOverEndsWithTheFirstStop)
{
  for (const LoopingCase& c : kCases)
  {
    SCOPED_TRACE(c.name);
    ResetLogForTests();
    const std::string script = std::string("Stop") + c.name;
    const std::string include = "Assets/Scripts/" + script + ".inc";
    WriteScript(script + ".inc", std::string("int entered;\n") + c.looping + c.run);
    WriteScript(script + ".as", "#include \"" + include +
                                    "\"\n"
                                    "int frames;\n"
                                    "void OnStart() { }\n"
                                    "void OnEnd() { }\n"
                                    "void OnUpdate()\n"
                                    "{\n"
                                    "  if (++frames > 1) { Log('frame ' + frames + ' entered ' + entered); return; }\n"
                                    "  Run();\n"
                                    "  Log('rest of the call');\n"
                                    "}\n");
    MakeWithScript(state, "Looping", script);
    WriteScript("After" + script + ".as", Callbacks("after " + script));
    MakeWithScript(state, "After", "After" + script);
    state->Update();
    state->Update();
    // One stop, of the first function entered, at its loop; every later call
    // of it ended before its first line.
    EXPECT_EQ(CountLogLines("ran longer than"), 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("[" + include + "@3] ERROR - " + c.function + " in " + include +
                            " ran longer than 200 ms and was stopped at line 3"),
              1)
        << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("frame 2 entered 1"), 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("rest of the call"), 0);
    EXPECT_EQ(CountLogLines("exception"), 0);
    EXPECT_EQ(CountLogLines("Omitted repeat"), 0);
    // The other script ran in both frames.
    EXPECT_EQ(CountLogLines("after " + script + " update"), 2);
    ClearStack();
    state = PushState();
  }
}

// The library names an anonymous function after the function it is written
// in; log lines name it as its author knows it.
TEST(ScriptFunctionNameTest, AnonymousFunctionsAreNamedByWhereTheyAreWritten)
{
  const std::pair<const char*, const char*> names[] = {
      {"bool $void W::OnUpdate()$0(const int&in, const int&in)", "the anonymous function in W's OnUpdate"},
      {"int $int Helper(int)$3()", "the anonymous function in Helper"},
      {"void $bool $void W::OnUpdate()$0(const int&in, const int&in)$1()", "the anonymous function in W's OnUpdate"},
      {"int $table$0()", "the anonymous function in the initial value of table"},
      {"array<int>@ $const string& Game::W::Name() const$2(int)", "the anonymous function in Game::W's Name"},
      {"int Item::opCmp(const Item&in) const", "int Item::opCmp(const Item&in) const"},
      {"void OnUpdate()", "void OnUpdate()"},
  };
  for (const auto& [declaration, shown] : names)
    EXPECT_EQ(ScriptManager::DisplayFunctionName(declaration), shown);
  EXPECT_EQ(ScriptManager::DisplayFunctionName(static_cast<const AngelScript::asIScriptFunction*>(nullptr)),
            "a script function");
}
}  // namespace
