/*
 * Exercises a level state and the GSM stack that holds it, using the fixture's `state`, which
 * starts as the only entry on the stack. It covers a fresh state's defaults, the per-class
 * property table of components, the queue that frees removed components, pushing and removing
 * states, looking up objects by name, and the draw pass that rebuilds transforms.
 */
#include <gtest/gtest.h>

#include "ObjectsTestSupport.h"
#include "objects/CTransform.h"
#include "objects/ObjectHelper.h"

namespace
{

using BaseStateTest = StateFixture;

TEST_F(BaseStateTest, NewStateHasADiagonalCollisionTableAndNoObjects)
{
  BlankState fresh;
  // Each of the ten layers collides only with itself, so [3][3] is true and [3][4] is false.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      EXPECT_EQ(fresh.collisionTable[i][j], i == j);
  EXPECT_FALSE(fresh.active);
  EXPECT_TRUE(fresh.name.empty());
  std::vector<Component*> out;
  // With no objects at all, the lookup answers false instead of returning true with an empty list.
  EXPECT_FALSE(fresh.GetComponentsOfType("CTransform", out));
}

TEST_F(BaseStateTest, PropertyTableListsComponentsByClassAndRefusesDuplicates)
{
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  std::vector<Component*> out;
  // Each object made through the fixture lists its transform under "CTransform", in creation
  // order.
  ASSERT_TRUE(state->GetComponentsOfType("CTransform", out));
  EXPECT_EQ(out, (std::vector<Component*>{a->transform, b->transform}));
  // A class with no entries answers false, just as an empty state does.
  EXPECT_FALSE(state->GetComponentsOfType("CLight", out));

  // A refused duplicate is reported on stdout rather than in the log, and the table keeps its two
  // entries.
  testing::internal::CaptureStdout();
  state->AddToPropertyTable("CTransform", a->transform);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "duplicate property element inserted\n");
  ASSERT_TRUE(state->GetComponentsOfType("CTransform", out));
  EXPECT_EQ(out.size(), 2u);

  // After the table is emptied by hand, rebuilding it from the objects restores both transforms.
  state->mPropertyTable.clear();
  state->RebuildPropertyTable();
  ASSERT_TRUE(state->GetComponentsOfType("CTransform", out));
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(BaseStateTest, QueuedComponentMissingFromTheTableIsWarnedAndStillFreed)
{
  GameObject* a = Make("a");
  // This probe was never entered in the property table, so its removal warns, yet the queue still
  // frees it and ends up empty.
  auto* probe = new ProbeComponent();
  probe->myType = "ProbeComponent";
  probe->gameObject = a;
  int freedBefore = *ProbeComponent::freedCounter();
  state->QueueComponentRemoval(probe);
  state->RemoveFromPropertyTable();
  EXPECT_EQ(CountLogLinesEndingWith("WARNING: Component: [ProbeComponent, a] not found in property table"), 1);
  EXPECT_EQ(*ProbeComponent::freedCounter(), freedBefore + 1);
  EXPECT_TRUE(state->mComponentRemovalQueue.empty());
}

TEST_F(BaseStateTest, StackPushRemoveAndPreviousState)
{
  GSM* gsm = GSM::GetInstance();
  EXPECT_EQ(gsm->GetPreviousState(), nullptr);  // one state
  auto* second = new BlankState();
  gsm->PushState(second);
  EXPECT_EQ(gsm->GetTopState(), second);
  EXPECT_EQ(gsm->GetPreviousState(), state);
  gsm->PushState(state);  // the top is also the bottom entry
  EXPECT_EQ(gsm->GetPreviousState(), nullptr);
  // Popping by hand undoes the extra push, leaving only state and second for RemoveState to act
  // on.
  gsm->mStates.pop_back();

  gsm->RemoveState(second);
  EXPECT_EQ(gsm->mStates, (std::vector<BaseState*>{state}));
  EXPECT_EQ(gsm->GetTopState(), state);
}

TEST_F(BaseStateTest, RemovingAStateFreesEveryComponentOfItsObjects)
{
  GSM* gsm = GSM::GetInstance();
  auto* level = new BlankState();
  gsm->PushState(level);
  GameObject* obj = level->mManagedObjects.Create(level, true, "obj");
  auto* probe = new ProbeComponent();
  obj->AddComponent(probe, true, "ProbeComponent");
  // This unmanaged object never joins the level because no Update runs, yet removing the level
  // still frees its component, which makes two frees in all.
  auto* loose = new GameObject("loose", level, false);
  loose->AddComponent(new ProbeComponent(), true, "ProbeComponent");
  int freedBefore = *ProbeComponent::freedCounter();
  gsm->RemoveState(level);
  EXPECT_EQ(*ProbeComponent::freedCounter(), freedBefore + 2);
  EXPECT_EQ(gsm->GetTopState(), state);
}

TEST_F(BaseStateTest, ObjectByNameSearchesTheTopStatesManagedObjects)
{
  GameObject* target = Make("target");
  Make("target");  // a second of that name: the first in live-set order wins
  GameObject* found = ObjectHelper::GetGameObjectByName("target", true);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, *state->mManagedObjects.Live().begin());
  (void)target;
  // After Update the unmanaged object has joined the level, but the name lookup searches only
  // managed objects.
  new GameObject("loose", state, false);
  state->Update();
  EXPECT_EQ(ObjectHelper::GetGameObjectByName("loose", true), nullptr);
  EXPECT_EQ(CountLogLinesEndingWith("Object not found: loose"), 1);
  EXPECT_EQ(ObjectHelper::GetGameObjectByName("nobody", false), nullptr);
  EXPECT_EQ(CountLogLinesEndingWith("Object not found: nobody"), 0);
}

TEST_F(BaseStateTest, DrawRebuildsEveryTransform)
{
  GameObject* obj = Make("obj");
  obj->transform->position = XMFLOAT3(4, 5, 6);
  // The translation row _41 to _43 of the world matrix carries the position once the draw pass has
  // rebuilt it.
  GSM::GetInstance()->Draw();
  EXPECT_EQ(obj->transform->mWorld._41, 4.0f);
  EXPECT_EQ(obj->transform->mWorld._43, 6.0f);
}

}  // namespace
