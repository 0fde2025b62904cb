// The inspector's component nodes: order, geometry (read from a snapshot's
// pixels), their buttons, the value editors and extension each gets, and
// the heap a rebuild keeps.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "HeapInUse.h"
#include "editor/DataNodeComponent_Asset.h"
#include "editor/DataNodeComponent_Color.h"
#include "editor/DataNodeComponent_Generic.h"
#include "editor/DataNodeComponent_bool.h"
#include "editor/DataNode_CMeshRenderer.h"
#include "editor/DataNode_CScript.h"
#include "editor/EditorStyle.h"
#include "objects/ComponentRegistry.h"
#include "render/CLight.h"
#include "render/CMeshRenderer.h"
#include "script/CScript.h"
#include "services/CSound.h"

namespace
{
class InspectorPanelTest : public EditorTest
{
protected:
  // The inspector drawn inside a parent that is never on the desktop.
  juce::Image Draw(const std::string& name)
  {
    juce::Component parent;
    parent.setBounds(0, 0, 270, inspector->getHeight() + 10);
    parent.addAndMakeVisible(*inspector);
    juce::Image image = Snapshot(parent, name);
    parent.removeChildComponent(inspector.get());
    return image;
  }
  ComponentNode* NodeFor(const char* className)
  {
    for (ComponentNode* node : inspector->mComponentNodes)
      if (node->mLabel.getText() == className)
        return node;
    return nullptr;
  }
};

// Runs of one column of an image that are not transparent: where the nodes are.
std::vector<std::pair<int, int>> OpaqueRuns(const juce::Image& image, int x)
{
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < image.getHeight(); ++y)
  {
    if (image.getPixelAt(x, y).getAlpha() == 0)
      continue;
    if (runs.empty() || runs.back().second != y)
      runs.push_back({y, y + 1});
    else
      runs.back().second = y + 1;
  }
  return runs;
}

TEST_F(InspectorPanelTest, NodesFollowTheClassNamesAndStackFiveApartWithTheirEditorsAndExtension)
{
  GameObject* object = Make("Hero");
  object->AddComponent<CScript>();
  auto* renderer = object->AddComponent<CMeshRenderer>();
  RunStateFrame();
  inspector->Rebuild(object);
  ASSERT_EQ(inspector->mComponentNodes.size(), 3);
  ComponentNode* rendererNode = inspector->mComponentNodes[0];
  EXPECT_EQ(rendererNode->mLabel.getText(), "CMeshRenderer");
  EXPECT_EQ(inspector->mComponentNodes[1]->mLabel.getText(), "CScript");
  EXPECT_EQ(inspector->mComponentNodes[2]->mLabel.getText(), "CTransform");

  // The renderer: its mesh (an asset field) and blend state, then its material.
  ASSERT_EQ(rendererNode->mEditors.size(), 2);
  EXPECT_NE(dynamic_cast<DataNodeComponent_Asset*>(rendererNode->mEditors[0]), nullptr);
  EXPECT_NE(dynamic_cast<DataNodeComponent_Generic*>(rendererNode->mEditors[1]), nullptr);
  EXPECT_EQ(rendererNode->mEditors[1]->getBounds(), juce::Rectangle<int>(10, 55, 232, 25));
  auto* extension = dynamic_cast<DataNode_CMeshRenderer*>(rendererNode->mExtension.get());
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->mRenderer, renderer);
  EXPECT_EQ(extension->mMaterialComponent->mMaterial, &renderer->mMaterial);
  EXPECT_EQ(extension->getPosition(), juce::Point<int>(10, 80));
  EXPECT_EQ(extension->getWidth(), 200);
  const int rendererHeight = 30 + 2 * 25 + extension->getHeight() + 10;
  // A script component without scripts: its panel is the combo box and the button, 30 high.
  const int heights[] = {rendererHeight, 30 + DataNode_CScript::kTop + 10, 30 + 3 * 25 + 10};

  const juce::Image image = Draw("inspector-nodes");
  // Right of the editors and the extension only the nodes' own paint shows.
  const auto runs = OpaqueRuns(image, 5 + 245);
  ASSERT_EQ(runs.size(), 3u);
  int y = 5;
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i], std::make_pair(y, y + heights[i]));
    EXPECT_EQ(Argb(image, 250, y + 1), EditorStyle::kAccent);  // the line across the top
    EXPECT_EQ(Argb(image, 250, y + 3), EditorStyle::kPanelBackground);
    EXPECT_EQ(inspector->mComponentNodes[i]->getBounds(), juce::Rectangle<int>(5, y, 250, heights[i]));
    y += heights[i] + 5;
  }
  EXPECT_EQ(inspector->getHeight(), y);

  // The transform can be neither removed nor switched off.
  for (ComponentNode* node : inspector->mComponentNodes)
  {
    const bool transform = node->mLabel.getText() == "CTransform";
    EXPECT_EQ(node->mRemoveButton.isVisible(), !transform);
    EXPECT_EQ(node->mEnableToggle.isVisible(), !transform);
  }
}

TEST_F(InspectorPanelTest, EachPropertyGetsTheEditorOfItsType)
{
  GameObject* object = Make("Lamp");
  object->AddComponent<CLight>();
  object->AddComponent<CSound>();
  RunStateFrame();
  inspector->Rebuild(object);
  ComponentNode* light = NodeFor("CLight");
  ASSERT_EQ(light->mEditors.size(), 6);
  EXPECT_NE(dynamic_cast<DataNodeComponent_Color*>(light->mEditors[0]), nullptr);    // mAmbient
  EXPECT_NE(dynamic_cast<DataNodeComponent_Generic*>(light->mEditors[2]), nullptr);  // mRange
  ComponentNode* sound = NodeFor("CSound");
  EXPECT_NE(dynamic_cast<DataNodeComponent_bool*>(sound->mEditors[2]), nullptr);  // isMusic
  for (int i = 0; i < sound->mEditors.size(); ++i)
    EXPECT_EQ(sound->mEditors[i]->getBounds(), juce::Rectangle<int>(10, 30 + 25 * i, 232, 25));
  EXPECT_EQ(sound->mEditors[0]->mField.mOwner, sound->mComponent);
}

TEST_F(InspectorPanelTest, TheToggleSwitchesTheComponentAtOnce)
{
  GameObject* object = Make("Lamp");
  auto* light = object->AddComponent<CLight>();
  RunStateFrame();
  inspector->Rebuild(object);
  ComponentNode* node = NodeFor("CLight");
  EXPECT_TRUE(node->mEnableToggle.getToggleState());
  node->mEnableToggle.triggerClick();
  RunMessageLoop();
  EXPECT_FALSE(light->enabled);
  node->mEnableToggle.triggerClick();
  RunMessageLoop();
  EXPECT_TRUE(light->enabled);
  EXPECT_EQ(WaitingRecords(), 0u);
}

TEST_F(InspectorPanelTest, RemoveTakesTheNodeAtTheNextPumpAndRebuildsOneFrameLater)
{
  GameObject* object = Make("Lamp");
  object->AddComponent<CLight>();
  object->AddComponent<CSound>();
  RunStateFrame();
  inspector->Rebuild(object);
  const int soundAndTransform = 5 + 2 * (30 + 3 * 25 + 10 + 5);
  ComponentNode* node = NodeFor("CLight");
  node->mRemoveButton.triggerClick();
  RunMessageLoop();
  EXPECT_EQ(WaitingRecords(), 4u);
  PumpOnly();
  EXPECT_EQ(inspector->mComponentNodes.size(), 2);
  EXPECT_FALSE(object->HasComponentByName("CLight"));
  EXPECT_EQ(inspector->mComponentNodes[0]->getY(), 5 + 190 + 5);  // the others keep their places
  RunStateFrame();                                                // the light is deleted, then the inspector rebuilt
  ASSERT_EQ(inspector->mComponentNodes.size(), 2);
  EXPECT_EQ(inspector->mComponentNodes[0]->getY(), 5);
  EXPECT_EQ(inspector->getHeight(), soundAndTransform);
}

TEST_F(InspectorPanelTest, NodesOfAComponentThatIsGoneDoNothing)
{
  GameObject* object = Make("Lamp");
  object->AddComponent<CLight>();
  RunStateFrame();
  inspector->Rebuild(object);
  ComponentNode* node = NodeFor("CLight");
  Destroy(object);
  RunStateFrame();  // object and light deleted, the nodes still shown
  node->buttonClicked(&node->mEnableToggle);
  node->buttonClicked(&node->mRemoveButton);
  EXPECT_EQ(WaitingRecords(), 0u);
}

TEST_F(InspectorPanelTest, PropertiesOfTypesWithoutAConverterTakeNoSpace)
{
  static const ComponentProperty mixed[] = {
      {"float", "Volume", COMPONENT_MEMBER_OFFSET(CSound, Volume), sizeof(float)},
      {"Mystery", "LoopCount", COMPONENT_MEMBER_OFFSET(CSound, LoopCount), sizeof(int)},
      {"AssetHandleMaterial", "mMaterial", COMPONENT_MEMBER_OFFSET(CSound, LoopCount), sizeof(int)},
      {"bool", "isMusic", COMPONENT_MEMBER_OFFSET(CSound, isMusic), sizeof(bool)},
  };
  ASSERT_TRUE(SetComponentProperties("CSound", mixed, 4));  // the set-up registers the real ones again
  GameObject* object = Make("Speaker");
  object->AddComponent<CSound>();
  RunStateFrame();
  inspector->Rebuild(object);
  ComponentNode* node = NodeFor("CSound");
  ASSERT_EQ(node->mEditors.size(), 2);
  EXPECT_EQ(node->mEditors[1]->mField.mVariableName, "isMusic");
  EXPECT_EQ(node->mEditors[1]->getY(), 55);
  EXPECT_EQ(node->getHeight(), 30 + 2 * 25 + 10);
  EXPECT_EQ(log->Count("Type name lookup failed for [AssetHandleMaterial mMaterial]"), 1);
  EXPECT_EQ(log->Count("Mystery"), 0);
}

// An inspector rebuilds on every selection: with the message loop running
// between selections as a host's does, a rebuild gives back all it took.
TEST_F(InspectorPanelTest, RebuildsKeepNoMemory)
{
  GameObject* object = Make("Everything");
  for (const std::string& name : ComponentRegistry::GetNames())
    if (!object->HasComponentByName(name))
      object->AddComponent(ComponentRegistry::Create(name), false, name);
  RunStateFrame();
  auto rebuild = [&] {
    InspectorPanel::RebuildComponentNodes(object);
    RunMessageLoop(0);  // what the rebuild queued is delivered
  };
  for (int i = 0; i < 10; ++i)
    rebuild();  // JUCE's caches (fonts, look-and-feel) fill once
  ASSERT_GE(inspector->mComponentNodes.size(), 13);
  constexpr int kRebuilds = 200;
  const double before = HeapInUse();
  for (int i = 0; i < kRebuilds; ++i)
    rebuild();
  const double keptPerRebuild = (HeapInUse() - before) / kRebuilds;
  // A queue that is never drained keeps about 13 KB a rebuild; noise is a
  // few bytes.
  EXPECT_LT(keptPerRebuild, 1024.0);
  ASSERT_GE(inspector->mComponentNodes.size(), 13);
}
}  // namespace
