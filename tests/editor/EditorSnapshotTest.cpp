// The panels render headless: never on the desktop, drawn into images that
// are read back pixel by pixel and kept as PNGs in the build folder
// (build/editor-snapshots/).
#include <gtest/gtest.h>

#include "EditorPixelSupport.h"
#include "EditorTestSupport.h"
#include "core/Config.h"
#include "editor/DataNode_CScript.h"
#include "editor/EditorCommands.h"
#include "editor/EditorStyle.h"
#include "editor/ModuleTabHost.h"
#include "editor/QuarnIDEContentComponent.h"
#include "editor/PrefabPanel.h"
#include "editor/PrefabTreeItem.h"
#include "editor/StateReadGuard.h"
#include "persistence/ArchiveSetup.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"
#include "persistence/StateSerializer.h"
#include "render/CLight.h"
#include "script/Script.h"
#include "services/CSound.h"

namespace
{
class EditorSnapshotTest : public EditorTest
{};

TEST_F(EditorSnapshotTest, HierarchyRowsShowTheirNamesAndTheSelection)
{
  Make("Player");
  GameObject* crate = Make("Crate");
  RunStateFrame();
  hierarchy->setColour(juce::TreeView::backgroundColourId, juce::Colour(EditorStyle::kPanelBackground));
  hierarchy->RefreshGameObjectList();
  Select(crate);
  const juce::Image image = Snapshot(*hierarchy, "hierarchy");
  const int rowHeight = root->getSubItem(0)->getItemHeight();
  // Crate sorts first and is selected: its row is washed with the accent.
  const juce::Colour expected =
      juce::Colour(EditorStyle::kPanelBackground).overlaidWith(juce::Colour(EditorStyle::kAccent).withAlpha(0.3f));
  const int right = 100;  // inside the row (rows are 100 wide)
  const juce::Colour washed = image.getPixelAt(right, rowHeight / 2);
  EXPECT_NEAR(washed.getRed(), expected.getRed(), 2);  // the blend rounds alpha 0.3 to 76/255
  EXPECT_NEAR(washed.getGreen(), expected.getGreen(), 2);
  EXPECT_NEAR(washed.getBlue(), expected.getBlue(), 2);
  EXPECT_EQ(Argb(image, right, rowHeight + rowHeight / 2), EditorStyle::kPanelBackground);
  // Some pixel of each row's text is drawn in the text colour.
  for (int row = 0; row < 2; ++row)
  {
    int bright = 0;
    for (int x = 0; x < 80; ++x)
      for (int y = row * rowHeight; y < (row + 1) * rowHeight; ++y)
        bright += image.getPixelAt(x, y).getRed() > 0xd0;
    EXPECT_GT(bright, 5) << "row " << row;
  }
}

TEST_F(EditorSnapshotTest, InspectorStacksANodePerComponentWithItsTopLine)
{
  GameObject* object = Make("Lamp");
  object->AddComponent<CLight>();
  object->AddComponent<CSound>();
  RunStateFrame();
  inspector->Rebuild(object);
  ASSERT_EQ(inspector->mComponentNodes.size(), 3);
  juce::Component parent;  // never on the desktop
  parent.setBounds(0, 0, 300, 450);
  parent.addAndMakeVisible(*inspector);
  const juce::Image image = Snapshot(parent, "inspector");
  // CLight has six value editors, CSound and CTransform three each.
  const int heights[] = {30 + 6 * 25 + 10, 30 + 3 * 25 + 10, 30 + 3 * 25 + 10};
  int y = 5;
  for (int i = 0; i < 3; ++i)
  {
    const juce::Rectangle<int> bounds = inspector->mComponentNodes[i]->getBounds();
    EXPECT_EQ(bounds, juce::Rectangle<int>(5, y, 250, heights[i]));
    y += heights[i] + 5;
    EXPECT_EQ(Argb(image, bounds.getX() + 200, bounds.getY() + 1), EditorStyle::kAccent);
    EXPECT_EQ(Argb(image, bounds.getX() + 245, bounds.getY() + 20), EditorStyle::kPanelBackground);
  }
  // The transform's node (the last) shows neither button.
  EXPECT_FALSE(inspector->mComponentNodes[2]->mRemoveButton.isVisible());
  EXPECT_TRUE(inspector->mComponentNodes[0]->mRemoveButton.isVisible());
  parent.removeChildComponent(inspector.get());
}

// Each panel for objects of the sample game's start map, kept as PNGs in
// build/editor-snapshots/ (sample-*.png).
class SampleMapSnapshotTest : public EditorPixelTest
{
protected:
  void SetUp() override
  {
    EditorPixelTest::SetUp();
    gLoadPrefabsAtStart = false;
    ResetPrefabRegistryForTests();
    PrepareArchives();
  }
  void TearDown() override
  {
    ResetPrefabRegistryForTests();
    EditorPixelTest::TearDown();
  }
  static GameObject* Named(const std::string& name)
  {
    for (GameObject* object : TopState()->mManagedObjects.LiveList())
      if (object->GetName() == name)
        return object;
    return nullptr;
  }
  // The inspector for `object`, drawn; every node is checked against the
  // pixels: its top line, its background, and the gaps between nodes.
  void DrawInspector(GameObject* object, const std::string& name)
  {
    inspector->Rebuild(object);
    ASSERT_EQ(inspector->mComponentNodes.size(), static_cast<int>(object->mComponentLookupTable.size()));
    juce::Component parent;
    parent.setBounds(0, 0, 270, inspector->getHeight() + 5);
    parent.addAndMakeVisible(*inspector);
    const juce::Image image = Snapshot(parent, name);
    parent.removeChildComponent(inspector.get());
    auto entry = object->mComponentLookupTable.begin();
    for (ComponentNode* node : inspector->mComponentNodes)
    {
      SCOPED_TRACE(entry->first);
      EXPECT_EQ(node->mLabel.getText(), juce::String(entry->first));
      ++entry;
      const juce::Rectangle<int> b = node->getBounds();
      EXPECT_EQ(Argb(image, b.getX() + 245, b.getY() + 1), EditorStyle::kAccent);
      EXPECT_EQ(Argb(image, b.getX() + 245, b.getBottom() - 2), EditorStyle::kPanelBackground);
      EXPECT_EQ(image.getPixelAt(b.getX() + 245, b.getBottom() + 2).getAlpha(), 0);
    }
  }
  // The object's script panel on its own, then its first script opened in an
  // IDE tab through the panel's "Open": keywords show in the keyword colour.
  void DrawScriptPanelAndIDE(GameObject* object)
  {
    inspector->Rebuild(object);
    DataNode_CScript* panel = nullptr;
    for (ComponentNode* node : inspector->mComponentNodes)
      if (auto* scripts = dynamic_cast<DataNode_CScript*>(node->mExtension.get()))
        panel = scripts;
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->mScriptNodes.isEmpty());
    EXPECT_GT(panel->mScriptsComboBox->getNumItems(), 1);  // the sample game's scripts
    const juce::Image panelImage = Snapshot(*panel, "sample-script-inspector");
    EXPECT_EQ(Argb(panelImage, 75, 12), 0xff4f3c33u);  // the combo box's background

    ModuleTabHost tabs;
    tabs.setBounds(0, 0, 1000, 600);
    EditorPanels::SetTabHost(&tabs);
    panel->mScriptNodes[0]->mOpenButton->triggerClick();
    RunMessageLoop();
    PumpOnly();
    ASSERT_EQ(tabs.getNumTabs(), 1);
    EXPECT_EQ(tabs.getTabNames()[0].toStdString(), panel->mScriptNodes[0]->myScript->scriptName);
    const juce::Image image = Snapshot(tabs, "sample-ide");
    EditorPanels::SetTabHost(nullptr);
    Command_SetWindowToTop(nullptr);  // the game window went back for the IDE
    // The first "void" that starts a line: its glyphs (smoothed, so near the
    // colour rather than on it) are in the keyword colour, none in the
    // identifier colour.
    auto* ide = dynamic_cast<QuarnIDEContentComponent*>(tabs.getTabContentComponent(0));
    ASSERT_NE(ide, nullptr);
    int line = 0;
    while (line < ide->mDocument->getNumLines() && !ide->mDocument->getLine(line).startsWith("void "))
      ++line;
    ASSERT_LT(line, ide->mDocument->getNumLines());
    const juce::Rectangle<int> word = tabs.getLocalArea(
        ide->mCodeEditor, ide->mCodeEditor->getCharacterBounds({*ide->mDocument, line, 0})
                              .getUnion(ide->mCodeEditor->getCharacterBounds({*ide->mDocument, line, 3})));
    EXPECT_GT(PixelsNear(image, word, juce::Colour(0xff4f9963), 24), 5);  // "Keyword"
    EXPECT_EQ(PixelsNear(image, word, juce::Colour(0xffb1b3e5), 24), 0);  // "Identifier"
  }
};

TEST_F(SampleMapSnapshotTest, EveryPanelShowsObjectsOfTheStartMap)
{
  ASSERT_TRUE(StateSerializer().LoadState(true, "StartMap.xml"));
  GameObject* player = Named("Player");
  GameObject* sparks = Named("Sparks");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(sparks, nullptr);

  hierarchy->setColour(juce::TreeView::backgroundColourId, juce::Colour(EditorStyle::kPanelBackground));
  hierarchy->RefreshGameObjectList();
  EXPECT_EQ(hierarchy->mRows.size(), TopState()->mManagedObjects.LiveList().size());
  Select(player);
  Snapshot(*hierarchy, "sample-hierarchy");
  EXPECT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), player);

  DrawInspector(player, "sample-inspector-player");
  DrawScriptPanelAndIDE(player);
  DrawInspector(sparks, "sample-inspector-sparks");
  EXPECT_TRUE(sparks->HasComponentByName("CParticleRenderer"));

  // Prefabs of two of its objects, made without files (the repository is
  // the working directory here).
  auto prefabs = std::make_unique<PrefabPanel>();
  PrefabTreeItem prefabRoot(0, "prefabs");
  prefabs->setRootItem(&prefabRoot);
  prefabs->setRootItemVisible(false);
  prefabs->setColour(juce::TreeView::backgroundColourId, juce::Colour(EditorStyle::kPanelBackground));
  prefabs->setBounds(0, 0, 200, 100);
  GetPrefabRegistry()->Add(new TransientPrefab(player));
  GetPrefabRegistry()->Add(new TransientPrefab(sparks));
  prefabs->RefreshPrefabList();
  const juce::Image image = Snapshot(*prefabs, "sample-prefabs");
  const int rowHeight = prefabRoot.getSubItem(0)->getItemHeight();
  int bright = 0;
  for (int x = 0; x < 80; ++x)
    for (int y = rowHeight; y < 2 * rowHeight; ++y)
      bright += image.getPixelAt(x, y).getRed() > 0xd0;
  EXPECT_GT(bright, 5);  // the second row's name
  prefabs->setRootItem(nullptr);
}
}  // namespace
