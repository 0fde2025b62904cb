// A large selection's commands: every object gets its record, in the order
// of the selection, and records discarded by a map load stay discarded while
// the ones posted after it run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommands.h"
#include "editor/StateReadGuard.h"

namespace
{
constexpr int kObjects = 2000;

std::string NameOf(int i)
{
  char name[16];
  std::snprintf(name, sizeof name, "Obj %05d", i);
  return name;
}

class LargeSelectionTest : public EditorTest
{
protected:
  // kObjects listed objects, every row selected.
  std::vector<GameObject*> ListAllSelected()
  {
    std::vector<GameObject*> objects;
    for (int i = 0; i < kObjects; ++i)
      objects.push_back(Make(NameOf(i)));
    RunStateFrame();
    hierarchy->RefreshGameObjectList();
    for (HierarchyTreeItem* row : hierarchy->mRows)
      row->setSelected(true, false);
    return objects;
  }
  // The names of the live objects in the order they were made (by id).
  std::vector<std::string> NamesByID() const
  {
    std::vector<GameObject*> live = state->mManagedObjects.LiveList();
    std::sort(live.begin(), live.end(), [](GameObject* a, GameObject* b) { return a->GetID() < b->GetID(); });
    std::vector<std::string> names;
    for (GameObject* object : live)
      names.push_back(object->GetName());
    return names;
  }
  static int Marked(const std::vector<GameObject*>& objects, size_t from, size_t to)
  {
    return static_cast<int>(std::count_if(objects.begin() + from, objects.begin() + to,
                                          [](GameObject* object) { return object->mMarkedForDestroy; }));
  }
};

TEST_F(LargeSelectionTest, DeletingEveryObjectPostsOneRecordEachAndClearsTheList)
{
  const std::vector<GameObject*> objects = ListAllSelected();
  std::list<GameObject*> selected;
  hierarchy->GetSelectedGameObjects(StateReadGuard(), selected);
  ASSERT_EQ(selected.size(), static_cast<size_t>(kObjects));

  Command_DestroySelectedGameObjects(nullptr);
  EXPECT_EQ(WaitingCallsTo(&Command_DestroyGameObject), kObjects);
  EXPECT_EQ(WaitingRecords(), static_cast<size_t>(kObjects) + 2);  // and a barrier and a refresh
  PumpOnly();
  EXPECT_EQ(Marked(objects, 0, objects.size()), kObjects);
  RunStateFrame();
  EXPECT_EQ(state->mManagedObjects.Count(), 0u);
  EXPECT_TRUE(RowNames().empty());
  EXPECT_EQ(WaitingRecords(), 0u);
}

TEST_F(LargeSelectionTest, DuplicatingEveryObjectCopiesEachOnceInSelectionOrder)
{
  ListAllSelected();
  std::list<GameObject*> selected;
  hierarchy->GetSelectedGameObjects(StateReadGuard(), selected);
  std::vector<std::string> expected = NamesByID();
  for (GameObject* object : selected)  // the copies come in the order of the selection
    expected.push_back(object->GetName());

  Command_DuplicateSelectedGameObjects(nullptr);
  EXPECT_EQ(WaitingCallsTo(&Command_MakeNewGameObject), kObjects);
  PumpOnly();
  EXPECT_EQ(NamesByID(), expected);
  RunStateFrame();
  EXPECT_EQ(RowNames().size(), 2u * kObjects);
}

// A map load discards every waiting record; the checked calls behind them
// never run, also when the load happens in the middle of a pump and more
// commands are posted after it.
struct DiscardCase
{
  const char* name;
  bool duringPump;  // discarded by a record that runs, which then posts the second half
};

class DiscardedRecordsTest : public LargeSelectionTest, public ::testing::WithParamInterface<DiscardCase>
{};

std::vector<GameObject*>* gSecondHalf = nullptr;

void DiscardThenDestroySecondHalf(void*)
{
  DeferredCallQueue::Clear();
  for (GameObject* object : *gSecondHalf)
    EditorCommandQueue::PostForObject(&Command_DestroyGameObject, object);
}

TEST_P(DiscardedRecordsTest, OnlyTheRecordsPostedAfterTheDiscardRun)
{
  const std::vector<GameObject*> objects = ListAllSelected();
  const size_t half = objects.size() / 2;
  std::vector<GameObject*> secondHalf(objects.begin() + half, objects.end());
  gSecondHalf = &secondHalf;

  if (GetParam().duringPump)
    EditorCommandQueue::Post(&DiscardThenDestroySecondHalf, nullptr);
  for (size_t i = 0; i < half; ++i)
    EditorCommandQueue::PostForObject(&Command_DestroyGameObject, objects[i]);
  if (!GetParam().duringPump)
  {
    DeferredCallQueue::Clear();
    EXPECT_EQ(WaitingCallsTo(&Command_DestroyGameObject), 0);
    DiscardThenDestroySecondHalf(nullptr);
    EXPECT_EQ(WaitingCallsTo(&Command_DestroyGameObject), static_cast<int>(secondHalf.size()));
  }
  PumpOnly();
  PumpOnly();
  gSecondHalf = nullptr;

  EXPECT_EQ(Marked(objects, 0, half), 0);
  EXPECT_EQ(Marked(objects, half, objects.size()), static_cast<int>(objects.size() - half));
  EXPECT_EQ(WaitingRecords(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Discards, DiscardedRecordsTest,
                         ::testing::Values(DiscardCase{"BetweenFrames", false}, DiscardCase{"DuringAPump", true}),
                         [](const ::testing::TestParamInfo<DiscardCase>& info) { return info.param.name; });
}  // namespace
