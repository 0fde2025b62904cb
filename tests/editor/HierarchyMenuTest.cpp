// Clicks on the hierarchy's rows: the inspector on a left click, the object
// menu on a right click (answered through the dialog seam), then the queue
// pumped and frames run.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ScriptedDialogs.h"
#include "editor/EditorCommands.h"
#include "editor/EditorHooks.h"
#include "editor/StateReadGuard.h"
#include "objects/CTransform.h"
#include "render/CLight.h"
#include "services/InputManager.h"

namespace
{
using Names = std::vector<std::string>;
using Texts = std::vector<juce::String>;

const Texts kFullMenu = {"Create Prefab From Object(s)",
                         "Duplicate Object(s)",
                         "Rename Object",
                         "-",
                         "Delete Object",
                         "-",
                         "Refresh",
                         "Sort by Name"};

class HierarchyMenuTest : public EditorTest
{
protected:
  // Objects listed after a frame and a refresh.
  std::vector<GameObject*> Listed(const Names& names)
  {
    std::vector<GameObject*> objects;
    for (const std::string& name : names)
      objects.push_back(Make(name));
    RunStateFrame();
    hierarchy->RefreshGameObjectList();
    return objects;
  }
  void RightClick(const GameObject* object) { RowOf(object)->itemClicked(ClickOn(hierarchy.get(), kRightButton)); }
  void LeftClick(const GameObject* object) { RowOf(object)->itemClicked(ClickOn(hierarchy.get(), kLeftButton)); }

  ScriptedDialogs dialogs;
};

TEST_F(HierarchyMenuTest, ALeftClickShowsTheObjectInTheInspectorAtTheNextPump)
{
  auto objects = Listed({"Lamp"});
  objects[0]->AddComponent<CLight>();
  LeftClick(objects[0]);
  EXPECT_EQ(WaitingCallsTo(&Command_RefreshGameObjectComponents), 1);
  EXPECT_EQ(WaitingCallsTo(&Command_DoNothing), 1);  // the select notice
  EXPECT_TRUE(dialogs.mMenus.empty());
  PumpOnly();
  ASSERT_EQ(inspector->mComponentNodes.size(), 2);
  EXPECT_EQ(inspector->mComponentNodes[0]->mLabel.getText(), "CLight");
}

TEST_F(HierarchyMenuTest, TheMenuOffersRenameOnlyForOneSelectedRowAndActsOncePerSelectedRow)
{
  auto objects = Listed({"Crate", "Barrel"});
  Select(objects[0]);
  RightClick(objects[0]);
  Select(objects[1]);
  dialogs.ChooseNext(HierarchyTreeItem::kDuplicate);
  RightClick(objects[0]);
  ASSERT_EQ(dialogs.mMenus.size(), 2u);
  EXPECT_EQ(dialogs.mMenus[0], kFullMenu);
  Texts withoutRename = kFullMenu;
  withoutRename.erase(withoutRename.begin() + 2);
  EXPECT_EQ(dialogs.mMenus[1], withoutRename);

  EXPECT_EQ(WaitingCallsTo(&Command_MakeNewGameObject), 2);
  PumpOnly();
  RunStateFrame();  // the copies are adopted, then listed
  EXPECT_EQ(RowNames(), (Names{"Barrel", "Barrel", "Crate", "Crate"}));
}

// "Duplicate Object(s)" copies each selected object alone: the copy of a child
// has no parent and stands at the child's own position, counted from the
// world's origin now; the copy of its parent has no children.
TEST_F(HierarchyMenuTest, DuplicateOfAChildMakesARootAtItsOwnPositionAndOfAParentNoChildren)
{
  auto objects = Listed({"Enemy", "Face"});
  GameObject* enemy = objects[0];
  GameObject* face = objects[1];
  face->mParent = enemy;
  enemy->transform->position = {2.0f, 1.0f, 0.0f};
  face->transform->position = {1.0f, 0.0f, 0.0f};
  Select(enemy);
  Select(face);
  dialogs.ChooseNext(HierarchyTreeItem::kDuplicate);
  RightClick(face);
  PumpOnly();
  RunStateFrame();
  ASSERT_EQ(RowNames(), (Names{"Enemy", "Enemy", "Face", "Face"}));

  GameObject* enemyCopy = nullptr;
  GameObject* faceCopy = nullptr;
  for (GameObject* obj : state->mManagedObjects.LiveList())
  {
    if (obj != enemy && obj->GetName() == "Enemy")
      enemyCopy = obj;
    if (obj != face && obj->GetName() == "Face")
      faceCopy = obj;
  }
  ASSERT_NE(enemyCopy, nullptr);
  ASSERT_NE(faceCopy, nullptr);
  EXPECT_EQ(faceCopy->mParent, nullptr);
  EXPECT_EQ(faceCopy->transform->GetGlobalPosition().x, 1.0f);
  EXPECT_EQ(faceCopy->transform->GetGlobalPosition().y, 0.0f);
  EXPECT_EQ(enemyCopy->mParent, nullptr);
  for (GameObject* obj : state->mManagedObjects.LiveList())
    EXPECT_NE(obj->mParent, enemyCopy) << obj->GetName();
  EXPECT_EQ(face->mParent, enemy);
}

TEST_F(HierarchyMenuTest, RenameAsksWithTheCurrentNameAndAnEmptyAnswerChangesNothing)
{
  auto objects = Listed({"Crate"});
  Select(objects[0]);
  dialogs.ChooseNext(HierarchyTreeItem::kRename);
  dialogs.TypeNext("");
  RightClick(objects[0]);
  ASSERT_EQ(dialogs.mPrompts.size(), 1u);
  EXPECT_EQ(dialogs.mPrompts[0].title, "Rename Object");
  EXPECT_EQ(dialogs.mPrompts[0].message, "Enter Object Name");
  EXPECT_EQ(dialogs.mPrompts[0].initialText, "Crate");
  EXPECT_EQ(WaitingRecords(), 0u);

  dialogs.ChooseNext(HierarchyTreeItem::kRename);
  dialogs.TypeNext(juce::String::fromUTF8("Kiste \xc3\xa4"));
  RightClick(objects[0]);
  EXPECT_EQ(WaitingCallsTo(&Command_RenameSelectedGameObject), 1);
  PumpOnly();  // the rename, then the refresh behind it
  EXPECT_EQ(objects[0]->GetName(), "Kiste \xc3\xa4");
  EXPECT_EQ(RowNames(), (Names{"Kiste \xc3\xa4"}));
  EXPECT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), objects[0]);
}

TEST_F(HierarchyMenuTest, DeleteEmptiesTheInspectorAtOnceAndTheRowGoesAfterTheNextFrame)
{
  auto objects = Listed({"Crate", "Barrel"});
  inspector->Rebuild(objects[0]);
  Select(objects[0]);
  dialogs.ChooseNext(HierarchyTreeItem::kDelete);
  RightClick(objects[0]);
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());
  EXPECT_EQ(WaitingRecords(), 3u);  // destroy, barrier, refresh
  PumpOnly();
  EXPECT_EQ(RowNames(), (Names{"Barrel", "Crate"}));
  RunStateFrame();
  EXPECT_EQ(RowNames(), (Names{"Barrel"}));
}

TEST_F(HierarchyMenuTest, RefreshAndSortActOncePerSelectedRow)
{
  auto objects = Listed({"b", "a"});
  Select(objects[0]);
  Select(objects[1]);
  dialogs.ChooseNext(HierarchyTreeItem::kRefresh);
  RightClick(objects[1]);
  EXPECT_EQ(WaitingCallsTo(&Command_RefreshGameObjectList), 2);
  DeferredCallQueue::Clear();

  objects[0]->SetName("c");  // rows keep their old names until a refresh
  RowOf(objects[1])->mName = "d";
  dialogs.ChooseNext(HierarchyTreeItem::kSortByName);
  RightClick(objects[1]);
  EXPECT_EQ(RowNames(), (Names{"b", "d"}));
  EXPECT_EQ(WaitingRecords(), 0u);
}

TEST_F(HierarchyMenuTest, ASelectedRowWhoseObjectIsGoneIsReportedAndTheOthersStillAct)
{
  auto objects = Listed({"kept", "gone"});
  Select(objects[0]);
  Select(objects[1]);
  Destroy(objects[1]);
  RunStateFrame();  // deleted, and no refresh since
  dialogs.ChooseNext(HierarchyTreeItem::kDuplicate);
  RightClick(objects[0]);
  EXPECT_EQ(log->Count("ERROR: Selected game object invalid, operation did not complete"), 1);
  EXPECT_EQ(WaitingCallsTo(&Command_MakeNewGameObject), 1);
}

TEST_F(HierarchyMenuTest, TheGameInputIsOffAndLockThreeHeldWhileTheMenuIsOpen)
{
  auto objects = Listed({"Crate"});
  Select(objects[0]);
  InputManager* input = InputManager::GetInstance();
  const bool wasActive = input->mIsActive;
  input->mIsActive = true;
  bool activeDuringMenu = true, lockFreeDuringMenu = true;
  dialogs.AnswerNextMenu([&](juce::PopupMenu&) {
    activeDuringMenu = input->mIsActive;
    lockFreeDuringMenu = FreeForOtherThreads(3);
    return HierarchyTreeItem::kRename;
  });
  bool lockFreeDuringPrompt = true;
  dialogs.AnswerNextPrompt([&] {
    lockFreeDuringPrompt = FreeForOtherThreads(3);
    return juce::String("Box");
  });
  RightClick(objects[0]);
  EXPECT_FALSE(activeDuringMenu);
  EXPECT_FALSE(lockFreeDuringMenu);
  EXPECT_FALSE(lockFreeDuringPrompt);  // held until the whole action is done
  EXPECT_TRUE(input->mIsActive);
  EXPECT_TRUE(FreeForOtherThreads(3));
  PumpOnly();  // the rename takes its request

  // Input that was off before the click stays off.
  input->mIsActive = false;
  RightClick(objects[0]);
  EXPECT_FALSE(input->mIsActive);
  input->mIsActive = wasActive;
}

TEST_F(HierarchyMenuTest, ClicksAreIgnoredWhileAnotherThreadLoadsAMap)
{
  auto objects = Listed({"Crate"});
  Select(objects[0]);
  {
    MapLoadOnAnotherThread load;
    LeftClick(objects[0]);
    dialogs.ChooseNext(HierarchyTreeItem::kRefresh);
    RightClick(objects[0]);
    EXPECT_EQ(WaitingRecords(), 0u);
    EXPECT_TRUE(dialogs.mMenus.empty());
  }
  LeftClick(objects[0]);
  EXPECT_EQ(WaitingRecords(), 2u);
}

TEST_F(HierarchyMenuTest, RowsWithoutALiveObjectAreInert)
{
  // The root row has no object: no command, no menu, no lock.
  root->itemClicked(ClickOn(hierarchy.get(), kRightButton));

  // A row whose object was deleted since the last refresh.
  auto objects = Listed({"gone", "other"});
  Select(objects[0]);
  Destroy(objects[0]);
  RunStateFrame();
  HierarchyTreeItem* stale = RowOf(objects[0]);
  stale->itemClicked(ClickOn(hierarchy.get(), kLeftButton));
  stale->itemClicked(ClickOn(hierarchy.get(), kRightButton));

  // A map change that this panel has not heard of yet: the rows' objects
  // are in a state below the active one.
  GSM::SetStackChangedHook(nullptr);
  PushState("next map");
  LeftClick(objects[1]);
  RightClick(objects[1]);
  GSM::SetStackChangedHook(&OnActiveStateChanged);

  EXPECT_EQ(WaitingRecords(), 0u);
  EXPECT_TRUE(dialogs.mMenus.empty());
  EXPECT_TRUE(FreeForOtherThreads(3));
}
}  // namespace
