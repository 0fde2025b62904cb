// More than a million references to one thing of a script: handles to one
// object, objects of one class (each holds its class), handles to one
// function or delegate. The script holds them, lets them go and goes on: what
// it held still works, an object's destructor runs once, when its last handle
// goes, and the log shows no error. The script library counts references in
// 32 bits; nothing a script holds ends the game on a count it thinks too high.
#include <string>

#include "ScriptTestSupport.h"

namespace
{
// The suite's watchdog clock stands still (StandingClock.h): filling and
// emptying the arrays is never stopped, however slow the machine.
using ManyHandlesTest = ScriptLevelTest;

struct Hoard
{
  const char* name;
  const char* hold;   // OnStart's statements: `kept` or `act` set, the many held
  const char* held;   // an expression counting what OnStart held
  const char* use;    // an int expression using what is kept
  const char* letGo;  // LetGo()'s statements
  int used[2];        // what `use` gives, before and after LetGo
  // Foo destructors run after LetGo, after Forget, and after the garbage
  // collector's cycle (a delegate is the collector's to free).
  int destroyed[3];
};

const Hoard kHoards[] = {
    {"a million handles in a local array, let go as OnStart returns",
     "Foo f; @kept = f; array<Foo@> many(1000001, @f);",
     "many.length()",
     "kept.Use()",
     "",
     {1, 2},
     {0, 1, 1}},
    {"a million handles in a member array, the array let go",
     "@kept = Foo(); @handles = array<Foo@>(1000001, kept);",
     "handles.length()",
     "kept.Use()",
     "@handles = null;",
     {1, 2},
     {0, 1, 1}},
    {"a million handles added one by one and removed one by one",
     "@kept = Foo(); @handles = array<Foo@>(); handles.reserve(1000001);\n"
     "  for (uint i = 0; i < 1000001; ++i) handles.insertLast(kept);",
     "handles.length()",
     "kept.Use()",
     "while (handles.length() > 0) handles.removeLast();",
     {1, 2},
     {0, 1, 1}},
    {"a million handles, the array emptied by resize",
     "@kept = Foo(); @handles = array<Foo@>(1000001, kept);",
     "handles.length()",
     "kept.Use()",
     "handles.resize(0);",
     {1, 2},
     {0, 1, 1}},
    // Each object holds its class; a new one is made and freed in each use.
    {"a million objects of one class",
     "@kept = Foo(); @objects = array<Foo>(1000001);",
     "objects.length()",
     "kept.Use() + Foo().Use()",
     "@objects = null;",
     {2, 3},
     {1000002, 1000004, 1000004}},
    {"a million handles to one function",
     "@act = Seven; @acts = array<Act@>(1000001, act);",
     "acts.length()",
     "act()",
     "@acts = null;",
     {7, 7},
     {0, 0, 0}},
    {"a million handles to one delegate",
     "@kept = Foo(); @act = Act(kept.Use); @acts = array<Act@>(1000001, act);",
     "acts.length()",
     "act()",
     "@acts = null;",
     {1, 2},
     {0, 0, 1}},
};

TEST_F(ManyHandlesTest, AMillionReferencesToOneThingAreHeldAndLetGo)
{
  WriteScript("Hoard.inc",
              "int destroyed;\n"
              "class Foo { int uses; ~Foo() { destroyed++; } int Use() { return ++uses; } }\n"
              "funcdef int Act();\n"
              "int Seven() { return 7; }\n");
  int number = 0;
  for (const Hoard& hoard : kHoards)
  {
    SCOPED_TRACE(hoard.name);
    ResetLogForTests();
    const std::string file = "Hoarder" + std::to_string(number++);
    WriteScript(file + ".as",
                std::string("#include \"Assets/Scripts/Hoard.inc\"\n") +
                    "Foo@ kept;\nAct@ act;\n"
                    "array<Foo@>@ handles;\narray<Foo>@ objects;\narray<Act@>@ acts;\n"
                    "int frames;\n"
                    "void OnStart()\n{\n  " +
                    hoard.hold + "\n  Log('held ' + " + hoard.held +
                    ");\n}\n"
                    "void OnUpdate() { frames++; }\n"
                    "void OnEnd() { }\n"
                    "void Use() { Log('used ' + (" +
                    hoard.use +
                    ") + ' after ' + frames + ' frames'); }\n"
                    "void LetGo()\n{\n  " +
                    hoard.letGo +
                    "\n  Log('let go, destroyed ' + destroyed);\n}\n"
                    "void Forget() { @act = null; @kept = null; Log('forgotten, destroyed ' + destroyed); }\n"
                    "void Collected() { Log('collected, destroyed ' + destroyed); }\n");
    GameObject* hoarder = MakeWithScript(state, "Hoarder", file);
    state->Update();
    state->Update();
    Send(hoarder, "Use");
    Send(hoarder, "LetGo");
    state->Update();
    Send(hoarder, "Use");
    Send(hoarder, "Forget");
    ScriptManager::GetInstance()->mEngine->GarbageCollect(asGC_FULL_CYCLE);
    Send(hoarder, "Collected");

    // In this order, and nothing else: no error, no exception, no stop.
    const std::vector<std::string> expected = {
        "held 1000001",
        "used " + std::to_string(hoard.used[0]) + " after 2 frames",
        "let go, destroyed " + std::to_string(hoard.destroyed[0]),
        "used " + std::to_string(hoard.used[1]) + " after 3 frames",
        "forgotten, destroyed " + std::to_string(hoard.destroyed[1]),
        "collected, destroyed " + std::to_string(hoard.destroyed[2]),
    };
    EXPECT_EQ(Messages(), expected);
    Destroy(hoarder);
    state->Update();
  }
}
}  // namespace
