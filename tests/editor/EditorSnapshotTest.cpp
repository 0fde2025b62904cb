// The panels render headless: never on the desktop, drawn into images that
// are read back pixel by pixel and kept as PNGs in the build folder
// (build/editor-snapshots/).
#include <gtest/gtest.h>

#include <filesystem>

#include "EditorTestSupport.h"
#include "editor/EditorStyle.h"
#include "render/CLight.h"
#include "services/CSound.h"

namespace
{
juce::Image Snapshot(juce::Component& component, const char* name)
{
  // Layouts and trees update asynchronously: let the message loop run first.
  juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
  const std::filesystem::path dir = std::filesystem::path(BRIVEL_BINARY_DIR) / "editor-snapshots";
  std::filesystem::create_directories(dir);
  juce::File file(juce::String((dir / (std::string(name) + ".png")).string()));
  file.deleteFile();
  juce::FileOutputStream out(file);
  juce::PNGImageFormat().writeImageToStream(image, out);
  return image;
}

juce::uint32 Argb(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y).getARGB(); }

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
}  // namespace
