// The map commands scripts call: nothing happens until the queue is drained
// between frames, the first command of a frame wins, and the stack is never
// left empty.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "HeapInUse.h"
#include "MapTestSupport.h"
#include "persistence/StateSerializer_Bindor.h"

using Bindor = StateSerializer_Bindor;

namespace
{
// Stands for the file name of map A in the expected stacks.
std::string a_name() { return "A"; }

// Issues a map command as it is freed, as a script's OnEnd does when its
// level is unloaded.
class CommandWhenFreed : public Component
{
public:
  void SetDefaults() override {}
  void Update() override {}
  void Free() override { command(); }
  Component* Clone() override { return nullptr; }
  void (*command)() = nullptr;
};

// A level kept in one fixed piece of storage: the next one made takes the
// storage of the last one freed, as the allocator often does by chance.
class SameStorageState : public BlankState
{
public:
  static void* operator new(std::size_t size)
  {
    if (sTaken || size > sizeof(sStorage))
      throw std::bad_alloc();
    sTaken = true;
    return sStorage;
  }
  static void operator delete(void*) { sTaken = false; }

private:
  alignas(std::max_align_t) static inline unsigned char sStorage[sizeof(BlankState)];
  static inline bool sTaken = false;
};
}  // namespace

class MapCommandTest : public MapTest
{
protected:
  std::string mapA, mapB;
  void SetUp() override
  {
    MapTest::SetUp();
    MapSource a;
    a.Add("A", 1);
    mapA = ScratchFile("a.xml", a.Text());
    MapSource b;
    b.Add("B1", 1);
    b.Add("B2", 2);
    mapB = ScratchFile("b.xml", b.Text());
  }
  // One pump of the main loop: runs records up to the next barrier.
  static void Pump() { DeferredCallQueue::Drain(DeferredCallQueue::GetQueue()); }
  static size_t Waiting() { return DeferredCallQueue::GetQueue().size(); }
  // The stack's state names, bottom first, maps A and B named "A" and "B".
  std::vector<std::string> StackNames() const
  {
    std::vector<std::string> names;
    for (BaseState* s : GSM::GetInstance()->mStates)
      names.push_back(s->name == mapA ? "A" : s->name == mapB ? "B" : s->name);
    return names;
  }
  static void LoadNow(const std::string& path, bool unload = true) { StateSerializer().LoadState(unload, path); }
};

TEST_F(MapCommandTest, LoadPostsOneActionAndBarriersAndRunsAtThePump)
{
  BaseState* start = PushNamed("");
  Bindor::LoadMap(mapA);
  EXPECT_EQ(Waiting(), 1u + Bindor::kBarrierRecords);
  EXPECT_EQ(Top(), start);  // nothing happens during the frame
  Pump();
  EXPECT_EQ(Waiting(), 0u);  // the action dropped its own barriers
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(Top()->name, mapA);

  Bindor::LoadMapDontUnload(mapB);
  Pump();
  ASSERT_EQ(Depth(), 2u);
  EXPECT_EQ(GSM::GetInstance()->mStates[0]->name, mapA);
  EXPECT_EQ(Top()->name, mapB);
}

TEST_F(MapCommandTest, FirstCommandOfAFrameWins)
{
  struct Case
  {
    const char* name;
    void (*issue)(const std::string& a, const std::string& b);
    std::vector<std::string> expect;  // state names, bottom first
  };
  const Case cases[] = {
      {"load then unload", [](auto& a, auto&) { Bindor::LoadMap(a), Bindor::UnloadMap(); }, {"lower", a_name()}},
      {"unload then load", [](auto& a, auto&) { Bindor::UnloadMap(), Bindor::LoadMap(a); }, {"lower"}},
      {"two loads", [](auto& a, auto& b) { Bindor::LoadMap(a), Bindor::LoadMap(b); }, {"lower", a_name()}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStateStack();
    PushNamed("lower");
    PushNamed("upper");
    c.issue(mapA, mapB);
    Pump();
    Pump();
    std::vector<std::string> names;
    for (BaseState* s : GSM::GetInstance()->mStates)
      names.push_back(s->name == mapA ? a_name() : s->name);
    EXPECT_EQ(names, c.expect);
    EXPECT_EQ(Waiting(), 0u);
  }
}

TEST_F(MapCommandTest, UnloadKeepsTheLastState)
{
  PushNamed("only");
  Bindor::UnloadMap();
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_EQ(CountLogLinesEndingWith("Could not unload map - cannot remove only state"), 1);
  Pump();
  EXPECT_EQ(Depth(), 1u);
}

TEST_F(MapCommandTest, ReloadMapReloadsTheTopFileAsTheOnlyMap)
{
  PushNamed("under");
  LoadNow(mapA, false);
  auto* probe = static_cast<ArchiveProbe*>(Objects(Top()).at(0)->mComponentLookupTable.at("ArchiveProbe"));
  probe->value = 1000;  // changed in play; the reload forgets it
  Bindor::ReloadMap();
  EXPECT_EQ(CountLogLinesEndingWith("Reloading map and removing other maps...."), 1);
  EXPECT_EQ(CountLogLinesEndingWith("...Done reloading."), 1);  // logged when posted
  EXPECT_EQ(Depth(), 2u);
  Pump();
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(Top()->name, mapA);
  probe = static_cast<ArchiveProbe*>(Objects(Top()).at(0)->mComponentLookupTable.at("ArchiveProbe"));
  EXPECT_EQ(probe->value, 1);
}

TEST_F(MapCommandTest, ReloadRefusals)
{
  Bindor::ReloadMap();  // empty stack
  EXPECT_EQ(CountLogLinesEndingWith("Could not ReloadMap because there is no active map"), 1);
  PushNamed("");
  Bindor::ReloadMap();
  EXPECT_EQ(CountLogLinesEndingWith("Could not ReloadMap, no string name set (was this map not loaded from file?)"), 1);
  Bindor::ReloadPreviousMap();
  EXPECT_EQ(CountLogLinesEndingWith("no previous map or there are no maps at all."), 1);
  PushNamed(mapB);
  Bindor::ReloadPreviousMap();  // the lower state has no name
  EXPECT_EQ(CountLogLinesEndingWith("Could not ReloadMap, no string name set (was this map not loaded from file?)"), 2);
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_EQ(Depth(), 2u);
}

TEST_F(MapCommandTest, ReloadPreviousMapLoadsTheLowerFileAsTheOnlyMap)
{
  LoadNow(mapA, false);
  LoadNow(mapB, false);
  Bindor::ReloadPreviousMap();
  Pump();
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(Top()->name, mapA);
}

// A load that produces no state never leaves the frame without one.
TEST_F(MapCommandTest, FailedLoadsLeaveABlankState)
{
  struct Case
  {
    const char* name;
    void (*issue)();
    size_t depth;
  };
  const Case cases[] = {
      {"empty name", [] { Bindor::LoadMap(""); }, 2},  // only the top is replaced
      {"only map, missing file", [] { Bindor::LoadOnlyMap("no/such/map.xml"); }, 1},
      {"only map, not an archive", [] { Bindor::LoadOnlyMap(ScratchFile("junk.xml", "junk")); }, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStateStack();
    PushNamed("lower");
    PushNamed("upper");
    c.issue();
    Pump();
    ASSERT_EQ(Depth(), c.depth);
    EXPECT_EQ(Top()->name, "");
    EXPECT_EQ(Top()->mManagedObjects.Count(), 0u);
  }
}

// A map command issued while a map is loaded or unloaded (by a level's ending
// scripts) runs at the next pump, never in the drain that is changing maps:
// scripts that change maps in OnEnd cannot keep one drain going for ever.
TEST_F(MapCommandTest, ACommandIssuedDuringAMapChangeWaitsForTheNextPump)
{
  static std::string target;
  target = mapB;
  struct Case
  {
    const char* name;
    void (*issue)(const std::string& a);
    bool loadsA;        // the first pump's top: map A, else the lower state
    size_t finalDepth;  // once the ending level's command has run too
  };
  const Case cases[] = {
      {"LoadMap", [](auto& a) { Bindor::LoadMap(a); }, true, 3},
      {"UnloadMap", [](auto&) { Bindor::UnloadMap(); }, false, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStateStack();
    PushNamed("lower");
    BaseState* ending = PushNamed("ending");
    auto* component = new CommandWhenFreed();
    component->command = [] { Bindor::LoadMapDontUnload(target); };
    ending->mManagedObjects.Create(ending, true, "Ender")->AddComponent(component, false, "CommandWhenFreed");
    c.issue(mapA);
    Pump();
    EXPECT_EQ(Top()->name, c.loadsA ? mapA : "lower");
    EXPECT_EQ(Waiting(), 1u + Bindor::kBarrierRecords);
    EXPECT_EQ(CountLogLinesEndingWith("LoadMapDontUnload " + mapB +
                                      " waits for the next frame: a map is being loaded or unloaded"),
              1);
    Pump();
    EXPECT_EQ(Top()->name, mapB);
    EXPECT_EQ(Depth(), c.finalDepth);
    EXPECT_EQ(Waiting(), 0u);
    ResetLogForTests();
  }
}

// What the log announces happens, whichever map action is running when a
// level's OnEnd issues the command, and whichever command it issues.
TEST_F(MapCommandTest, ACommandAnnouncedDuringAMapChangeIsCarriedOut)
{
  static std::string loadA, target;
  loadA = mapA;
  target = mapB;
  struct Action
  {
    const char* name;
    void (*issue)();
  };
  // Each removes the ending level (on top, above "lower", or the lower one).
  const Action actions[] = {
      {"LoadMap", [] { Bindor::LoadMap(loadA); }},
      {"LoadOnlyMap", [] { Bindor::LoadOnlyMap(loadA); }},
      {"UnloadMap", [] { Bindor::UnloadMap(); }},
      {"ReloadMap", [] { Bindor::ReloadMap(); }},
      {"ReloadPreviousMap", [] { Bindor::ReloadPreviousMap(); }},
  };
  struct Issued
  {
    const char* name;
    void (*issue)();
    // The stack once it has run, bottom first ("B" for map B), given the
    // stack the action left.
    std::vector<std::string> (*expect)(std::vector<std::string> left);
  };
  const Issued issued[] = {
      {"LoadMap", [] { Bindor::LoadMap(target); }, [](std::vector<std::string> v) { return v.back() = "B", v; }},
      {"LoadMapDontUnload", [] { Bindor::LoadMapDontUnload(target); },
       [](std::vector<std::string> v) { return v.push_back("B"), v; }},
      {"LoadOnlyMap", [] { Bindor::LoadOnlyMap(target); },
       [](std::vector<std::string>) { return std::vector<std::string>{"B"}; }},
  };
  for (const Action& action : actions)
    for (const Issued& command : issued)
    {
      SCOPED_TRACE(std::string(action.name) + " running, " + command.name + " issued");
      ClearStateStack();
      ResetLogForTests();
      StateSerializer().LoadState(false, mapA);  // a file to reload: ReloadPreviousMap's
      BaseState* ending = PushNamed(mapA);       // a file to reload: ReloadMap's
      static void (*issue)();
      issue = command.issue;
      auto* component = new CommandWhenFreed();
      component->command = [] { issue(); };
      ending->mManagedObjects.Create(ending, true, "Ender")->AddComponent(component, false, "CommandWhenFreed");
      action.issue();
      Pump();
      const std::vector<std::string> left = StackNames();
      int announced = 0;
      for (const LogRecord& r : GetLogHistory())
        announced +=
            r.line.find(std::string(command.name) + " " + mapB + " waits for the next frame") != std::string::npos;
      EXPECT_EQ(announced, 1);
      Pump();
      EXPECT_EQ(StackNames(), command.expect(left));
      EXPECT_EQ(Waiting(), 0u);
    }
}

// An UnloadMap whose level went meanwhile says so and never empties the stack.
TEST_F(MapCommandTest, AnUnloadWhoseLevelWentMeanwhileSaysSo)
{
  PushNamed("lower");
  BaseState* ending = PushNamed("ending");
  auto* component = new CommandWhenFreed();
  component->command = [] { Bindor::UnloadMap(); };
  ending->mManagedObjects.Create(ending, true, "Ender")->AddComponent(component, false, "CommandWhenFreed");
  Bindor::LoadOnlyMap(mapA);
  Pump();
  Pump();
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(Top()->name, mapA);
  EXPECT_EQ(CountLogLinesEndingWith("UnloadMap waits for the next frame: a map is being loaded or unloaded"), 1);
  // The level is gone: the line says so, not that the new level is the only
  // one (which would mean the command took the new level for its own).
  EXPECT_EQ(CountLogLinesEndingWith("UnloadMap: the level it was called in is already unloaded"), 1);
  EXPECT_EQ(CountLogLinesEndingWith("Could not unload map - cannot remove only state"), 0);
}

// An UnloadMap names the level it was called in, not the storage it was in:
// a level made there since the call is left alone.
TEST_F(MapCommandTest, AnUnloadNeverTakesALevelMadeSinceInTheSameStorage)
{
  PushNamed("lower");
  BaseState* calledIn = new SameStorageState();
  calledIn->name = "called in";
  GSM::GetInstance()->PushState(calledIn);
  const auto calledInAddress = reinterpret_cast<std::uintptr_t>(calledIn);
  const std::uint64_t calledInSerial = calledIn->Serial();
  Bindor::UnloadMap();
  GSM::GetInstance()->RemoveState(calledIn);  // gone before the queue is drained
  BaseState* newcomer = new SameStorageState();
  newcomer->name = "newcomer";
  GSM::GetInstance()->PushState(newcomer);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(newcomer), calledInAddress);
  EXPECT_NE(newcomer->Serial(), calledInSerial);
  Pump();
  std::vector<std::string> names;
  for (BaseState* s : GSM::GetInstance()->mStates)
    names.push_back(s->name);
  EXPECT_EQ(names, (std::vector<std::string>{"lower", "newcomer"}));
  EXPECT_EQ(CountLogLinesEndingWith("UnloadMap: the level it was called in is already unloaded"), 1);
  EXPECT_EQ(Waiting(), 0u);
}

// A level that stacks itself as it starts stops at the limit, with a line
// saying why; the stack below stays as it was.
TEST_F(MapCommandTest, StackingPastTheLimitIsRefused)
{
  for (size_t i = 0; i + 1 < Bindor::kMaxStackedMaps; ++i)
    PushNamed("level " + std::to_string(i));
  Bindor::LoadMapDontUnload(mapA);
  Pump();
  ASSERT_EQ(Depth(), Bindor::kMaxStackedMaps);
  EXPECT_EQ(Top()->name, mapA);
  Bindor::LoadMapDontUnload(mapA);
  Pump();
  EXPECT_EQ(Depth(), Bindor::kMaxStackedMaps);
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_EQ(
      CountLogLinesEndingWith("LoadMapDontUnload " + mapA + " refused: " + std::to_string(Bindor::kMaxStackedMaps) +
                              " maps are stacked already, the most a game may stack"),
      1);
  Bindor::LoadMap(mapB);  // replacing the top is no stacking
  Pump();
  EXPECT_EQ(Depth(), Bindor::kMaxStackedMaps);
  EXPECT_EQ(Top()->name, mapB);
}

// A NUL would cut the name short and load another file than the one named.
TEST_F(MapCommandTest, AMapNameHoldingANulIsRefused)
{
  const std::string name = mapA + std::string("\0junk", 5);
  const std::string shown = mapA + "\\0junk";
  struct Case
  {
    const char* command;
    void (*issue)(const std::string&);
  };
  const Case cases[] = {
      {"LoadMap", [](auto& n) { Bindor::LoadMap(n); }},
      {"LoadMapDontUnload", [](auto& n) { Bindor::LoadMapDontUnload(n); }},
      {"LoadOnlyMap", [](auto& n) { Bindor::LoadOnlyMap(n); }},
  };
  BaseState* start = PushNamed("start");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.command);
    c.issue(name);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(
        CountLogLinesEndingWith("Refused map name \"" + shown + "\" in " + c.command + ": a map name cannot hold NUL"),
        1);
  }
  Pump();
  EXPECT_EQ(Top(), start);
  EXPECT_EQ(Depth(), 1u);
}

// Map commands issued in a loop while one waits: the first is kept, the others
// would only be dropped when it runs, so they are dropped at once, with one
// line. The queue and the heap stay as one command left them, whichever
// commands follow and in whatever order.
TEST_F(MapCommandTest, CommandsIssuedWhileOneWaitsAreDroppedWithOneLine)
{
  static std::string loadA, loadB;
  loadA = mapA;
  loadB = mapB;
  struct Case
  {
    const char* name;
    void (*first)();
    std::vector<std::string> expect;  // state names once it has run, bottom first
  };
  const Case cases[] = {
      {"LoadMap", [] { Bindor::LoadMap(loadA); }, {"lower", "A"}},
      {"LoadMapDontUnload", [] { Bindor::LoadMapDontUnload(loadA); }, {"lower", "upper", "A"}},
      {"UnloadMap", [] { Bindor::UnloadMap(); }, {"lower"}},
      {"LoadOnlyMap", [] { Bindor::LoadOnlyMap(loadA); }, {"A"}},
  };
  void (*const followers[])() = {
      [] { Bindor::LoadMap(loadB); }, [] { Bindor::LoadMapDontUnload(loadB); },
      [] { Bindor::UnloadMap(); },    [] { Bindor::LoadOnlyMap(loadB); },
      [] { Bindor::ReloadMap(); },    [] { Bindor::ReloadPreviousMap(); },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearStateStack();
    PushNamed("lower");
    PushNamed("upper");
    ResetLogForTests();
    c.first();
    const double heap = HeapInUse();
    for (int i = 0; i < 20000; ++i)
      followers[i % 6]();
    EXPECT_EQ(Waiting(), 1u + Bindor::kBarrierRecords);
    EXPECT_LT(HeapInUse() - heap, 16.0 * 1024);
    EXPECT_EQ(CountLogLines(" dropped: "), 1);
    EXPECT_EQ(CountLogLines("LoadMap " + mapB + " dropped: " + c.name), 1);
    EXPECT_EQ(CountLogLines("Reloading map"), 0);  // no reload is announced that will not happen
    Pump();
    EXPECT_EQ(StackNames(), c.expect);
    EXPECT_EQ(Waiting(), 0u);
    // Once it has run, the next command is posted again, and its followers
    // are told about once more.
    Bindor::LoadMap(mapB);
    Bindor::LoadMap(mapB);
    EXPECT_EQ(Waiting(), 1u + Bindor::kBarrierRecords);
    EXPECT_EQ(CountLogLines(" dropped: "), 2);
    Pump();
    EXPECT_EQ(Top()->name, mapB);
  }
}

// The line about a dropped command names the command that was called and the
// one that waits, reloads as the script called them.
TEST_F(MapCommandTest, ADroppedCommandsLineNamesWhatWasCalled)
{
  static std::string loadB;
  loadB = mapB;
  const struct
  {
    void (*issue)();
    std::string dropped;  // the start of its line
  } cases[] = {
      {[] { Bindor::LoadMap(loadB); }, "LoadMap " + mapB},
      {[] { Bindor::LoadMapDontUnload(loadB); }, "LoadMapDontUnload " + mapB},
      {[] { Bindor::UnloadMap(); }, "UnloadMap"},
      {[] { Bindor::LoadOnlyMap(loadB); }, "LoadOnlyMap " + mapB},
      {[] { Bindor::ReloadMap(); }, "ReloadMap " + mapA},
      {[] { Bindor::ReloadPreviousMap(); }, "ReloadPreviousMap " + mapB},
  };
  const struct
  {
    void (*issue)();
    std::string waiting;
  } firsts[] = {
      {[] { Bindor::ReloadMap(); }, "ReloadMap " + mapA},
      {[] { Bindor::ReloadPreviousMap(); }, "ReloadPreviousMap " + mapB},
  };
  for (const auto& first : firsts)
    for (const auto& c : cases)
    {
      SCOPED_TRACE(c.dropped + " behind " + first.waiting);
      ClearStateStack();
      PushNamed(mapB);  // the previous map
      PushNamed(mapA);  // the top one
      first.issue();
      ResetLogForTests();
      c.issue();
      EXPECT_EQ(CountLogLines(" dropped: "), 1);
      EXPECT_EQ(CountLogLines(c.dropped + " dropped: " + first.waiting + " waits to run first"), 1);
      Pump();
      EXPECT_EQ(Waiting(), 0u);
    }
}
