// The hierarchy's rows follow the active state; its selection answers the
// commands and the particle emitter's refresh.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "core/FrameController.h"
#include "editor/EditorHooks.h"
#include "editor/StateReadGuard.h"
#include "objects/CTransform.h"
#include "render/CParticleEmitter.h"

namespace
{
using Names = std::vector<std::string>;

// Adds nothing of its own; the objects, frames, hierarchy panel and root row all come from
// EditorTest.
class HierarchyPanelTest : public EditorTest
{};

// Names compare case-sensitively, so "B" (66) sorts before "a" (97); rows with equal names follow
// the order their rows were made; the object built with false as its third argument gets no row.
TEST_F(HierarchyPanelTest, RowsSortByNameThenByAgeAndUnmanagedObjectsGetNone)
{
  GameObject* b = Make("b");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();  // b's row is the oldest
  GameObject* a1 = Make("a");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  GameObject* a2 = Make("a");
  Make("B");
  new GameObject("unmanaged", state, false);
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  EXPECT_EQ(RowNames(), (Names{"B", "a", "a", "b"}));
  auto row = [this](int i) { return static_cast<HierarchyTreeItem*>(root->getSubItem(i)); };
  EXPECT_EQ(row(1)->mGameObject, a1);  // the older row of the two "a"
  EXPECT_EQ(row(2)->mGameObject, a2);
  EXPECT_EQ(row(3)->mGameObject, b);
  // b's row was made at the first refresh, so it has the smallest serial.
  EXPECT_LT(row(3)->mSerial, row(1)->mSerial);
  EXPECT_EQ(HierarchyTreeItem::CompareElements(row(1), row(1)), 1);  // never 0
}

// The refresh drops the destroyed object's row, takes the new name from the surviving object and
// keeps that object selected; mRows shrinking to one shows the dropped row is gone from the
// panel's own list as well.
TEST_F(HierarchyPanelTest, RefreshDropsGoneObjectsRenamesTheRestAndKeepsTheSelection)
{
  GameObject* keep = Make("keep");
  GameObject* gone = Make("gone");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(keep);
  Select(gone);
  Destroy(gone);
  keep->SetName("kept");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  EXPECT_EQ(RowNames(), (Names{"kept"}));
  EXPECT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), keep);
  EXPECT_EQ(hierarchy->mRows.size(), 1u);
}

// The first selected object is z because z's row was made first, even though a was selected first
// and a is shown first.
TEST_F(HierarchyPanelTest, TheFirstSelectedIsTheFirstRowMadeNotTheFirstShown)
{
  GameObject* z = Make("z");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  GameObject* a = Make("a");
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  EXPECT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), nullptr);
  Select(a);
  Select(z);
  EXPECT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), z);
  // The list starts with a nullptr, so the expected result shows the selection being appended
  // after it, in the order the rows were made.
  std::list<GameObject*> selected{nullptr};
  hierarchy->GetSelectedGameObjects(StateReadGuard(), selected);  // appended behind what was there
  EXPECT_EQ(selected, (std::list<GameObject*>{nullptr, z, a}));
}

TEST_F(HierarchyPanelTest, ParticleEmittersOfObjectsNotSelectedLoseTheirParticlesOnRefresh)
{
  // A 0.1 s step gives each of the three frames time to emit, and the 5 s lifetime means no
  // particle dies before the check.
  FrameController::GetInstance()->mDeltaTime = 0.1f;
  auto emitterOn = [this](const char* name) {
    GameObject* object = Make(name);
    auto* emitter = object->AddComponent<CParticleEmitter>();
    emitter->mParticlesPerSecond = 100.0f;
    emitter->mMaxParticles = 10;
    emitter->mMinLifetime = emitter->mMaxLifetime = 5.0f;
    return std::make_pair(object, emitter);
  };
  auto [selected, kept] = emitterOn("selected");
  CParticleEmitter* killed = emitterOn("other").second;
  for (int i = 0; i < 3; ++i)
    RunStateFrame();
  hierarchy->RefreshGameObjectList();
  Select(selected);
  ASSERT_GT(kept->mCurrentParticleCount, 0);
  ASSERT_GT(killed->mCurrentParticleCount, 0);
  kept->Refresh();
  killed->Refresh();
  EXPECT_GT(kept->mCurrentParticleCount, 0);
  EXPECT_EQ(killed->mCurrentParticleCount, 0);

  // Once the panels are cleared, even the formerly selected object's emitter loses its particles
  // on refresh.
  EditorPanels::Clear();  // no panel: nothing is selected
  kept->Refresh();
  EXPECT_EQ(kept->mCurrentParticleCount, 0);
}
}  // namespace
