// Script code the script library runs in a context of its own, outside any
// call the engine makes: a global variable's initialiser in an include, a
// class's destructor (reached by letting go of the last handle, by Destroy,
// by LoadMap and ReloadMap unloading the level, by the close, by the garbage
// collector breaking a cycle). Code that never ends is stopped at its line
// like a call the engine makes, and the game goes on; engine calls made from
// a destructor while a level ends act on live objects only or are refused
// with the line of the destructor's own file; nothing reaches freed memory
// (the sanitizer build checks that).
#include <atomic>
#include <chrono>
#include <cstdint>

#include "WatchdogLevelTest.h"
#include "core/DeferredCallQueue.h"
#include "persistence/MapWriter.h"
#include "persistence/StateSerializer_Bindor.h"
#include "physics/PhysicEngine.h"
#include "script/ScriptWatchdog.h"

namespace
{
// How a destructor is reached.
enum class Way
{
  DropHandle,  // `@h = null` in a call the engine makes
  Destroy,     // the holder destroyed: its script ends with it
  LoadMap,     // the holder's level unloaded by another map
  ReloadMap,   // the holder's level loaded again
  Close,       // the game closed: every level ends
  Cycle,       // a cycle of handles let go, broken by the garbage collector
};

struct WayCase
{
  Way way;
  const char* name;
  bool levelEnds;  // the ball's level is going away as the destructor runs
};

const WayCase kWays[] = {
    {Way::DropHandle, "DropHandle", false}, {Way::Destroy, "Destroy", false}, {Way::LoadMap, "LoadMap", true},
    {Way::ReloadMap, "ReloadMap", true},    {Way::Close, "Close", true},      {Way::Cycle, "Cycle", false},
};

// Where the class with the destructor lives.
enum class Where
{
  Script,   // the script's own class (its file is the class body)
  Include,  // a class of an included file
};

class UnwatchedCodeTest : public WatchdogLevelTest
{
protected:
  // A map of two objects written by the engine's writer: "Holder" running
  // `script`, and "Ball" with a body and a mesh. Read back as the top level.
  void LoadLevel(const std::string& map, const std::string& script)
  {
    auto* level = new BlankState();
    GameObject* holder = level->mManagedObjects.Create(level, true, "Holder");
    auto* component = new CScript();
    component->SetDefaults();
    holder->AddComponent(component, false, "CScript");
    auto* entry = new Script();
    entry->scriptName = script;
    entry->myCScript = component;
    component->scripts.push_back(entry);
    GameObject* ball = level->mManagedObjects.Create(level, true, "Ball");
    ball->AddComponentByName("CPhysics");
    ball->AddComponentByName("CMeshRenderer");
    WriteMapFile(*level, (mDir / map).string());
    level->RebuildPropertyTable();
    level->Shutdown();
    ClearStack();
    StateSerializer_Bindor::LoadMap(map);
    DeferredCallQueue::Pump();
    ASSERT_NE(GSM::GetInstance()->GetTopState(), nullptr);
    GSM::GetInstance()->GetTopState()->active = true;
  }

  // One frame as the main loop runs it: physics, the top level, the
  // deferred calls.
  static void Frame()
  {
    // Long enough for a step whatever the time left over from earlier tests,
    // so the bodies' boxes are where their objects are.
    PhysicEngine::GetInstance()->Update(2 * PhysicEngine::kStep);
    if (BaseState* top = GSM::GetInstance()->GetTopState())
    {
      top->active = true;
      top->Update();
    }
    DeferredCallQueue::Pump();
  }

  static GameObject* Named(const std::string& name)
  {
    BaseState* top = GSM::GetInstance()->GetTopState();
    for (GameObject* object : top->mManagedObjects.Live())
      if (object->mName == name)
        return object;
    return nullptr;
  }

  // Lets the destructor's class go by `way` (the holder's script keeps it in
  // `held`, and has Drop, Cycle and Leave methods).
  void Reach(Way way, const std::string& otherMap)
  {
    switch (way)
    {
      case Way::DropHandle:
        Send(Named("Holder"), "Drop");
        break;
      case Way::Destroy:
        Send(Named("Holder"), "Leave");
        Frame();
        break;
      case Way::LoadMap:
        StateSerializer_Bindor::LoadMap(otherMap);
        Frame();
        break;
      case Way::ReloadMap:
        StateSerializer_Bindor::ReloadMap();
        Frame();
        break;
      case Way::Close:
        ScriptWatchdog::BeginClosing();
        ClearStack();
        break;
      case Way::Cycle:
        Send(Named("Holder"), "Cycle");
        ScriptManager::GetInstance()->mEngine->GarbageCollect(asGC_FULL_CYCLE);
        break;
    }
  }

  // A class body whose destructor, once `spin` is set, logs and loops for
  // ever at line 7 of the body. `self` ties a cycle.
  static std::string Spinner(const std::string& cls, const std::string& tag, bool cycle)
  {
    return "bool spin;\n" + (cycle ? cls + "@ self;\n" : std::string("int unused;\n")) + "~" + cls +
           "()\n{\n  if (!spin) return;\n  Log('dtor " + tag + "');\n  while (true) { WatchdogTick(); }\n}\n";
  }

  // The holder's script, the file the looping line is in and that line.
  struct Written
  {
    std::string type;  // the class with the destructor
    std::string file;
    int line = 0;
  };
  Written WriteSpinner(Where where, Way way, const std::string& cls, const std::string& tag)
  {
    const bool cycle = way == Way::Cycle;
    const bool second = where == Where::Include || way == Way::DropHandle || cycle;
    // An included class needs a name of its own beside the script's class.
    const std::string type = where == Where::Include ? cls + "Part" : cls;
    std::string text;
    Written written;
    if (where == Where::Include)
    {
      WriteScript(cls + ".inc", "final class " + type + "\n{\n" + Spinner(type, tag, cycle) + "}\n");
      text = "#include \"Assets/Scripts/" + cls + ".inc\"\n";
      written = {type, "Assets/Scripts/" + cls + ".inc", 9};
    }
    else
    {
      text = Spinner(type, tag, cycle);
      written = {type, cls + ".as", 7};
    }
    // The instance that loops: a second one held in `held`, or the script's own.
    text += (second ? type + "@ held;\nvoid OnStart() { @held = " + type + "(); held.spin = true; }\n"
                    : "void OnStart() { spin = true; }\n") +
            "void OnUpdate() { }\nvoid OnEnd() { }\n" + (second ? "void Drop() { @held = null; }\n" : "") +
            (cycle ? "void Cycle() { @held.self = held; @held = null; }\n" : "") +
            "void Leave() { Destroy(gameObject); }\n";
    WriteScript(cls + ".as", text);
    return written;
  }
};

// A destructor that never ends, in the script's own class and in an
// included class, by every way it is reached: stopped at its line with the
// function and file named, and the game goes on.
TEST_F(UnwatchedCodeTest, ALoopingDestructorIsStoppedByEveryWayItIsReached)
{
  for (Where where : {Where::Script, Where::Include})
    for (const WayCase& way : kWays)
    {
      const std::string tag = std::string(where == Where::Script ? "Own" : "Inc") + way.name;
      SCOPED_TRACE(tag);
      ResetLogForTests();
      const std::string cls = "Spin" + tag;
      const Written written = WriteSpinner(where, way.way, cls, tag);
      {
        // The map LoadMap goes to: an empty level.
        auto* other = new BlankState();
        WriteMapFile(*other, (mDir / ("Other" + tag + ".xml")).string());
        other->Shutdown();
      }
      LoadLevel("Unw" + tag + ".xml", cls);
      Frame();
      Reach(way.way, "Other" + tag + ".xml");
      // Garbage the collector holds goes now, as it would at some later frame.
      ScriptManager::GetInstance()->mEngine->GarbageCollect(asGC_FULL_CYCLE);
      EXPECT_EQ(CountLogLines("dtor " + tag), 1) << ::testing::PrintToString(Messages());
      const std::string where = "ERROR - " + written.type + "::~" + written.type + "() in " + written.file;
      const std::string at = " and was stopped at line " + std::to_string(written.line);
      EXPECT_EQ(CountLogLines(where + " ran longer than 200 ms" + at) +
                    CountLogLines(where + " ran past the 200 ms scripts get after the game's close" + at),
                1)
          << ::testing::PrintToString(Messages());
      // The line names the destructor's own file and line.
      EXPECT_EQ(CountLogLines("[" + written.file + "@" + std::to_string(written.line) + "] " + where), 1);
      // The game goes on: a level runs its scripts again.
      ScriptWatchdog::CancelClosing();
      if (!GSM::GetInstance()->GetTopState())
        PushState();
      WriteScript("After" + tag + ".as", Callbacks("after " + tag));
      MakeWithScript(GSM::GetInstance()->GetTopState(), "After", "After" + tag);
      Frame();
      Frame();
      EXPECT_EQ(CountLogLines("after " + tag + " update"), 2);
      ClearStack();
    }
}

// A global variable's initialiser that never ends: in an include (run by the
// library as the class is built) and in the script itself (a member of the
// script's class, run by its factory). Stopped at its line; the class is not
// used and the level goes on.
TEST_F(UnwatchedCodeTest, ALoopingInitialiserIsStoppedAtItsLine)
{
  const struct
  {
    Where where;
    const char* cls;
    const char* file;  // the file the loop is in
  } cases[] = {{Where::Include, "InitInc", "Assets/Scripts/InitInc.inc"}, {Where::Script, "InitOwn", "InitOwn.as"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.cls);
    ResetLogForTests();
    const std::string spin = "int Spin()\n{\n  while (true) { WatchdogTick(); }\n  return 1;\n}\nint gSpin = Spin();\n";
    std::string text;
    if (c.where == Where::Include)
    {
      WriteScript(std::string(c.cls) + ".inc", spin);
      text = std::string("#include \"Assets/Scripts/") + c.cls + ".inc\"\n";
    }
    else
      text = spin;
    WriteScript(std::string(c.cls) + ".as",
                text + "void OnStart() { }\nvoid OnUpdate() { Log('never'); }\nvoid OnEnd() { }\n");
    LoadLevel(std::string("Unw") + c.cls + ".xml", c.cls);
    WriteScript(std::string("After") + c.cls + ".as", Callbacks(std::string("after ") + c.cls));
    MakeWithScript(GSM::GetInstance()->GetTopState(), "After", std::string("After") + c.cls);
    Frame();
    Frame();
    EXPECT_EQ(
        CountLogLines(std::string("::Spin() in ") + c.file + " ran longer than 200 ms and was stopped at line 3") +
            CountLogLines(std::string("ERROR - int Spin() in ") + c.file +
                          " ran longer than 200 ms and was stopped at line 3"),
        1)
        << ::testing::PrintToString(Messages());
    EXPECT_EQ(CountLogLines("never"), 0);
    EXPECT_EQ(CountLogLines(std::string("after ") + c.cls + " update"), 2);
    ClearStack();
  }
}

// A destructor calling the engine while its object's level ends, and after:
// a ray cast, a copy and a component added to a kept object, a component
// looked up. Each acts on live objects only or is refused with the line of
// the destructor's own file; none reaches what the level freed.
TEST_F(UnwatchedCodeTest, EngineCallsFromADestructorActOnLiveObjectsOnly)
{
  // The probe's destructor is at lines 4 to 14 of its class body.
  const std::string probe =
      "bool armed;\n"
      "GameObject@ ball;\n"
      "SELF\n"
      "~PROBE()\n"
      "{\n"
      "  if (!armed) return;\n"
      "  Point3 s; s.x = -1000; s.y = -1000; Vector v; v.x = 2000; v.y = 2000; Color c; GameObject@ hit = RayCast(s, "
      "v, c);\n"
      "  Log('probe ray ' + (hit is null ? 'none' : hit.GetName()));\n"
      "  Log('probe get ' + (ball.GetComponentByName('CPhysics') is null ? 'none' : 'found'));\n"
      "  GameObject@ copy = ball.Duplicate();\n"
      "  Log('probe dup ' + (copy is null ? 'refused' : 'made'));\n"
      "  Component@ added = ball.AddComponentByName('CFontRenderer');\n"
      "  Log('probe add ' + (added is null ? 'refused' : 'made'));\n"
      "}\n";
  // The ways, and a cycle broken only after its level has gone.
  struct Case
  {
    Way way;
    const char* name;
    bool levelEnds;  // the ball's level is ending as the destructor runs
    bool afterUnload;
  };
  const Case cases[] = {
      {Way::DropHandle, "DropHandle", false, false},
      {Way::Destroy, "Destroy", false, false},
      {Way::LoadMap, "LoadMap", true, false},
      {Way::ReloadMap, "ReloadMap", true, false},
      {Way::Close, "Close", true, false},
      {Way::Cycle, "Cycle", false, false},
      {Way::Cycle, "CycleAfterUnload", false, true},
  };
  for (Where where : {Where::Script, Where::Include})
    for (const Case& c : cases)
    {
      const std::string tag = std::string(where == Where::Script ? "Own" : "Inc") + c.name;
      SCOPED_TRACE(tag);
      ResetLogForTests();
      const std::string cls = "Probe" + tag;
      const std::string type = where == Where::Include ? cls + "Part" : cls;
      std::string body = probe;
      // Only the cycle's class holds a handle of its own type: such a class is
      // the collector's, and its destructor runs when the collector runs.
      body.replace(body.find("SELF"), 4, c.way == Way::Cycle ? "PROBE@ self;" : "int unused;");
      for (std::size_t at = body.find("PROBE"); at != std::string::npos; at = body.find("PROBE"))
        body.replace(at, 5, type);
      std::string text;
      std::string file;
      int first = 0;  // the line of the destructor's RayCast
      const bool second = where == Where::Include || c.way == Way::DropHandle || c.way == Way::Cycle;
      if (where == Where::Include)
      {
        WriteScript(cls + ".inc", "final class " + type + "\n{\n" + body + "}\n");
        text = "#include \"Assets/Scripts/" + cls + ".inc\"\n";
        file = "Assets/Scripts/" + cls + ".inc";
        first = 9;
      }
      else
      {
        text = body;
        file = cls + ".as";
        first = 7;
      }
      const std::string arm = "armed = true; @ball = GetGameObjectByName('Ball', true);";
      text += (second ? type + "@ held;\nvoid OnStart() { @held = " + type + "(); held." +
                            std::string(arm).replace(arm.find("@ball"), 5, "@held.ball") + " }\n"
                      : "void OnStart() { " + arm + " }\n") +
              "void OnUpdate() { }\nvoid OnEnd() { }\n" + (second ? "void Drop() { @held = null; }\n" : "") +
              (c.way == Way::Cycle ? "void Cycle() { @held.self = held; @held = null; }\n" : "") +
              "void Leave() { Destroy(gameObject); }\n";
      WriteScript(cls + ".as", text);
      {
        auto* other = new BlankState();
        WriteMapFile(*other, (mDir / ("Other" + tag + ".xml")).string());
        other->Shutdown();
      }
      LoadLevel("Unw" + tag + ".xml", cls);
      Frame();
      Frame();  // the body list holds the ball's body
      if (c.afterUnload)
      {
        // The cycle is tied, then its level goes; the collector finds it later.
        Send(Named("Holder"), "Cycle");
        StateSerializer_Bindor::LoadMap("Other" + tag + ".xml");
        Frame();
      }
      else
        Reach(c.way, "Other" + tag + ".xml");
      ScriptManager::GetInstance()->mEngine->GarbageCollect(asGC_FULL_CYCLE);
      const std::vector<std::string> log = Messages();
      if (c.afterUnload)
      {
        // The ball has gone: the first call through its handle is refused,
        // and the destructor named at its line.
        EXPECT_EQ(CountLogLines("probe ray none"), 1) << ::testing::PrintToString(log);
        EXPECT_EQ(CountLogLines("ERROR - exception Object no longer exists in " + type + "::~" + type + "() in " +
                                file + " at line " + std::to_string(first + 2)),
                  1)
            << ::testing::PrintToString(log);
        EXPECT_EQ(CountLogLines("probe dup"), 0);
      }
      else if (c.levelEnds)
      {
        EXPECT_EQ(CountLogLines("probe ray none"), 1) << ::testing::PrintToString(log);
        // The ending object may already have let its components go.
        EXPECT_EQ(CountLogLines("probe get "), 1);
        EXPECT_EQ(CountLogLines("[" + file + "@" + std::to_string(first + 3) +
                                "] Duplicate of Ball refused: its level is being unloaded"),
                  1)
            << ::testing::PrintToString(log);
        EXPECT_EQ(CountLogLines("probe dup refused"), 1);
        EXPECT_EQ(CountLogLines("[" + file + "@" + std::to_string(first + 5) +
                                "] AddComponentByName CFontRenderer on Ball refused: its level is being unloaded"),
                  1)
            << ::testing::PrintToString(log);
        EXPECT_EQ(CountLogLines("probe add refused"), 1);
      }
      else
      {
        // A live level: every call acts.
        EXPECT_EQ(CountLogLines("probe ray Ball"), 1) << ::testing::PrintToString(log);
        EXPECT_EQ(CountLogLines("probe get found"), 1);
        EXPECT_EQ(CountLogLines("probe dup made"), 1);
        EXPECT_EQ(CountLogLines("probe add made"), 1);
      }
      ScriptWatchdog::CancelClosing();
      ClearStack();
    }
}
}  // namespace
