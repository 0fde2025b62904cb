/*
 * Builds the script component's inspector panel. It holds a combo box of attachable script files,
 * an "Add Script" button, and one row for each attached script, stacked below kTop. Adding a
 * script only posts commands to the editor queue: first the attach, which rechecks the component
 * through mRef, then an inspector rebuild of the selected object. The panel is rebuilt by that
 * command rather than changed in place.
 */
#include "editor/DataNode_CScript.h"

#include <memory>

#include "editor/AddScriptRequest.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorHooks.h"
#include "editor/EditorStyle.h"
#include "editor/ScriptFolder.h"
#include "editor/StateReadGuard.h"
#include "script/CScript.h"
#include "services/InputManager.h"

namespace
{
constexpr juce::uint32 kComboBackground = 0xff4f3c33;
constexpr juce::uint32 kSubmitColour = 0xff008000;
}  // namespace

DataNode_CScript::DataNode_CScript(CScript* component)
    : DataNode_Extension(component), mScriptComponent(component), mRef(ComponentRef::OfLive(component))
{
  // The panel starts with the height of the top bar, and RefreshScriptNodes grows it as rows are
  // added.
  setSize(kWidth, kTop);

  mAddScriptButton = std::make_unique<juce::TextButton>();
  mAddScriptButton->setButtonText("Add Script");
  mAddScriptButton->setBounds(155, 0, 75, 25);
  addAndMakeVisible(*mAddScriptButton);
  mAddScriptButton->addListener(this);

  mScriptsComboBox = std::make_unique<juce::ComboBox>("ScriptsComboBox");
  mScriptsComboBox->setBounds(0, 0, 150, 25);
  addAndMakeVisible(*mScriptsComboBox);
  mScriptsComboBox->setColour(juce::ComboBox::backgroundColourId, juce::Colour(kComboBackground));
  mScriptsComboBox->setColour(juce::ComboBox::textColourId, juce::Colour(EditorStyle::kText));
  FillScriptsComboBox();

  RefreshScriptNodes();
}

DataNode_CScript::~DataNode_CScript()
{
  // The listener is detached before the button is freed, so no click reaches a panel that is being
  // destroyed.
  mAddScriptButton->removeListener(this);
  mAddScriptButton.reset();
  mScriptsComboBox.reset();
  mScriptNodes.clear(true);  // from the last
}

void DataNode_CScript::FillScriptsComboBox()
{
  for (const std::string& name : ListAttachableScripts())
    mScriptsComboBox->addItem(juce::String::fromUTF8(name.c_str()), mScriptsComboBox->getNumItems() + 1);
  mScriptsComboBox->addItem(kNewScriptItem, mScriptsComboBox->getNumItems() + 1);
}

void DataNode_CScript::RefreshScriptNodes()
{
  int y = kTop;
  for (Script* script : mScriptComponent->scripts)
  {
    // The OwnedArray owns each row, and the destructor deletes the rows through clear(true).
    auto* row = new ScriptNodeComponent(script, mScriptComponent);
    addAndMakeVisible(row);
    row->setTopLeftPosition(3, y);
    mScriptNodes.add(row);
    // The rows stack one after another. For example, two rows 25 high end at y 80, which becomes
    // the panel's height.
    y += row->getHeight();
  }
  setSize(getWidth(), y);
}

void DataNode_CScript::buttonClicked(juce::Button* button)
{
  // A selected id of 0 means no file has been chosen yet.
  if (button != mAddScriptButton.get() || mScriptsComboBox->getSelectedId() == 0)
    return;
  // Nothing while a map loads elsewhere (the reference then answers null);
  // the request checks its component again when it runs, known by the
  // identity taken when this panel was made, not by its address.
  if (const StateReadGuard guard; mRef.Get(guard) == nullptr)
    return;
  // The text of the item is compared, not its id, because the new-script entry is added last and
  // its id depends on how many files were listed.
  const juce::String text = mScriptsComboBox->getItemText(mScriptsComboBox->getSelectedItemIndex());
  if (text == kNewScriptItem)
    AddNewScript();
  else
    PostAttach(text.toStdString());
}

void DataNode_CScript::AddNewScript()
{
  // The name box lives on the stack and is shown inside the menu, so it has to outlast ShowMenu,
  // which returns the chosen item.
  juce::TextEditor nameEditor(kNameEditorName);
  int choice = 0;
  {
    // The game reads no input while a menu of the editor is open.
    const InputDisableGuard inputOff;
    juce::PopupMenu menu;
    menu.addCustomItem(kNameItem, nameEditor, 200, 30, false);
    menu.addColouredItem(kSubmitItem, "Submit", juce::Colour(kSubmitColour));
    choice = EditorDialogs::Get().ShowMenu(menu, mAddScriptButton.get());
  }
  // Only "Submit" makes a file: a menu closed any other way was a change of mind.
  if (choice != kSubmitItem)
    return;
  const std::string name = nameEditor.getText().trim().toStdString();
  // An empty or rejected name leaves without creating anything.
  if (!CheckNewScriptName(name))
    return;
  const std::string fileName = name + ".as";
  if (CreateScriptFile(fileName))
    PostAttach(fileName);
}

void DataNode_CScript::PostAttach(const std::string& fileName)
{
  // The attach request is queued before the rebuild, so the rebuilt inspector shows the new
  // script.
  EditorCommandQueue::PostAddScript(fileName, mRef);
  const StateReadGuard guard;
  // The object to rebuild is the editor's selection, read while the state guard is held.
  EditorCommandQueue::PostForObject(&Command_RefreshGameObjectComponents, GetEditorSelectedGameObject(guard));
}
