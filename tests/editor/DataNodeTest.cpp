// The value editors: bound to engine memory by address and size, reading and
// writing through the engine's value converters, driven by direct key and
// button calls and answers through the dialog seam.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "EditorTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestScratch.h"
#include "editor/ComponentNode.h"
#include "editor/DataNodeComponent_Asset.h"
#include "editor/DataNodeComponent_Color.h"
#include "editor/DataNodeComponent_Generic.h"
#include "editor/DataNodeComponent_bool.h"
#include "editor/EditorStyle.h"
#include "objects/Color.h"
#include "objects/QuarnString.h"
#include "platform/dxmath/DirectXMath.h"
#include "render/CFontRenderer.h"
#include "render/Mesh.h"
#include "render/ScopedAssetRegistry.h"
#include "services/AssetHandle.h"
#include "services/AssetManager.h"
#include "services/AvailableAsset.h"
#include "services/InputManager.h"
#include "services/Sound.h"
#include "services/Texture2D.h"

namespace fs = std::filesystem;

namespace
{
class DataNodeTest : public EditorTest
{
protected:
  // A node of `Kind` bound to `data`, initialised; null when InitDataNode failed.
  template <class Kind>
  std::unique_ptr<Kind> Bound(const std::string& type, const std::string& name, void* data, int size,
                              ::Component* owner = nullptr)
  {
    auto node = std::make_unique<Kind>(type, name, data, size, owner);
    if (!node->InitDataNode())
      return nullptr;
    return node;
  }
  // A text node bound to a handle of `first` and given the id of `second`.
  template <class T>
  void ExpectHandleAssigned(const std::string& typeName, T* first, T* second)
  {
    SCOPED_TRACE(typeName);
    AssetManager* assets = AssetManager::GetInstance();
    for (T* asset : {first, second})
    {
      asset->mAutoUnload = false;
      assets->AddAsset(asset);
    }
    AssetHandle<T> handle = assets->MakeHandle(first->mId);
    const uint32_t firstUses = first->mUseCounter, secondUses = second->mUseCounter;
    auto node = Bound<DataNodeComponent_Generic>(typeName, "asset", &handle, sizeof handle);
    Enter(*node, juce::String(second->mId));
    EXPECT_EQ(handle.Get(), second);
    EXPECT_EQ(handle.mAssetName, second->mName);
    EXPECT_EQ(first->mUseCounter, firstUses - 1);
    EXPECT_EQ(second->mUseCounter, secondUses + 1);
    assets->Release(handle);
  }
  // Types `text` into a text node and presses Return.
  static void Enter(DataNodeComponent_Generic& node, const juce::String& text)
  {
    node.mTextEditor->setText(text);
    EXPECT_TRUE(node.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), node.mTextEditor.get()));
  }
};

// Bytes around a value, to see exactly what a write covers.
struct Guarded
{
  std::array<unsigned char, 24> bytes;
  Guarded() { bytes.fill(0xAB); }
  int Untouched() const
  {
    int count = 0;
    for (unsigned char b : bytes)
      count += b == 0xAB;
    return count;
  }
};

TEST_F(DataNodeTest, ATextNodeWritesOnReturnAndRefusesTextItsConverterCannotRead)
{
  XMFLOAT2 value(1, 2);
  auto node = Bound<DataNodeComponent_Generic>("XMFLOAT2", "offset", &value, sizeof value);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getBounds(), juce::Rectangle<int>(0, 0, 150, 25));
  EXPECT_EQ(node->mTextEditor->getText(), "1, 2");
  EXPECT_EQ(node->mTextEditor->getBounds(), DataNodeComponent_Generic::RestBounds());

  Enter(*node, "1, 2, 3");  // three components for a two-component type
  EXPECT_EQ(log->Count("Invalid data entered for variable offset"), 1);
  EXPECT_EQ(node->mTextEditor->getText(), "1, 2");  // the old value shown again
  EXPECT_EQ(value.x, 1.0f);
  EXPECT_EQ(value.y, 2.0f);

  Enter(*node, "3.5, -4");
  EXPECT_EQ(value.x, 3.5f);
  EXPECT_EQ(value.y, -4.0f);

  float scalar = 7.0f;
  auto number = Bound<DataNodeComponent_Generic>("float", "speed", &scalar, sizeof scalar);
  Enter(*number, "fast");  // a scalar converter always gives a value: 0, and nothing is logged
  EXPECT_EQ(scalar, 0.0f);
  EXPECT_EQ(log->Count("Invalid data entered"), 1);
}

TEST_F(DataNodeTest, AWriteCoversTheBoundSizeAndNeverMoreThanTheValue)
{
  const struct
  {
    const char* name;
    int size;
    int untouched;  // of the 24 guarded bytes
  } cases[] = {
      {"exact size", 8, 16},
      {"size 0", 0, 24},
      {"bound size above the value's", 16, 16},  // at most the value's 8 bytes are copied
      {"smaller size", 4, 20},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Guarded memory;
    auto node = Bound<DataNodeComponent_Generic>("XMFLOAT2", "v", memory.bytes.data(), c.size);
    ASSERT_NE(node, nullptr);
    Enter(*node, "1, 2");
    EXPECT_EQ(memory.Untouched(), c.untouched);
    if (c.size >= 4)
    {
      float x = 0;
      std::memcpy(&x, memory.bytes.data(), sizeof x);
      EXPECT_EQ(x, 1.0f);
    }
  }
  EXPECT_EQ(log->Count("Error:"), 0) << log->All();
}

TEST_F(DataNodeTest, StringsAndHandlesAreAssignedSoTheOldValueIsGivenBack)
{
  // A string: the old buffer is freed and the new one is the field's own
  // (AddressSanitizer reports a leak or a use after free otherwise).
  QuarnString text("old text that is long enough to sit on the heap");
  auto stringNode = Bound<DataNodeComponent_Generic>("QuarnString", "text", &text, sizeof text);
  Enter(*stringNode, "new");
  EXPECT_EQ(text.Str(), "new");
  Enter(*stringNode, "newer");
  EXPECT_EQ(stringNode->RefreshData(), "newer");

  // A handle of each asset type: the old asset's use is given back, the new
  // one's taken once, and the handle points at the asset, not into the freed
  // parsed value.
  ScopedAssetRegistry registry;
  ExpectHandleAssigned<Mesh>("AssetHandleMesh", new Mesh("First.mesh", false), new Mesh("Second.mesh", false));
  ExpectHandleAssigned<Texture2D>("AssetHandleTexture2D", new Texture2D("First.png"), new Texture2D("Second.png"));
  ExpectHandleAssigned<Sound>("AssetHandleSound", new Sound(), new Sound());

  // Bound over the wrong number of bytes, an owning value is not written at all.
  QuarnString kept("kept");
  auto wrongSize = Bound<DataNodeComponent_Generic>("QuarnString", "short", &kept, 8);
  Enter(*wrongSize, "lost");
  EXPECT_EQ(kept.Str(), "kept");
  EXPECT_EQ(log->Count("Error: short is bound as 8 bytes"), 1) << log->All();
}

TEST_F(DataNodeTest, WithoutAConverterANodeIsNotShownReadsNothingAndWritesNothing)
{
  int value = 5;
  EXPECT_EQ((Bound<DataNodeComponent_Generic>("Mystery", "m", &value, sizeof value)), nullptr);
  EXPECT_EQ(log->Count("Type name lookup failed"), 0);  // the text kind says nothing

  DataNodeComponent_Color color("Mystery", "tint", &value, sizeof value, nullptr);
  EXPECT_FALSE(color.InitDataNode());
  EXPECT_EQ(log->Count("Type name lookup failed for [Mystery tint]"), 1);
  EXPECT_EQ(color.mHashButton, nullptr);
  EXPECT_EQ(color.RefreshData(), "");
  color.SetData("1, 1, 1, 1");
  EXPECT_EQ(value, 5);

  // A material handle has no converter: the asset node says so and is not shown.
  DataNodeComponent_Asset material("AssetHandleMaterial", "mMaterial", &value, sizeof value, nullptr);
  EXPECT_FALSE(material.InitDataNode());
  EXPECT_EQ(log->Count("Type name lookup failed for [AssetHandleMaterial mMaterial]"), 1);
  EXPECT_EQ(material.mHandle.mId, 0u);
}

TEST_F(DataNodeTest, ANullAddressShowsNothingAndANullWriteIsLogged)
{
  auto node = Bound<DataNodeComponent_Generic>("int", "count", nullptr, 4);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->mTextEditor->getText(), "");
  Enter(*node, "3");
  EXPECT_EQ(log->Count("Error: set data on null field"), 1);
}

TEST_F(DataNodeTest, ABoolNodeIsOffOnlyForZeroAndAClickWritesOneOrZero)
{
  const struct
  {
    const char* type;
    const char* text;  // what the converter makes of the bound value
    bool on;
  } cases[] = {{"bool", "0", false}, {"bool", "1", true}, {"int", "7", true}, {"int", "0", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    int memory = 0;
    if (std::string(c.type) == "bool")
      memory = c.text[0] == '1';
    else
      memory = std::atoi(c.text);
    auto node = Bound<DataNodeComponent_bool>(c.type, "flag", &memory, c.type[0] == 'b' ? 1 : 4);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->RefreshData(), c.text);
    EXPECT_EQ(node->mToggle.getToggleState(), c.on);
  }
  auto empty = Bound<DataNodeComponent_bool>("bool", "flag", nullptr, 1);  // the empty text
  EXPECT_TRUE(empty->mToggle.getToggleState());

  bool flag = false;
  auto node = Bound<DataNodeComponent_bool>("bool", "flag", &flag, sizeof flag);
  EXPECT_EQ(node->mToggle.getBounds(), juce::Rectangle<int>(120, 0, 40, 25));
  node->mToggle.triggerClick();
  RunMessageLoop();
  EXPECT_TRUE(flag);
  node->mToggle.triggerClick();
  RunMessageLoop();
  EXPECT_FALSE(flag);
}

TEST_F(DataNodeTest, TheHashMenuOffersTrackingGreyedOutAboveRefreshAndTheBoolNodeHasNone)
{
  ScriptedDialogs dialogs;
  int value = 1;
  auto node = Bound<DataNodeComponent_Generic>("int", "count", &value, sizeof value);
  bool trackEnabled = true, trackTicked = true, inputDuringMenu = true;
  InputManager* input = InputManager::GetInstance();
  const bool wasActive = input->mIsActive;
  input->mIsActive = true;
  dialogs.AnswerNextMenu([&](juce::PopupMenu& menu) {
    inputDuringMenu = input->mIsActive;
    juce::PopupMenu::MenuItemIterator it(menu);
    it.next();
    trackEnabled = it.getItem().isEnabled;
    trackTicked = it.getItem().isTicked;
    return 1;  // "Refresh Data"
  });
  value = 42;
  node->mTextEditor->setText("typed, not entered");
  node->buttonClicked(node->mHashButton.get());
  ASSERT_EQ(dialogs.mMenus.size(), 1u);
  EXPECT_EQ(dialogs.mMenus[0], (std::vector<juce::String>{"Track Data", "Refresh Data"}));
  EXPECT_FALSE(trackEnabled);
  EXPECT_FALSE(trackTicked);
  EXPECT_FALSE(inputDuringMenu);  // the game reads no input while the menu is open
  EXPECT_TRUE(input->mIsActive);
  input->mIsActive = wasActive;
  EXPECT_EQ(node->mTextEditor->getText(), "42");  // typed text discarded

  bool flag = true;
  auto boolNode = Bound<DataNodeComponent_bool>("bool", "flag", &flag, sizeof flag);
  boolNode->buttonClicked(boolNode->mHashButton.get());
  EXPECT_EQ(dialogs.mMenus.size(), 1u);
}

TEST_F(DataNodeTest, TheDataWatcherCopiesItsBytesAndCallsBackOnAChange)
{
  ScriptedDialogs dialogs;
  int value = 1;
  auto node = Bound<DataNodeComponent_Generic>("int", "count", &value, sizeof value);
  dialogs.ChooseNext(2);  // the disabled item, as a host could still answer it
  node->buttonClicked(node->mHashButton.get());
  ASSERT_NE(node->mWatcher, nullptr);
  EXPECT_EQ(node->mTracking, node->mWatcher->mEnabled);
  EXPECT_EQ(GetObserverList().back()->observable, node->mWatcher.get());
  node->mWatcher->mEnabled = true;
  value = 9;
  node->mWatcher->Check();
  EXPECT_EQ(node->mTextEditor->getText(), "9");

  IObservable* watcher = node->mWatcher.get();
  node.reset();  // its list entry lets go of it
  for (ObservableContainer* container : GetObserverList())
    EXPECT_NE(container->observable, watcher);

  Observable<DataNodeTest> nothing(nullptr, 4, this, nullptr);
  EXPECT_EQ(log->Count("Observable's dataToWatch invalid!"), 1);
}

TEST_F(DataNodeTest, TabPopsTheTextOutAndReturnWritesItAndPutsItBackInTheNode)
{
  XMFLOAT3 value(1, 2, 3);
  auto node = Bound<DataNodeComponent_Generic>("XMFLOAT3", "position", &value, sizeof value);
  juce::TextEditor* editor = node->mTextEditor.get();
  node->mouseDown(ClickOn(editor, kLeftButton));
  EXPECT_EQ(editor->getBounds(), DataNodeComponent_Generic::WideBounds());

  EXPECT_FALSE(node->keyPressed(juce::KeyPress(juce::KeyPress::tabKey), editor));
  EXPECT_TRUE(editor->isOnDesktop());
  EXPECT_EQ(editor->getParentComponent(), nullptr);
  EXPECT_EQ(editor->getWidth(), 500);
  EXPECT_EQ(editor->getHeight(), 50);
  node->mouseDown(ClickOn(editor, kLeftButton));  // popped out: a click leaves it as it is
  EXPECT_EQ(editor->getWidth(), 500);

  editor->setText("4, 5, 6");
  EXPECT_TRUE(node->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), editor));
  EXPECT_EQ(value.z, 6.0f);
  EXPECT_FALSE(editor->isOnDesktop());
  EXPECT_EQ(editor->getParentComponent(), node.get());  // back where it was, and shown
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->getBounds(), DataNodeComponent_Generic::RestBounds());

  // A second round works the same.
  node->keyPressed(juce::KeyPress(juce::KeyPress::tabKey), editor);
  editor->setText("7, 8, 9");
  node->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), editor);
  EXPECT_EQ(value.x, 7.0f);
  EXPECT_EQ(editor->getParentComponent(), node.get());
}

TEST_F(DataNodeTest, AColourNodeWritesEveryChangeOfItsSelector)
{
  Color tint(0.0f, 0.0f, 1.0f, 1.0f);
  juce::Component parent;  // the selector's box opens in it: there is no display
  parent.setBounds(0, 0, 600, 600);
  auto node = Bound<DataNodeComponent_Color>("Color", "tint", &tint, sizeof tint);
  parent.addAndMakeVisible(*node);
  node->setBounds(10, 10, 232, 25);
  EXPECT_EQ(node->mColor.b, 1.0f);

  node->mouseDown(ClickOn(node.get(), kRightButton));
  EXPECT_EQ(node->mSelector, nullptr);
  node->mouseDown(ClickOn(node.get(), kLeftButton));
  ASSERT_NE(node->mSelector, nullptr);
  EXPECT_EQ(node->mSelector->getName(), "Color");
  EXPECT_EQ(node->mSelector->getCurrentColour(), juce::Colour::fromFloatRGBA(0, 0, 1, 1));
  for (const juce::Colour& colour : {juce::Colour(255, 0, 0), juce::Colour(0, 255, 0).withAlpha(uint8_t{51})})
  {
    // JUCE closes a call-out box once it has been open 200 ms while the
    // process is not in the foreground, which it never is without a display;
    // a slow machine can pass that mark before this colour: open it again.
    if (node->mSelector == nullptr)
      node->mouseDown(ClickOn(node.get(), kLeftButton));
    ASSERT_NE(node->mSelector, nullptr);
    node->mSelector->setCurrentColour(colour, juce::sendNotification);
    RunMessageLoop();
    EXPECT_NEAR(tint.r, colour.getFloatRed(), 1e-6);
    EXPECT_NEAR(tint.g, colour.getFloatGreen(), 1e-6);
    EXPECT_NEAR(tint.a, colour.getFloatAlpha(), 1e-6);
  }
  EXPECT_EQ(node->mColor.g, 1.0f);
  parent.removeChildComponent(node.get());
  node.reset();
  RunMessageLoop();
}

TEST_F(DataNodeTest, DeletingAColourNodeWhileItsSelectorIsOpenLeavesTheChangeUnheard)
{
  Color tint(0.5f, 0.5f, 0.5f, 1.0f);
  juce::Component parent;
  parent.setBounds(0, 0, 600, 600);
  auto node = Bound<DataNodeComponent_Color>("Color", "tint", &tint, sizeof tint);
  parent.addAndMakeVisible(*node);
  node->mouseDown(ClickOn(node.get(), kLeftButton));
  juce::Component::SafePointer<juce::ColourSelector> selector = node->mSelector;
  ASSERT_NE(selector, nullptr);
  selector->setCurrentColour(juce::Colours::red, juce::sendNotification);  // its message waits
  node.reset();                                                            // an inspector rebuild
  RunMessageLoop(50);
  EXPECT_EQ(selector, nullptr);  // the box was dismissed and took the selector with it
  EXPECT_EQ(tint.r, 0.5f);
}

// Asset files on disk, named as the asset manager knows them.
class AssetNodeTest : public DataNodeTest
{
protected:
  void SetUp() override
  {
    DataNodeTest::SetUp();
    dir = fs::path(TestScratchDir()) / "asset-node";
    fs::create_directories(dir);
    for (const char* name : {"Crate.mesh", "Barrel.mesh", "Crate.png", "Jump.prefab"})
      std::ofstream(dir / name) << "x";
    registry = std::make_unique<ScopedAssetRegistry>();
    AssetManager* assets = AssetManager::GetInstance();
    crate = new Mesh("Crate.mesh", false);
    barrel = new Mesh("Barrel.mesh", false);
    texture = new Texture2D("Crate.png");
    for (Asset* asset : std::initializer_list<Asset*>{crate, barrel, texture})
    {
      asset->mAutoUnload = false;
      assets->AddAsset(asset);
    }
    field = assets->MakeMeshHandle(crate->mId);
  }
  void TearDown() override
  {
    AssetManager::GetInstance()->Release(field);
    registry.reset();
    DataNodeTest::TearDown();
  }
  juce::DragAndDropTarget::SourceDetails Drag(const char* file)
  {
    return {juce::String((dir / file).string()), nullptr, {0, 0}};
  }

  fs::path dir;
  std::unique_ptr<ScopedAssetRegistry> registry;
  Mesh* crate = nullptr;
  Mesh* barrel = nullptr;
  Texture2D* texture = nullptr;
  AssetHandle<Mesh> field;
};

TEST_F(AssetNodeTest, AMeshFieldTakesAMeshFileRefusesOthersAndShowsTheHoverColour)
{
  auto node = Bound<DataNodeComponent_Asset>("AssetHandleMesh", "mMesh", &field, sizeof field);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->mAssetId, static_cast<int>(crate->mId));
  EXPECT_EQ(node->mHandle.mAsset, crate);
  const uint32_t crateUses = crate->mUseCounter;  // the field's and the node's own

  EXPECT_FALSE(node->isInterestedInDragSource(Drag("Crate.png")));
  EXPECT_FALSE(node->isInterestedInDragSource(Drag("Missing.mesh")));
  EXPECT_TRUE(node->isInterestedInDragSource(Drag("Barrel.mesh")));

  node->setBounds(0, 0, 232, 25);
  auto fieldColour = [&node] {
    const juce::Image image = node->createComponentSnapshot(node->getLocalBounds());
    return image.getPixelAt(225, 22).getARGB();
  };
  EXPECT_EQ(fieldColour(), EditorStyle::kAccent);
  node->itemDragEnter(Drag("Barrel.mesh"));
  EXPECT_EQ(fieldColour(), EditorStyle::kHighlight);
  node->itemDropped(Drag("Barrel.mesh"));
  EXPECT_EQ(fieldColour(), EditorStyle::kAccent);
  EXPECT_FALSE(node->mDragOver);
  EXPECT_EQ(field.Get(), barrel);
  EXPECT_EQ(node->mHandle.mAsset, barrel);
  EXPECT_EQ(crate->mUseCounter, crateUses - 2);
  EXPECT_EQ(barrel->mUseCounter, 2u);  // the field's and the node's

  node->itemDropped(Drag("Crate.png"));  // another type writes nothing
  node->itemDropped(Drag("Jump.prefab"));
  EXPECT_EQ(field.Get(), barrel);
  EXPECT_EQ(barrel->mUseCounter, 2u);

  node.reset();  // the node gives its use back
  EXPECT_EQ(barrel->mUseCounter, 1u);
}

TEST_F(AssetNodeTest, TheAssetsNameIsDrawnInTheField)
{
  auto node = Bound<DataNodeComponent_Asset>("AssetHandleMesh", "mMesh", &field, sizeof field);
  node->setBounds(0, 0, 232, 25);
  const juce::Image image = node->createComponentSnapshot(node->getLocalBounds());
  int dark = 0;
  for (int x = 120; x < 230; ++x)
    for (int y = 3; y < 17; ++y)
      dark += image.getPixelAt(x, y).getBrightness() < 0.3f;
  EXPECT_GT(dark, 10);
}

// A value editor of a component whose object went away writes nothing.
TEST_F(DataNodeTest, AnEditorOfAComponentThatIsGoneWritesNothing)
{
  GameObject* object = Make("Sign");
  auto* font = object->AddComponent<CFontRenderer>();
  RunStateFrame();
  ComponentNode node(font, "CFontRenderer");
  DataNodeComponent* size = nullptr;
  for (DataNodeComponent* editor : node.mEditors)
    if (editor->mField.mVariableName == "font_Size")
      size = editor;
  ASSERT_NE(size, nullptr);
  size->SetData("3");
  EXPECT_EQ(font->font_Size, 3.0f);

  Destroy(object);
  RunStateFrame();  // the object and its components are deleted
  size->SetData("4");
  EXPECT_EQ(size->RefreshData(), "");
  EXPECT_EQ(log->Count("font_Size belongs to a component that is gone"), 1);
}
}  // namespace
