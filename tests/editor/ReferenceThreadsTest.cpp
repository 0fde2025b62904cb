// The object and component references are the main thread's: while a map
// loads on another thread they answer nothing, they answer again once it has
// ended, and a load that starts while one of them reads waits for the read
// and for the use of what it read. No read holds off a load while a prompt is
// open.
#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <thread>

#include "EditorTestSupport.h"
#include "ScriptedDialogs.h"
#include "editor/AddScriptRequest.h"
#include "editor/ComponentRef.h"
#include "editor/EditorCommands.h"
#include "editor/EditorHooks.h"
#include "editor/HierarchyTreeItem.h"
#include "editor/LiveObjects.h"
#include "editor/ObjectRef.h"
#include "editor/RenameRequest.h"
#include "editor/StateReadGuard.h"
#include "render/CLight.h"
#include "script/CScript.h"

namespace
{
class ReferenceThreadsTest : public EditorTest
{};

// Whether a map load on another thread could have started at the moment a
// level-3 line was logged (the line's script-location query is asked then).
bool gLoadCouldStart = false;
int gProbedLines = 0;
bool ProbeLoadStart(std::string&, int&)
{
  gLoadCouldStart = FreeForOtherThreads(2);
  ++gProbedLines;
  return false;
}
class LoadStartProbe
{
public:
  LoadStartProbe()
  {
    gLoadCouldStart = false;
    gProbedLines = 0;
    SetLogScriptLocation(&ProbeLoadStart);
  }
  ~LoadStartProbe() { SetLogScriptLocation(nullptr); }
};

bool gHeldInHandler = false;
void NoteWhetherALoadCouldStart(void* object) { gHeldInHandler = object != nullptr && !FreeForOtherThreads(2); }

TEST_F(ReferenceThreadsTest, WhileAMapLoadsElsewhereReferencesAnswerNothing)
{
  GameObject* object = Make("Lamp");
  CLight* light = object->AddComponent<CLight>();
  RunStateFrame();
  const ObjectRef objectRef = ObjectRef::Of(object);
  const ComponentRef lightRef = ComponentRef::Of(light);
  ASSERT_EQ(objectRef.Get(StateReadGuard()), object);
  ASSERT_EQ(lightRef.Get(StateReadGuard()), light);
  {
    const MapLoadOnAnotherThread load;
    EXPECT_EQ(objectRef.Get(StateReadGuard()), nullptr);
    EXPECT_EQ(objectRef.GetInAnyState(StateReadGuard()), nullptr);
    EXPECT_EQ(lightRef.Get(StateReadGuard()), nullptr);
    EXPECT_EQ(lightRef.GetInAnyState(StateReadGuard()), nullptr);
    EXPECT_EQ(ObjectRef::Of(object).Address(), nullptr);
    EXPECT_EQ(ComponentRef::Of(light).Owner().Address(), nullptr);
  }
  EXPECT_EQ(objectRef.Get(StateReadGuard()), object);
  EXPECT_EQ(lightRef.Get(StateReadGuard()), light);
  EXPECT_EQ(ComponentRef::Of(light).Get(StateReadGuard()), light);
}

TEST_F(ReferenceThreadsTest, AReadHoldsOffALoadElsewhereAndGivesWayToARunningOne)
{
  {
    const StateReadGuard read;
    EXPECT_TRUE(read.Held());
    EXPECT_FALSE(FreeForOtherThreads(2));  // a load would wait for the read
    const StateReadGuard nested;
    EXPECT_TRUE(nested.Held());
  }
  EXPECT_TRUE(FreeForOtherThreads(2));
  {
    const MapLoadOnAnotherThread load;
    EXPECT_FALSE(StateReadGuard().Held());
  }
  // The loading thread itself reads: the lock is its own.
  EngineLock::Enter(2);
  EXPECT_TRUE(StateReadGuard().Held());
  EngineLock::Leave(2);
  EXPECT_TRUE(FreeForOtherThreads(2));
}

// A map load started on another thread just after the references have read
// pushes its state: it must find the reads over, never between their check
// and their read. The start is told without ordering anything (a relaxed
// flag), so only the reads' own hold of the lock orders them before the
// push; a check released before the read is a data race the thread sanitizer
// reports on the stack, whatever the timing.
TEST_F(ReferenceThreadsTest, ALoadStartedAfterAReadIsOrderedAfterIt)
{
  GameObject* object = Make("Lamp");
  CLight* light = object->AddComponent<CLight>();
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(object);
  const ObjectRef objectRef = ObjectRef::Of(object);
  const ComponentRef lightRef = ComponentRef::Of(light);
  auto* loaded = new BlankState();    // a map load's new state, built here
  GSM::SetStackChangedHook(nullptr);  // the hook posts, which is the main thread's alone

  std::atomic<bool> start{false};
  std::thread loader([&] {
    while (!start.load(std::memory_order_relaxed))
      std::this_thread::yield();
    EngineLock::Enter(2);
    GSM::GetInstance()->PushState(loaded);
    EngineLock::Leave(2);
  });
  GameObject* readObject = objectRef.Get(StateReadGuard());
  Component* readLight = lightRef.Get(StateReadGuard());
  std::list<GameObject*> selected;
  hierarchy->GetSelectedGameObjects(StateReadGuard(), selected);
  start.store(true, std::memory_order_relaxed);
  loader.join();
  GSM::SetStackChangedHook(&OnActiveStateChanged);

  EXPECT_EQ(readObject, object);
  EXPECT_EQ(readLight, light);
  EXPECT_EQ(selected, std::list<GameObject*>{object});
  // The load's state is on top now: the object is live only below it.
  EXPECT_EQ(GSM::GetInstance()->GetTopState(), loaded);
  EXPECT_EQ(objectRef.Get(StateReadGuard()), nullptr);
  EXPECT_EQ(objectRef.GetInAnyState(StateReadGuard()), object);
}

// A record's check of its object and its handler's use of it are one read: no
// load starts between them.
TEST_F(ReferenceThreadsTest, ARecordHoldsOffALoadFromItsCheckToTheEndOfItsHandler)
{
  GameObject* object = Make("Lamp");
  CLight* light = object->AddComponent<CLight>();
  RunStateFrame();
  for (bool component : {false, true})
  {
    SCOPED_TRACE(component);
    gHeldInHandler = false;
    if (component)
      EditorCommandQueue::PostForComponent(&NoteWhetherALoadCouldStart, light);
    else
      EditorCommandQueue::PostForObject(&NoteWhetherALoadCouldStart, object);
    PumpOnly();
    EXPECT_TRUE(gHeldInHandler);
    EXPECT_TRUE(FreeForOtherThreads(2));
  }
}

// The handlers read the state stack themselves (they are also called
// directly): while a map loads on another thread they find nothing live, and
// change nothing.
TEST_F(ReferenceThreadsTest, WhileAMapLoadsElsewhereTheHandlersTouchNothing)
{
  ScriptedDialogs dialogs;
  GameObject* object = Make("Lamp");
  CLight* light = object->AddComponent<CLight>();
  CScript* script = object->AddComponent<CScript>();
  RunStateFrame();
  const size_t objects = state->mManagedObjects.LiveList().size();
  {
    const MapLoadOnAnotherThread load;
    Command_DestroyGameObject(object);
    Command_RenameSelectedGameObject(new RenameRequest{"Renamed", object});
    Command_MakeNewGameObject(object);
    Command_RefreshGameObjectComponents(object);
    Command_DestroyComponent(light);
    Command_AddScripts(new AddScriptRequest{"Missing.as", script});
  }
  RunStateFrame();
  RunStateFrame();
  EXPECT_EQ(state->mManagedObjects.LiveList().size(), objects);  // not copied
  EXPECT_TRUE(IsLiveInActiveState(object));                      // nor destroyed
  EXPECT_EQ(object->GetName(), "Lamp");
  EXPECT_EQ(object->GetComponent<CLight>(), light);
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());
  EXPECT_TRUE(script->scripts.empty());
  EXPECT_EQ(log->Count("Game object to destroy not found"), 1) << log->All();
  EXPECT_EQ(log->Count("GameObject to rename not found"), 1) << log->All();
  EXPECT_EQ(log->Count("ERROR: Script Component not found"), 1) << log->All();
  ASSERT_EQ(dialogs.mWarnings.size(), 1u);  // shown once the guard had gone
  EXPECT_EQ(dialogs.mWarnings[0].second, "No GameObject Specified");
}

// The object menu's action reads the selected object under the guard it was
// looked up with: a load that starts meanwhile waits for the action.
TEST_F(ReferenceThreadsTest, TheObjectMenuActsOnItsObjectUnderOneGuard)
{
  ScriptedDialogs dialogs;
  GameObject* object = Make("No/Prefab");  // a name no prefab file takes
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(object);
  const LoadStartProbe probe;
  dialogs.ChooseNext(HierarchyTreeItem::kCreatePrefab);
  RowOf(object)->itemClicked(ClickOn(hierarchy.get(), kRightButton));
  ASSERT_EQ(gProbedLines, 1) << log->All();  // the refusal of the name, read from the object
  EXPECT_FALSE(gLoadCouldStart);
}

// The rename prompt opens with no guard held, and the answer goes to the
// object the row showed when it opened: one destroyed meanwhile, and another
// built in its storage, is not renamed in its place.
TEST_F(ReferenceThreadsTest, ARenameNamesTheObjectOfWhenThePromptOpenedAndHoldsNothingWhileItIsOpen)
{
  ScriptedDialogs dialogs;
  GameObject* old = Make("Old");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(old);
  bool loadCouldStart = false;
  GameObject* newer = nullptr;
  dialogs.ChooseNext(HierarchyTreeItem::kRename);
  dialogs.AnswerNextPrompt([&] {
    loadCouldStart = FreeForOtherThreads(2);
    Destroy(old);
    RunStateFrame();
    newer = Make("Newer");
    return juce::String("Renamed");
  });
  RowOf(old)->itemClicked(ClickOn(hierarchy.get(), kRightButton));
  ASSERT_EQ(dialogs.mPrompts.size(), 1u);
  EXPECT_EQ(dialogs.mPrompts[0].initialText, "Old");
  EXPECT_TRUE(loadCouldStart);
  ASSERT_EQ(newer, old) << "the slot table built the new object elsewhere";
  PumpOnly();
  EXPECT_EQ(newer->GetName(), "Newer");
  EXPECT_EQ(log->Count("GameObject to rename not found"), 1) << log->All();
}
}  // namespace
