// A script that destroys the object the editor shows and then spawns another
// is an ordinary game: the slot table builds the new object in the storage
// the old one left, and the allocator hands the old component's block to the
// next component of a similar size. The editor's rows, nodes, value editors
// and queued commands for the old object must then do nothing to the new one.
//
// The component block is handed on here by hand (the old component ends in
// place and the new one is built in its storage), so the reuse happens under
// every allocator, a sanitizer's quarantine included; each test asserts that
// it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "EditorTestSupport.h"
#include "ScriptedDialogs.h"
#include "editor/DataNodeComponent_Generic.h"
#include "editor/EditorCommands.h"
#include "editor/EditorStyle.h"
#include "editor/HierarchyTreeItem.h"
#include "editor/StateReadGuard.h"
#include "render/CLight.h"
#include "script/CStateMachineController.h"
#include "services/CSound.h"

namespace
{
using Names = std::vector<std::string>;

class ReusedStorageTest : public EditorTest
{
protected:
  // `object` listed, its row selected and clicked, the inspector built.
  void ShowInEditor(GameObject* object)
  {
    RunStateFrame();
    hierarchy->RefreshGameObjectList();
    Select(object);
    RowOf(object)->itemClicked(ClickOn(hierarchy.get(), kLeftButton));
    PumpOnly();
    ASSERT_FALSE(inspector->mComponentNodes.isEmpty());
  }
  ComponentNode* NodeOf(const juce::String& className)
  {
    for (ComponentNode* node : inspector->mComponentNodes)
      if (node->mLabel.getText() == className)
        return node;
    return nullptr;
  }
  static DataNodeComponent* EditorOf(ComponentNode* node, const std::string& member)
  {
    for (DataNodeComponent* editor : node->mEditors)
      if (editor->mField.mVariableName == member)
        return editor;
    return nullptr;
  }
  // Every editor of `node` with the text of its value now (a text its type
  // parses; each kind writes through SetData).
  static std::vector<std::pair<DataNodeComponent*, std::string>> EditsOf(ComponentNode* node)
  {
    std::vector<std::pair<DataNodeComponent*, std::string>> edits;
    for (DataNodeComponent* editor : node->mEditors)
      edits.emplace_back(editor, editor->RefreshData());
    return edits;
  }
  static std::vector<unsigned char> BytesOf(const void* object, size_t size)
  {
    const auto* bytes = static_cast<const unsigned char*>(object);
    return std::vector<unsigned char>(bytes, bytes + size);
  }
  // `component` leaves its object and ends, its storage kept for the next one.
  static void* EndInPlace(Component* component)
  {
    GameObject* owner = component->gameObject;
    owner->RemoveComponent(component);
    owner->mState->EraseFromPropertyTable(component);
    component->Free();
    component->~Component();
    return component;
  }
  // Alpha destroyed by the game, a frame run, Bravo made in its storage; its
  // component T built in `block` when one is given.
  template <class T = CLight>
  GameObject* BravoInPlaceOf(GameObject* alpha, void* block = nullptr)
  {
    Destroy(alpha);
    state->Update();  // the flush ends Alpha
    GameObject* bravo = Make("Bravo");
    EXPECT_EQ(bravo, alpha) << "the slot table no longer hands on freed storage";
    if (block)
      bravo->AddComponent(new (block) T(), true, T::ClassName());
    return bravo;
  }
  static int LinesAt(const std::string& text, int level)
  {
    int count = 0;
    for (const LogRecord& record : GetLogHistory())
      count += record.level == level && record.line.find(text) != std::string::npos;
    return count;
  }
};

TEST_F(ReusedStorageTest, AlphasRowNodeAndEditorsLeaveBravoAlone)
{
  GameObject* alpha = Make("Alpha");
  CLight* alphaLight = alpha->AddComponent<CLight>();
  ShowInEditor(alpha);
  ComponentNode* lightNode = NodeOf("CLight");
  ASSERT_NE(lightNode, nullptr);
  auto* range = dynamic_cast<DataNodeComponent_Generic*>(EditorOf(lightNode, "mRange"));
  ASSERT_NE(range, nullptr);
  const std::vector<std::pair<DataNodeComponent*, std::string>> edits = EditsOf(lightNode);

  void* block = EndInPlace(alphaLight);
  GameObject* bravo = BravoInPlaceOf(alpha, block);
  auto* bravoLight = dynamic_cast<CLight*>(bravo->FindComponent("CLight", false));
  ASSERT_EQ(static_cast<void*>(bravoLight), block);  // the reproduction holds
  const float bravoRange = bravoLight->mRange;
  const std::vector<unsigned char> bravoBytes = BytesOf(bravoLight, sizeof(CLight));

  // The selected row is Alpha's: it selects nothing now.
  EXPECT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), nullptr);
  range->mTextEditor->setText("42");
  range->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), range->mTextEditor.get());
  EXPECT_EQ(bravoLight->mRange, bravoRange);
  for (const auto& [editor, text] : edits)  // the colour editors too
    editor->SetData(text);
  EXPECT_EQ(BytesOf(bravoLight, sizeof(CLight)), bravoBytes);
  lightNode->mEnableToggle.setToggleState(false, juce::dontSendNotification);
  lightNode->buttonClicked(&lightNode->mEnableToggle);
  EXPECT_TRUE(bravoLight->enabled);
  lightNode->buttonClicked(&lightNode->mRemoveButton);
  RowOf(alpha)->itemClicked(ClickOn(hierarchy.get(), kLeftButton));  // Alpha's row, at Bravo's address
  EXPECT_EQ(WaitingCallsTo(&Command_DestroyComponent), 0);
  EXPECT_EQ(WaitingCallsTo(&Command_RefreshGameObjectComponents), 0);
  EXPECT_EQ(LinesAt("Editor: mRange belongs to a component that is gone; nothing written", 2), 2) << log->All();

  // The list's refresh shows Bravo on a row of its own, not selected, and
  // has the inspector let go of the destroyed object.
  RunStateFrame();
  hierarchy->RefreshGameObjectList();
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());
  EXPECT_EQ(RowNames(), Names{"Bravo"});
  EXPECT_FALSE(RowOf(bravo)->isSelected());
  EXPECT_EQ(hierarchy->GetSelectedGameObject(StateReadGuard()), nullptr);
  EXPECT_TRUE(bravo->HasComponentByName("CLight"));
  EXPECT_TRUE(bravoLight->enabled);
}

TEST_F(ReusedStorageTest, NoValueEditorOfAlphasSoundWritesIntoTheControllerInItsBlock)
{
  // One block for either class, as the allocator's size class gives them.
  void* block = ::operator new(std::max(sizeof(CSound), sizeof(CStateMachineController)));
  GameObject* alpha = Make("Alpha");
  alpha->AddComponent(new (block) CSound(), true, "CSound");
  ShowInEditor(alpha);
  ComponentNode* soundNode = NodeOf("CSound");
  ASSERT_NE(soundNode, nullptr);
  ASSERT_NE(EditorOf(soundNode, "Volume"), nullptr);
  ASSERT_NE(EditorOf(soundNode, "LoopCount"), nullptr);
  std::vector<std::pair<DataNodeComponent*, std::string>> edits = EditsOf(soundNode);
  for (auto& [editor, text] : edits)
    if (editor->mField.mVariableName == "Volume" || editor->mField.mVariableName == "LoopCount")
      text = "42";

  EndInPlace(static_cast<Component*>(block));
  GameObject* bravo = BravoInPlaceOf<CStateMachineController>(alpha, block);
  auto* controller = dynamic_cast<CStateMachineController*>(bravo->FindComponent("CStateMachineController", false));
  ASSERT_EQ(static_cast<void*>(controller), block);  // the reproduction holds

  const std::vector<unsigned char> controllerBytes = BytesOf(controller, sizeof(CStateMachineController));
  for (const auto& [editor, text] : edits)
    editor->SetData(text);
  auto* volume = dynamic_cast<DataNodeComponent_Generic*>(EditorOf(soundNode, "Volume"));
  volume->mTextEditor->setText("42");
  volume->keyPressed(juce::KeyPress(juce::KeyPress::returnKey), volume->mTextEditor.get());
  EXPECT_EQ(log->Count("belongs to a component that is gone; nothing written"), static_cast<int>(edits.size()) + 1)
      << log->All();

  EXPECT_EQ(BytesOf(controller, sizeof(CStateMachineController)), controllerBytes);
  QuarnState* idle = controller->AddState("Idle", true);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(controller->GetCurrentState(), idle);
  EXPECT_EQ(controller->mStates.size(), 1u);
  hierarchy->RefreshGameObjectList();
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());
}

// Records the editor posted for Alpha that run once Bravo lives in its
// storage: each does nothing to Bravo.
struct QueuedCase
{
  const char* name;
  int menuChoice;  // of the object menu; 0: the light node's remove button; -1: a left click on the row
};

class QueuedRecordTest : public ReusedStorageTest, public ::testing::WithParamInterface<QueuedCase>
{};

TEST_P(QueuedRecordTest, ARecordPostedForAlphaLeavesBravoAlone)
{
  GameObject* alpha = Make("Alpha");
  CLight* alphaLight = alpha->AddComponent<CLight>();
  ShowInEditor(alpha);
  ScriptedDialogs dialogs;
  const int choice = GetParam().menuChoice;
  if (choice < 0)
  {
    RowOf(alpha)->itemClicked(ClickOn(hierarchy.get(), kLeftButton));
  }
  else if (choice == 0)
  {
    ComponentNode* lightNode = NodeOf("CLight");
    lightNode->buttonClicked(&lightNode->mRemoveButton);
  }
  else
  {
    dialogs.ChooseNext(choice);
    dialogs.TypeNext("Renamed");
    RowOf(alpha)->itemClicked(ClickOn(hierarchy.get(), kRightButton));
  }
  ASSERT_GT(WaitingRecords(), 0u);

  // Before the pump the game destroys Alpha and spawns Bravo in its storage.
  GameObject* bravo = BravoInPlaceOf(alpha, EndInPlace(alphaLight));
  auto* bravoLight = bravo->FindComponent("CLight", false);
  ASSERT_EQ(static_cast<void*>(bravoLight), static_cast<void*>(alphaLight));  // the reproduction holds
  PumpOnly();
  RunStateFrame();
  RunStateFrame();

  EXPECT_EQ(bravo->GetName(), "Bravo");
  EXPECT_FALSE(bravo->mMarkedForDestroy);
  EXPECT_EQ(state->mManagedObjects.Count(), 1u);  // nothing copied
  EXPECT_EQ(bravo->FindComponent("CLight", false), bravoLight);
  hierarchy->RefreshGameObjectList();
  EXPECT_EQ(RowNames(), Names{"Bravo"});
  EXPECT_TRUE(inspector->mComponentNodes.isEmpty());  // Alpha's let go of, Bravo never asked for
}

INSTANTIATE_TEST_SUITE_P(EditorActions, QueuedRecordTest,
                         ::testing::Values(QueuedCase{"DeleteObject", HierarchyTreeItem::kDelete},
                                           QueuedCase{"DuplicateObject", HierarchyTreeItem::kDuplicate},
                                           QueuedCase{"RenameObject", HierarchyTreeItem::kRename},
                                           QueuedCase{"RemoveComponent", 0}, QueuedCase{"ShowInInspector", -1}),
                         [](const ::testing::TestParamInfo<QueuedCase>& info) { return info.param.name; });

TEST_F(ReusedStorageTest, TheValueEditorsTextReadsOnItsBackground)
{
  // Contrast by the relative-luminance formula; 4.5:1 is the least for text.
  const auto luminance = [](juce::Colour c) {
    const auto channel = [](juce::uint8 v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
  };
  const auto contrast = [&](juce::Colour a, juce::Colour b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  float value = 1.5f;
  DataNodeComponent_Generic generic("float", "value", &value, sizeof value, nullptr);
  ASSERT_TRUE(generic.InitDataNode());
  const juce::Colour text = generic.mTextEditor->findColour(juce::TextEditor::textColourId);
  const juce::Colour background = generic.mTextEditor->findColour(juce::TextEditor::backgroundColourId);
  EXPECT_EQ(background, juce::Colour(EditorStyle::kAccent));
  EXPECT_GE(contrast(text, background), 4.5);
  // Every value editor writes its text in the one colour.
  EXPECT_EQ(text, juce::Colour(EditorStyle::kValueText));
}
}  // namespace
