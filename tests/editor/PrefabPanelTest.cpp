// The prefab list and its menu, and the hierarchy's "Create Prefab From
// Object(s)", on real prefab files in a folder of the test's own (prefab
// paths are relative to the working directory).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "EditorTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestScratch.h"
#include "core/Config.h"
#include "editor/EditorCommands.h"
#include "editor/PrefabPanel.h"
#include "editor/PrefabTreeItem.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"
#include "render/CLight.h"

namespace fs = std::filesystem;

namespace
{
using Names = std::vector<std::string>;

// Each test runs with the working directory set to a fresh scratch folder named after the test, so
// prefab paths resolve inside that folder.
class PrefabPanelTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    // The previous directory is saved so that TearDown can restore it, and remove_all clears any
    // files left by an earlier run.
    previous = fs::current_path();
    folder = fs::path(TestScratchDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder / "Assets" / "Prefabs");
    fs::current_path(folder);
    // The registry is reset on both setup and teardown, so no prefab from another test shows up in
    // the list.
    ResetPrefabRegistryForTests();
    gLoadPrefabsAtStart = false;
    prefabs = std::make_unique<PrefabPanel>();
    prefabRoot = std::make_unique<PrefabTreeItem>(0, "prefabs");
    prefabs->setRootItem(prefabRoot.get());
    prefabs->setBounds(0, 0, 200, 300);
    // TearDown reverses these steps: it unregisters the panel first, then detaches the root before
    // the root and the panel are destroyed.
    EditorPanels::SetPrefabs(prefabs.get());
  }
  void TearDown() override
  {
    EditorPanels::SetPrefabs(nullptr);
    prefabs->setRootItem(nullptr);
    prefabRoot.reset();
    prefabs.reset();
    ResetPrefabRegistryForTests();
    fs::current_path(previous);
    EditorTest::TearDown();
  }

  // Prefabs made through the hierarchy's menu from live objects of these names.
  void MakePrefabs(const Names& names)
  {
    std::vector<GameObject*> objects;
    for (const std::string& name : names)
    {
      objects.push_back(Make(name));
      objects.back()->AddComponent<CLight>();
    }
    RunStateFrame();
    hierarchy->RefreshGameObjectList();
    for (GameObject* object : objects)
    {
      // Clearing the selection each time makes each menu click act on one object, so each click
      // makes one prefab.
      hierarchy->clearSelectedItems();
      Select(object);
      // The queued answer is consumed by the menu that the right click opens, and it selects the
      // "Create Prefab" item.
      dialogs.ChooseNext(HierarchyTreeItem::kCreatePrefab);
      RowOf(object)->itemClicked(ClickOn(hierarchy.get(), kRightButton));
    }
  }
  Names PrefabRows() const
  {
    Names names;
    for (int i = 0; i < prefabRoot->getNumSubItems(); ++i)
      names.push_back(prefabRoot->getSubItem(i)->getUniqueName().toStdString());
    return names;
  }
  PrefabTreeItem* PrefabRow(const std::string& name)
  {
    for (int i = 0; i < prefabRoot->getNumSubItems(); ++i)
      if (prefabRoot->getSubItem(i)->getUniqueName() == juce::String(name))
        return static_cast<PrefabTreeItem*>(prefabRoot->getSubItem(i));
    return nullptr;
  }
  // A right click on the prefab's row answered with `choice`.
  void Choose(const std::string& prefab, int choice)
  {
    dialogs.ChooseNext(choice);
    PrefabRow(prefab)->itemClicked(ClickOn(prefabs.get(), kRightButton));
  }
  // Every file below the test's folder, relative to it.
  Names Files() const
  {
    Names files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        files.push_back(fs::relative(entry.path(), folder).generic_string());
    // Sorted because the order of directory iteration is unspecified; the rows, by contrast, keep
    // the order in which prefabs were registered.
    std::sort(files.begin(), files.end());
    return files;
  }
  static std::string Read(const fs::path& file)
  {
    // The file is read in binary mode, so the comparison after a rename is byte for byte.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  ScriptedDialogs dialogs;
  fs::path previous, folder;
  std::unique_ptr<PrefabPanel> prefabs;
  std::unique_ptr<PrefabTreeItem> prefabRoot;
};

TEST_F(PrefabPanelTest, PrefabsMadeFromObjectsAreWrittenAndListedInRegistrationOrder)
{
  // The rows follow the order of creation (b, a, c), while the file list is sorted (a, b, c).
  MakePrefabs({"b", "a", "c"});
  EXPECT_EQ(PrefabRows(), (Names{"b", "a", "c"}));
  EXPECT_EQ(Files(), (Names{"Assets/Prefabs/a.prefab", "Assets/Prefabs/b.prefab", "Assets/Prefabs/c.prefab"}));
  EXPECT_NE(Read("Assets/Prefabs/a.prefab").find("<g class_id=\"0\""), std::string::npos);
  EXPECT_EQ(WaitingRecords(), 0u);  // made at once, not through the queue
}

TEST_F(PrefabPanelTest, ObjectNamesThatCannotBeFileNamesMakeNoPrefab)
{
  // Each name is refused because it has a path separator, starts with a dot or is empty; one log
  // line is written per name.
  const Names unsafe = {"../escape", "/tmp/abs", "a\\b", ".hidden", "..", ""};
  MakePrefabs(unsafe);
  EXPECT_EQ(Files(), Names{});
  EXPECT_TRUE(GetPrefabRegistry()->mPrefabs.empty());
  EXPECT_EQ(log->Count("Refused prefab name"), static_cast<int>(unsafe.size())) << log->All();
  // "../escape" would have landed one level above Assets/Prefabs.
  EXPECT_FALSE(fs::exists(folder / "Assets" / "escape.prefab"));
}

TEST_F(PrefabPanelTest, DuplicateTakesThePlaceOfItsSourceAtTheEndSharingItsObject)
{
  MakePrefabs({"a", "b", "c"});
  Prefab* source = GetPrefabRegistry()->Find("a");
  Choose("a", PrefabTreeItem::kDuplicate);
  // Duplicating under the same name replaces the source: the row moves to the end, and one
  // overwrite is logged.
  EXPECT_EQ(PrefabRows(), (Names{"b", "c", "a"}));
  EXPECT_EQ(log->Count("Overwrote Previous Prefab"), 1);
  Prefab* copy = GetPrefabRegistry()->Find("a");
  EXPECT_NE(copy, source);
  // The copy is a new Prefab, but it shares the source's dormant object and its file path.
  EXPECT_EQ(copy->GetDormantObject(), source->GetDormantObject());
  EXPECT_EQ(copy->GetPath(), source->GetPath());
}

TEST_F(PrefabPanelTest, RenameMovesTheFileAndRefusesEmptyUnchangedAndUnsafeNames)
{
  MakePrefabs({"Crate", "Barrel"});
  const std::string text = Read("Assets/Prefabs/Crate.prefab");
  dialogs.TypeNext("Box");
  Choose("Crate", PrefabTreeItem::kRename);
  ASSERT_EQ(dialogs.mPrompts.size(), 1u);
  EXPECT_EQ(dialogs.mPrompts[0].title, "Rename Prefab");
  EXPECT_EQ(dialogs.mPrompts[0].message, "Enter Prefab Name");
  EXPECT_EQ(dialogs.mPrompts[0].initialText, "Crate");
  EXPECT_EQ(PrefabRows(), (Names{"Box", "Barrel"}));
  EXPECT_EQ(Files(), (Names{"Assets/Prefabs/Barrel.prefab", "Assets/Prefabs/Box.prefab"}));
  EXPECT_EQ(Read("Assets/Prefabs/Box.prefab"), text);

  // Seven answers and only five "Refused" lines: the empty answer and the unchanged "Box" are
  // turned down without that log line, and the other five are refused as unsafe.
  for (const char* answer : {"", "Box", "../Box", "sub/Box", "..", ".Box", "C:\\Box"})
  {
    SCOPED_TRACE(answer);
    dialogs.TypeNext(answer);
    Choose("Box", PrefabTreeItem::kRename);
    EXPECT_EQ(PrefabRows(), (Names{"Box", "Barrel"}));
    EXPECT_EQ(Files(), (Names{"Assets/Prefabs/Barrel.prefab", "Assets/Prefabs/Box.prefab"}));
  }
  EXPECT_EQ(log->Count("Refused prefab name"), 5);

  // Onto another prefab's file: the move fails and the name stays.
  dialogs.TypeNext("Barrel");
  Choose("Box", PrefabTreeItem::kRename);
  // The name Barrel is already taken by a file, so the error is logged and both rows stay as they
  // were.
  EXPECT_EQ(log->Count("Error renaming prefab: "), 1);
  EXPECT_EQ(PrefabRows(), (Names{"Box", "Barrel"}));
}

TEST_F(PrefabPanelTest, InstantiateMakesTheObjectAtOnceAndTheListShowsItThreeFramesLater)
{
  MakePrefabs({"Crate"});
  hierarchy->clearSelectedItems();
  const std::vector<GameObject*> before = state->mManagedObjects.LiveList();
  Choose("Crate", PrefabTreeItem::kInstantiate);
  ASSERT_EQ(state->mManagedObjects.LiveList().size(), before.size() + 1);
  EXPECT_EQ(WaitingRecords(), 4u);  // three barriers and a refresh
  // The click's own frame ends with a pump that takes the first barrier; the
  // list refresh runs at the pump three frames after that one.
  for (int frame = 0; frame < 4; ++frame)
  {
    // The frame index is streamed into the message to show which frame failed.
    EXPECT_EQ(RowNames(), (Names{"Crate"})) << frame;
    RunStateFrame();
  }
  EXPECT_EQ(RowNames(), (Names{"Crate", "Crate"}));
  EXPECT_EQ(WaitingRecords(), 0u);
  // The instantiated object is the one not present before, and it carries the CLight of the object
  // the prefab was made from.
  for (GameObject* object : state->mManagedObjects.LiveList())
  {
    if (std::find(before.begin(), before.end(), object) == before.end())
    {
      EXPECT_TRUE(object->HasComponentByName("CLight"));
    }
  }

  // A row whose prefab was renamed since the last refresh does nothing.
  GetPrefabRegistry()->Find("Crate")->mName = "Renamed";
  Choose("Crate", PrefabTreeItem::kInstantiate);
  // The row's name no longer matches any registered prefab, so nothing is queued and no object is
  // made.
  EXPECT_EQ(WaitingRecords(), 0u);
  EXPECT_EQ(state->mManagedObjects.LiveList().size(), before.size() + 1);
}

TEST_F(PrefabPanelTest, DeleteRemovesTheRowAndTheFileEvenWhenTheFileIsAlreadyGone)
{
  MakePrefabs({"a", "b"});
  Choose("a", PrefabTreeItem::kDelete);
  EXPECT_EQ(PrefabRows(), (Names{"b"}));
  EXPECT_EQ(Files(), (Names{"Assets/Prefabs/b.prefab"}));
  // The file is removed by hand first; the delete still removes the row and logs no error.
  fs::remove("Assets/Prefabs/b.prefab");
  Choose("b", PrefabTreeItem::kDelete);
  EXPECT_EQ(PrefabRows(), Names{});
  EXPECT_EQ(log->Count("ERROR deleting prefab"), 0);
}

TEST_F(PrefabPanelTest, OnlyARightClickOpensTheMenuAndRefreshRebuildsTheRows)
{
  MakePrefabs({"a"});
  // A left click opens no menu of its own; the one recorded menu is the hierarchy's, from
  // MakePrefabs.
  PrefabRow("a")->itemClicked(ClickOn(prefabs.get(), kLeftButton));
  EXPECT_EQ(dialogs.mMenus.size(), 1u);  // the hierarchy's, for making it
  EXPECT_EQ(PrefabRows(), (Names{"a"}));

  // A second Prefab copied from "a" is added to the registry, and after the refresh the list still
  // shows a single "a" row.
  GetPrefabRegistry()->Add(new Prefab(*GetPrefabRegistry()->Find("a")));
  dialogs.mMenus.clear();
  Choose("a", PrefabTreeItem::kRefresh);
  ASSERT_EQ(dialogs.mMenus.size(), 1u);
  // The menu's items, in order, with "-" entries as separators.
  EXPECT_EQ(dialogs.mMenus[0],
            (std::vector<juce::String>{"Duplicate Prefab", "Rename Prefab", "Instantiate Object From Prefab", "-",
                                       "Delete Prefab", "-", "Refresh"}));
  EXPECT_EQ(PrefabRows(), (Names{"a"}));
}
}  // namespace
