// The command handlers, run through the real deferred-call queue and real
// frames of the state stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "EditorTestSupport.h"
#include "HeapInUse.h"
#include "ScriptedDialogs.h"
#include "core/EngineLock.h"
#include "editor/AddScriptRequest.h"
#include "editor/ComponentRef.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommandTable.h"
#include "editor/EditorCommands.h"
#include "editor/EditorHooks.h"
#include "editor/RenameRequest.h"
#include "editor/StateReadGuard.h"
#include "objects/CTransform.h"
#include "render/CLight.h"
#include "script/CScript.h"
#include "script/Script.h"
#include "services/CSound.h"

namespace
{
// Counts the logged records at `level` whose line ends with `text`, so a prefix such as a
// timestamp or tag doesn't matter. The size check runs first because a line shorter than `text`
// would make the start position wrap around, and std::string::compare throws on a start position
// past the end.
int LinesAt(const std::string& text, int level)
{
  int count = 0;
  for (const LogRecord& r : GetLogHistory())
    count += r.level == level && r.line.size() >= text.size() &&
             r.line.compare(r.line.size() - text.size(), text.size(), text) == 0;
  return count;
}

// The state's managed objects still alive. Tests read it after a frame to see what the deferred
// deletes left behind.
std::vector<GameObject*> Live(BaseState* s) { return s->mManagedObjects.LiveList(); }

using Names = std::vector<std::string>;

// ------------------------------------------------------------------ the table
TEST(EditorCommandTable, TwentyFourCommandsByIdWithTheirHandlers)
{
  // One expected entry per command id, in id order. A null handler means the table entry has none.
  // "Do Nothing" (id 0) is null, while ids 4 and 5 point at Command_DoNothing, so the test tells
  // these two cases apart.
  const struct
  {
    const char* name;
    // Every handler takes the one opaque pointer that was posted with its record.
    void (*handler)(void*);
  } expected[kEditorCommandCount] = {
      {"Do Nothing", nullptr},
      {"INTERNAL Destroy GameObject", &Command_DestroyGameObject},
      {"INTERNAL Rename Selected GameObject", &Command_RenameSelectedGameObject},
      {"Refresh GameObject List", &Command_RefreshGameObjectList},
      {"INTERNAL Select GameObject", &Command_DoNothing},
      {"INTERNAL Move Transform Widget To Selected Object", &Command_DoNothing},
      {"INTERNAL Make New Game Object", &Command_MakeNewGameObject},
      {"Refresh GameObject Components", &Command_RefreshGameObjectComponents},
      {"INTERNAL Remove Component Node", &Command_RemoveComponentNode},
      {"INTERNAL Destroy Component", &Command_DestroyComponent},
      {"INTERNAL Open Module", &Command_OpenModule},
      {"INTERNAL Set Window To Top", &Command_SetWindowToTop},
      {"INTERNAL Rebuild State Lists", &Command_RebuildStateLists},
      {"INTERNAL Add Scripts", &Command_AddScripts},
      {"INTERNAL Show Message Box", &Command_ShowMessageBox},
      {"Save Map", nullptr},
      {"Load Map", nullptr},
      {"Save Map As", nullptr},
      {"Make Temporary Texture", nullptr},
      {"Create Blank Object", &Command_CreateBlankObject},
      {"Open Command Window", nullptr},
      {"Destroy Selected Game Objects", &Command_DestroySelectedGameObjects},
      {"Duplicate Selected Game Objects", &Command_DuplicateSelectedGameObjects},
      {"Rename Selected Game Objects", nullptr},
  };
  // Each slot's mID must equal its index, so the table has to stay in id order. On failure the
  // index or command name is printed with the mismatch.
  for (int i = 0; i < kEditorCommandCount; ++i)
  {
    EXPECT_EQ(EditorCommandTable[i].mID, i);
    EXPECT_EQ(EditorCommandTable[i].mName, expected[i].name) << i;
    EXPECT_EQ(EditorCommandTable[i].mHandler, expected[i].handler) << expected[i].name;
  }
}

// --------------------------------------------------------- objects and rows
class EditorCommandsTest : public EditorTest
{};

// The copy is made inside the pump, but the list refresh is queued behind a barrier. So the new
// row appears only after the next frame.
TEST_F(EditorCommandsTest, DuplicateMakesASecondObjectOfTheSameNameShownAfterTheNextFrame)
{
  GameObject* source = Make("Crate");
  source->transform->position = {3.0f, 4.0f, 0.0f};
  source->AddComponent<CSound>()->Volume = 0.25f;
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  ASSERT_EQ(RowNames(), (Names{"Crate"}));

  // The object to copy travels as the record's void* argument.
  EditorCommandQueue::Post(&Command_MakeNewGameObject, source);
  PumpOnly();  // the copy is made; its refresh waits behind a barrier
  ASSERT_EQ(Live(state).size(), 2u);
  // The live list's order is not assumed: the copy is whichever entry isn't the source.
  GameObject* copy = Live(state)[0] == source ? Live(state)[1] : Live(state)[0];
  EXPECT_EQ(copy->GetName(), "Crate");
  EXPECT_EQ(copy->transform->position.x, 3.0f);
  ASSERT_TRUE(copy->HasComponentByName("CSound"));
  EXPECT_NE(copy->GetComponentByName("CSound"), source->GetComponentByName("CSound"));
  EXPECT_EQ(static_cast<CSound*>(copy->GetComponentByName("CSound"))->Volume, 0.25f);
  EXPECT_EQ(RowNames(), (Names{"Crate"}));
  EXPECT_EQ(DeferredCallQueue::GetQueue().size(), 2u);  // the refresh and the select notice

  // A full frame gets past the barrier and runs both waiting records, which leaves the queue
  // empty.
  RunStateFrame();
  EXPECT_EQ(RowNames(), (Names{"Crate", "Crate"}));
  EXPECT_TRUE(DeferredCallQueue::IsEmpty());
}

// A null argument and a pointer to an object deleted one frame earlier get the same treatment: no
// object is made and the same warning is raised. ScriptedDialogs records each warning instead of
// showing it.
TEST_F(EditorCommandsTest, DuplicatingNothingOrAGoneObjectWarnsAndMakesNothing)
{
  ScriptedDialogs dialogs;
  GameObject* gone = Make("Gone");
  RunStateFrame();
  Destroy(gone);
  RunStateFrame();  // deleted now
  EditorCommandQueue::Post(&Command_MakeNewGameObject, nullptr);
  EditorCommandQueue::Post(&Command_MakeNewGameObject, gone);
  PumpOnly();
  // Neither record made an object.
  EXPECT_TRUE(Live(state).empty());
  ASSERT_EQ(dialogs.mWarnings.size(), 2u);
  EXPECT_EQ(dialogs.mWarnings[0], (std::pair<juce::String, juce::String>{"Warning", "No GameObject Specified"}));
}

// A blank object is named "Object". Like a duplicate, its row only appears after the next frame.
TEST_F(EditorCommandsTest, CreateBlankObjectAddsObjectAndTheListShowsItAfterTheNextFrame)
{
  EditorCommandQueue::Post(&Command_CreateBlankObject, nullptr);
  PumpOnly();
  ASSERT_EQ(Live(state).size(), 1u);
  EXPECT_EQ(Live(state)[0]->GetName(), "Object");
  EXPECT_TRUE(RowNames().empty());
  RunStateFrame();
  EXPECT_EQ(RowNames(), (Names{"Object"}));
}

// Only the selected objects (a and c) are destroyed, and b keeps its row. Within the pump they are
// only marked; the actual removal and the list refresh come with the next frame.
TEST_F(EditorCommandsTest, DestroyingTwoSelectedObjectsMarksBothThenTheNextFrameListsThemGone)
{
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  GameObject* c = Make("c");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(a);
  Select(c);
  inspector->Rebuild(a);
  ASSERT_FALSE(inspector->mComponentNodes.isEmpty());

  // Destroy-selected reads the selection itself, so it takes no argument.
  EditorCommandQueue::Post(&Command_DestroySelectedGameObjects, nullptr);
  PumpOnly();
  // Two destroy records ran in this pump; the refresh waits behind the barrier.
  EXPECT_TRUE(a->mMarkedForDestroy);
  EXPECT_TRUE(c->mMarkedForDestroy);
  EXPECT_FALSE(b->mMarkedForDestroy);
  EXPECT_EQ(DeferredCallQueue::GetQueue().size(), 1u);
  EXPECT_EQ(RowNames(), (Names{"a", "b", "c"}));
  // The inspector let go of the destroyed object at once.
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());

  RunStateFrame();
  EXPECT_EQ(Live(state), std::vector<GameObject*>{b});
  EXPECT_EQ(RowNames(), (Names{"b"}));
}

// When a parent goes, its whole subtree goes with it. Eye is selected as well as being Enemy's
// grandchild, and it must be destroyed only once.
TEST_F(EditorCommandsTest, DestroyingASelectedParentTakesItsChildrenOffTheList)
{
  GameObject* enemy = Make("Enemy");
  GameObject* face = Make("Face");
  GameObject* eye = Make("Eye");
  GameObject* crate = Make("Crate");
  // Parent links are set by hand before the first frame, so the frame sees the hierarchy Enemy →
  // Face → Eye.
  face->mParent = enemy;
  eye->mParent = face;
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(enemy);
  Select(eye);  // a grandchild selected as well goes once
  EditorCommandQueue::Post(&Command_DestroySelectedGameObjects, nullptr);
  PumpOnly();
  RunStateFrame();
  EXPECT_EQ(Live(state), std::vector<GameObject*>{crate});
  EXPECT_EQ(RowNames(), (Names{"Crate"}));
}

// Each selected object gets its own copy record. With two selected, the live count goes from 2 to
// 4 within the same pump.
TEST_F(EditorCommandsTest, DuplicateSelectedPostsOneCopyPerObject)
{
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(a);
  Select(b);
  EditorCommandQueue::Post(&Command_DuplicateSelectedGameObjects, nullptr);
  PumpOnly();  // the copies are made in this pump; each refresh waits a frame
  EXPECT_EQ(Live(state).size(), 4u);
  RunStateFrame();
  EXPECT_EQ(RowNames(), (Names{"a", "a", "b", "b"}));
}

// A request with no target and a request whose target was deleted each log the same line at level
// 0. Only the valid request renames anything.
TEST_F(EditorCommandsTest, RenameTakesTheNameAndEveryBadRequestOnlyLogs)
{
  GameObject* target = Make("Old");
  GameObject* gone = Make("Gone");
  RunStateFrame();
  Destroy(gone);
  RunStateFrame();

  // The request is heap-allocated and handed over with the record;
  // ARequestIsFreedHoweverItsRecordEnds checks that such requests are released.
  EditorCommandQueue::Post(&Command_RenameSelectedGameObject, new RenameRequest{"New", target});
  EditorCommandQueue::Post(&Command_RenameSelectedGameObject, nullptr);
  EditorCommandQueue::Post(&Command_RenameSelectedGameObject, new RenameRequest{"Ghost", gone});
  // Posted last. The rows already show "New" after this single pump, with no frame in between.
  EditorCommandQueue::PostListRefresh();
  PumpOnly();
  EXPECT_EQ(target->GetName(), "New");
  EXPECT_EQ(LinesAt("GameObject to rename not found", 0), 2) << log->All();
  EXPECT_EQ(RowNames(), (Names{"New"}));
}

// Destroy records for a gone object and for null each log at level 3, so 2 lines are expected.
TEST_F(EditorCommandsTest, DestroyRecordForAnObjectThatIsGoneOnlyLogs)
{
  GameObject* gone = Make("Gone");
  RunStateFrame();
  Destroy(gone);
  RunStateFrame();
  EditorCommandQueue::Post(&Command_DestroyGameObject, gone);
  EditorCommandQueue::Post(&Command_DestroyGameObject, nullptr);
  PumpOnly();
  EXPECT_EQ(LinesAt("Game object to destroy not found", 3), 2) << log->All();
}

// ---------------------------------------------------------------- components
TEST_F(EditorCommandsTest, RemoveButtonClickedTwiceInOneFrameDeletesTheComponentOnce)
{
  // The light is placed first so that it becomes the inspector's first node (index 0).
  GameObject* object = Make("Lamp");
  object->AddComponent<CLight>();
  object->AddComponent<CSound>();
  RunStateFrame();
  state->RebuildPropertyTable();
  inspector->Rebuild(object);
  ASSERT_EQ(inspector->mComponentNodes.size(), 3);  // CLight, CSound, CTransform
  ComponentNode* lightNode = inspector->mComponentNodes[0];
  ASSERT_EQ(lightNode->mLabel.getText(), "CLight");

  lightNode->buttonClicked(&lightNode->mRemoveButton);
  lightNode->buttonClicked(&lightNode->mRemoveButton);
  // Each click queues four records, so two clicks leave eight waiting.
  EXPECT_EQ(DeferredCallQueue::GetQueue().size(), 8u);

  PumpOnly();  // node removed, component detached; the second click's records wait
  EXPECT_FALSE(object->HasComponentByName("CLight"));
  EXPECT_EQ(inspector->mComponentNodes.size(), 2);
  RunStateFrame();  // the update deletes the light; the second click's removal finds nothing
  std::vector<Component*> lights;
  // Either a false return or an empty result means no light is left in the state's table.
  EXPECT_FALSE(state->GetComponentsOfType("CLight", lights) && !lights.empty());
  RunStateFrame();  // the second rebuild
  EXPECT_TRUE(DeferredCallQueue::IsEmpty());
  ASSERT_EQ(inspector->mComponentNodes.size(), 2);
  EXPECT_EQ(inspector->mComponentNodes[0]->mLabel.getText(), "CSound");
  // Two nodes of three value editors each: CSound's and CTransform's.
  EXPECT_EQ(inspector->getHeight(), 5 + 2 * (30 + 3 * 25 + 10 + 5));
}

// The component belongs to the lower state while a different state is on top. The removal is
// queued on the top state's list, and the top state's next frame deletes it.
TEST_F(EditorCommandsTest, DestroyingAComponentOfALowerStateClearsThatStatesTable)
{
  GameObject* lower = Make("Below");
  CSound* sound = lower->AddComponent<CSound>();
  RunStateFrame();
  state->RebuildPropertyTable();
  // From here on, the pushed state is the active one.
  BlankState* top = PushState("above");
  Make("Above");

  EditorCommandQueue::Post(&Command_DestroyComponent, sound);
  EditorCommandQueue::Post(&Command_DestroyComponent, sound);  // a second record finds nothing
  PumpOnly();
  EXPECT_FALSE(lower->HasComponentByName("CSound"));
  std::vector<Component*> sounds;
  EXPECT_FALSE(state->GetComponentsOfType("CSound", sounds) && !sounds.empty());
  EXPECT_EQ(top->mComponentRemovalQueue, std::vector<Component*>{sound});
  RunStateFrame();  // the top state deletes it
  EXPECT_TRUE(top->mComponentRemovalQueue.empty());

  // Once the top state is popped, the lower state runs again. Its property table must not still
  // list the sound that was deleted.
  GSM::GetInstance()->RemoveState(top);  // back to the lower state: nothing dangles
  RunStateFrame();
  EXPECT_FALSE(state->GetComponentsOfType("CSound", sounds) && !sounds.empty());
}

// With no state on the stack, both handlers return without touching anything and without logging.
TEST_F(EditorCommandsTest, DestroyComponentWithAnEmptyStackDoesNothing)
{
  // A component on the test's own stack that was never added to any object.
  CSound orphan;
  ClearStateStack();
  EditorCommandQueue::Post(&Command_DestroyComponent, &orphan);
  EditorCommandQueue::Post(&Command_RebuildStateLists, nullptr);
  PumpOnly();
  EXPECT_TRUE(log->All().empty()) << log->All();
}

// Node heights are 30 + 25 per value editor + 10. That gives CLight 30 + 6·25 + 10 = 190 and
// CTransform 30 + 3·25 + 10 = 115. With a 5-pixel margin before, between and after the nodes, the
// inspector is 5 + 190 + 5 + 115 + 5 = 320 high.
TEST_F(EditorCommandsTest, RefreshComponentsRebuildsForAnObjectAndClearsForNullKeepingTheSize)
{
  GameObject* object = Make("Lamp");
  object->AddComponent<CLight>();
  RunStateFrame();
  EditorCommandQueue::Post(&Command_RefreshGameObjectComponents, object);
  PumpOnly();
  ASSERT_EQ(inspector->mComponentNodes.size(), 2);
  // CLight's six value editors, then CTransform's three.
  EXPECT_EQ(inspector->mComponentNodes[1]->getBounds(), juce::Rectangle<int>(5, 5 + 190 + 5, 250, 115));
  const int height = inspector->getHeight();
  EXPECT_EQ(height, 5 + 190 + 5 + 115 + 5);

  // A null object clears every node but leaves the inspector's height as it was.
  EditorCommandQueue::Post(&Command_RefreshGameObjectComponents, nullptr);
  PumpOnly();
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());
  EXPECT_EQ(inspector->getHeight(), height);

  // A node no longer in the list is left alone; the others keep their places.
  inspector->Rebuild(object);
  ComponentNode* first = inspector->mComponentNodes[0];
  const juce::Rectangle<int> secondPlace = inspector->mComponentNodes[1]->getBounds();
  // The second record finds the node no longer listed and leaves everything as it is. Only the
  // first record removes it.
  EditorCommandQueue::Post(&Command_RemoveComponentNode, first);
  EditorCommandQueue::Post(&Command_RemoveComponentNode, first);
  PumpOnly();
  ASSERT_EQ(inspector->mComponentNodes.size(), 1);
  EXPECT_EQ(inspector->mComponentNodes[0]->getBounds(), secondPlace);
}

// The script name is attached even though no such file exists. A null request and a request for a
// component not on any live object each log at level 3.
TEST_F(EditorCommandsTest, AddScriptsAttachesToALiveComponentAndLogsOtherwise)
{
  GameObject* object = Make("Scripted");
  CScript* script = object->AddComponent<CScript>();
  CScript detached;
  RunStateFrame();
  EditorCommandQueue::Post(&Command_AddScripts, new AddScriptRequest{"NoSuchScript.as", script});
  EditorCommandQueue::Post(&Command_AddScripts, nullptr);
  EditorCommandQueue::Post(&Command_AddScripts, new AddScriptRequest{"Other.as", &detached});
  PumpOnly();
  ASSERT_EQ(script->scripts.size(), 1u);
  EXPECT_EQ(script->scripts.front()->scriptName, "NoSuchScript.as");
  EXPECT_TRUE(detached.scripts.empty());
  EXPECT_EQ(LinesAt("ERROR: Script Component not found", 3), 2) << log->All();
}

// How a waiting request's record ends.
enum class RecordEnd
{
  kRun,                   // its objects went meanwhile: the handlers only log
  kDiscardedByMapLoad,    // the map-load handler clears the queue
  kDiscardedDuringAPump,  // a map load run by the same pump clears it
};

// Does to the queue what the map-load handler does: it drops every waiting record, including any
// posted after it in the same pump.
void ClearQueueAsAMapLoad(void*) { DeferredCallQueue::Clear(); }

// A rename and an add-script request, each carrying a name far larger than
// anything else the test allocates, must be freed once their records have
// ended, however they ended. A double free would stop the test at once.
TEST_F(EditorCommandsTest, ARequestIsFreedHoweverItsRecordEnds)
{
  // 4 << 20 is 4,194,304 bytes per name. The two requests together add about 8 MiB, so a rise
  // above 1.5·kBig shows both were allocated, and a rise below 0.5·kBig afterwards shows both were
  // released.
  constexpr size_t kBig = size_t{4} << 20;
  // The bystander stays alive through all three rounds, so the follow-up command always has a
  // valid target.
  GameObject* bystander = Make("Bystander");
  for (const RecordEnd end : {RecordEnd::kRun, RecordEnd::kDiscardedByMapLoad, RecordEnd::kDiscardedDuringAPump})
  {
    SCOPED_TRACE(static_cast<int>(end));
    GameObject* object = Make("Scripted");
    CScript* script = object->AddComponent<CScript>();
    RunStateFrame();
    // The baseline is read after the frame, so allocations made by the frame itself are not
    // counted.
    const double before = HeapInUse();
    // Posted ahead of the requests, so during the pump it runs first and clears their records
    // before they can run.
    if (end == RecordEnd::kDiscardedDuringAPump)
      EditorCommandQueue::Post(&ClearQueueAsAMapLoad, nullptr);
    EditorCommandQueue::PostRename(std::string(kBig, 'n'), ObjectRef::Of(object));
    EditorCommandQueue::PostAddScript(std::string(kBig, 's'), ComponentRef::Of(script));
    EXPECT_GT(HeapInUse() - before, 1.5 * kBig);
    switch (end)
    {
      case RecordEnd::kRun:
        // The target goes before its records run. The handlers then only log, and this is the only
        // round in which they run at all.
        Destroy(object);
        RunStateFrame();
        break;
      case RecordEnd::kDiscardedByMapLoad:
        DeferredCallQueue::Clear();
        break;
      case RecordEnd::kDiscardedDuringAPump:
        PumpOnly();
        break;
    }
    // The editor's next command, as after any map load.
    EditorCommandQueue::PostForObject(&Command_DoNothing, bystander);
    PumpOnly();
    // Whichever way the record ended, both big names must have been released by now.
    EXPECT_LT(HeapInUse() - before, 0.5 * kBig);
  }
  // Only the kRun round reaches the handlers, so each message is logged exactly once across all
  // three rounds.
  EXPECT_EQ(LinesAt("GameObject to rename not found", 0), 1) << log->All();
  EXPECT_EQ(LinesAt("ERROR: Script Component not found", 3), 1) << log->All();
  // One left waiting at the process end is freed with the editor's queue
  // then (the leak checker of the sanitizer build looks).
  EditorCommandQueue::PostRename("Last", ObjectRef::Of(bystander));
}

// The light is added after the frame, and the table and both flags are reset by hand, so anything
// they report afterwards must come from the handler.
TEST_F(EditorCommandsTest, RebuildStateListsSetsBothFlagsAndRebuildsTheTable)
{
  GameObject* object = Make("Lamp");
  RunStateFrame();
  object->AddComponent<CLight>();
  state->mPropertyTable.clear();
  state->mObjectsAdded = state->mObjectsRemoved = false;
  EditorCommandQueue::Post(&Command_RebuildStateLists, nullptr);
  PumpOnly();
  EXPECT_TRUE(state->mObjectsAdded);
  EXPECT_TRUE(state->mObjectsRemoved);
  std::vector<Component*> lights;
  ASSERT_TRUE(state->GetComponentsOfType("CLight", lights));
  EXPECT_EQ(lights.size(), 1u);
}

// ---------------------------------------------------------------- barriers
std::vector<std::string> gRan;
// Appends to gRan, which shows the order in which records actually ran.
void RecordA(void*) { gRan.push_back("A"); }
void RecordC(void*) { gRan.push_back("C"); }
// Runs during a pump. The record it posts before the barrier still runs in that same pump, while
// the one posted behind the barrier waits for the next frame.
void PostsBeforeAndBehindABarrier(void*)
{
  gRan.push_back("handler");
  EditorCommandQueue::Post(&RecordA, nullptr);
  EditorCommandQueue::PostBarrier();
  EditorCommandQueue::Post(&RecordC, nullptr);
}

TEST_F(EditorCommandsTest, RecordsAHandlerPostsRunInTheSamePumpUntilABarrier)
{
  // gRan is global and outlives each test, so it is cleared first.
  gRan.clear();
  EditorCommandQueue::Post(&PostsBeforeAndBehindABarrier, nullptr);
  PumpOnly();
  EXPECT_EQ(gRan, (Names{"handler", "A"}));
  RunStateFrame();
  EXPECT_EQ(gRan, (Names{"handler", "A", "C"}));
}

// ------------------------------------------------------- the active state
TEST_F(EditorCommandsTest, AStateChangeClearsTheInspectorAndListsTheNewState)
{
  // The object is given a component so that the inspector has nodes to clear later.
  GameObject* old = Make("Old");
  old->AddComponent<CLight>();
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(old);
  inspector->Rebuild(old);
  ASSERT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), old);

  // As a map load does: the old state goes, a new one comes.
  GSM::GetInstance()->RemoveState(state);
  // Removing the state empties the inspector at once, without waiting for a queued record.
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());
  EXPECT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), nullptr);  // its row stays, inert
  // The fixture's `state` is pointed at the new state so that Make, Live and the frames act on it.
  state = PushState("next map");

  // Records still holding the old pointers do nothing harmful. (Pointers are
  // compared, not read: an object made later at the same address would pass.)
  EditorCommandQueue::Post(&Command_RefreshGameObjectComponents, old);
  EditorCommandQueue::Post(&Command_DestroyGameObject, old);
  EditorCommandQueue::Post(&Command_RenameSelectedGameObject, new RenameRequest{"x", old});
  EditorCommandQueue::Post(&Command_MakeNewGameObject, old);
  // Created before the pump so that it captures the warning raised by the duplicate record.
  ScriptedDialogs dialogs;
  PumpOnly();
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());
  EXPECT_EQ(LinesAt("Game object to destroy not found", 3), 1);
  EXPECT_EQ(LinesAt("GameObject to rename not found", 0), 1);
  // That single warning comes from the duplicate record of the old object.
  EXPECT_EQ(dialogs.mWarnings.size(), 1u);
  EXPECT_TRUE(Live(state).empty());

  Make("New");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  EXPECT_EQ(RowNames(), (Names{"New"}));
}

// While a load runs on another thread, every selection read comes back empty. The selection
// returns once the load object's scope ends.
TEST_F(EditorCommandsTest, SelectionIsWithheldWhileAnotherThreadLoadsAMap)
{
  GameObject* object = Make("Crate");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(object);
  EXPECT_EQ(GetEditorSelectedGameObject(StateReadGuard()), object);

  {
    // Lives only for this block, and the selection is withheld only during that time.
    const MapLoadOnAnotherThread load;
    std::list<GameObject*> selected;
    hierarchy->GetSelectedGameObjects(StateReadGuard(), selected);
    EXPECT_EQ(GetEditorSelectedGameObject(StateReadGuard()), nullptr);
    EXPECT_TRUE(selected.empty());
  }
  EXPECT_EQ(GetEditorSelectedGameObject(StateReadGuard()), object);
}

// With the panels cleared, there is no selection. The destroy and duplicate commands therefore
// leave the single object alone, and the refresh commands have nothing to update.
TEST_F(EditorCommandsTest, WithoutPanelsTheCommandsThatNeedThemDoNothing)
{
  GameObject* object = Make("Crate");
  RunStateFrame();
  EditorPanels::Clear();
  EXPECT_EQ(GetEditorSelectedGameObject(StateReadGuard()), nullptr);
  for (auto handler :
       {&Command_RefreshGameObjectList, &Command_RefreshGameObjectComponents, &Command_RemoveComponentNode,
        &Command_DestroySelectedGameObjects, &Command_DuplicateSelectedGameObjects})
    EditorCommandQueue::Post(handler, nullptr);
  // An explicit object still finds no inspector to rebuild.
  EditorCommandQueue::Post(&Command_RefreshGameObjectComponents, object);
  PumpOnly();
  RunStateFrame();
  // Nothing was destroyed or copied, so only the original object is left alive.
  EXPECT_EQ(Live(state), std::vector<GameObject*>{object});
}
}  // namespace
