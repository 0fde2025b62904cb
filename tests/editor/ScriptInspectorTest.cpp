// The script component's panel in the inspector, on real script files in a
// folder of the test's own: the combo box's listing, the rows of the attached
// scripts and of their saved values, attaching, making a new script from the
// template, and removing and reloading, which rebuild the rows.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <cstring>

#include "ScriptEditorSupport.h"
#include "ScriptedDialogs.h"
#include "editor/DataNodeComponent_Generic.h"
#include "editor/DataNode_CScript.h"
#include "editor/EditorCommands.h"
#include "editor/ScriptNodeComponent.h"

namespace fs = std::filesystem;

namespace
{
// The combo box's item that starts a new script instead of naming a file; the tests pick it by its
// text, and the first test expects it to be the last item.
constexpr const char* kNew = DataNode_CScript::kNewScriptItem;

// Helpers read the panel's combo box, answer the panel's next menu, pick and add an item, and find
// a saved value. The fields below are filled by the menu callback that AnswerNewScriptMenu
// installs, so they hold something only after a menu has been shown.
class ScriptInspectorTest : public ScriptEditorTest
{
protected:
  // Copies the item texts in index order, so the last element is the box's last item.
  static std::vector<juce::String> ComboItems(const juce::ComboBox& box)
  {
    std::vector<juce::String> items;
    for (int i = 0; i < box.getNumItems(); ++i)
      items.push_back(box.getItemText(i));
    return items;
  }

  // The next menu gets `name` typed into its text field and answers `choice`;
  // the colour of its "Submit" item is noted.
  void AnswerNewScriptMenu(const juce::String& name, int choice)
  {
    // The callback walks every item, so the colour and the size are only recorded when such items
    // are there; otherwise the fields keep their earlier values. The returned choice is what the
    // panel receives as the picked item, where 0 is a dismissed menu.
    dialogs.AnswerNextMenu([this, name, choice](juce::PopupMenu& menu) {
      for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
      {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.text == "Submit")
          submitColour = item.colour;
        if (item.customComponent == nullptr)
          continue;
        // The text field is looked for as the first child of the item's custom component; an item
        // whose child is not a text editor, or has another name, is left alone.
        auto* editor = dynamic_cast<juce::TextEditor*>(item.customComponent->getChildComponent(0));
        if (editor != nullptr && editor->getName() == DataNode_CScript::kNameEditorName)
        {
          editor->setText(name);
          // Writes the field's ideal size into the fixture, which the template test later expects
          // to be 200 by 30.
          item.customComponent->getIdealSize(nameFieldWidth, nameFieldHeight);
        }
      }
      return choice;
    });
  }
  // Picks `text` in the panel's combo box and clicks "Add Script".
  static void ChooseAndAdd(DataNode_CScript& panel, const juce::String& text)
  {
    // The selection is made without notification, so only the button click acts on it; if several
    // items match, the last one stays selected.
    for (int i = 0; i < panel.mScriptsComboBox->getNumItems(); ++i)
      if (panel.mScriptsComboBox->getItemText(i) == text)
        panel.mScriptsComboBox->setSelectedItemIndex(i, juce::dontSendNotification);
    // If the text is not offered, the assertion ends the helper here, before the click.
    ASSERT_EQ(panel.mScriptsComboBox->getText(), text);
    panel.mAddScriptButton->triggerClick();
    // Runs the message loop after the click, so the caller's checks see what the click set off.
    RunMessageLoop();
  }
  // The script's saved value of the member `name`, or null.
  static ScriptDefaultVarValue* SavedValue(Script& script, const std::string& name)
  {
    // The first saved value with that name wins; the pointer refers into the script's own list.
    for (ScriptDefaultVarValue& value : script.globalVarDefaults)
      if (value.ASvar.name == name)
        return &value;
    return nullptr;
  }

  // Answers the panel's menus with the callbacks set up above; mMenus keeps the item texts of each
  // menu shown.
  ScriptedDialogs dialogs;
  // Set only when a shown menu has an item named "Submit".
  juce::Colour submitColour;
  int nameFieldWidth = 0, nameFieldHeight = 0;
};

// Each case rebuilds Assets/Scripts from nothing and builds a new panel on the same component, so
// a listing shows only that case's files.
TEST_F(ScriptInspectorTest, ComboBoxListsTheScriptFilesOfTheFolderOnly)
{
  struct Case
  {
    const char* what;
    std::vector<std::string> files;  // under Assets/Scripts/; a trailing '/' makes a folder
    bool removeFolder;
    std::set<std::string> listed;  // the script items, in any order
  };
  const Case cases[] = {
      {"an empty folder", {}, false, {}},
      {"the registrations file",
       {"_ASREGISTRATIONS_.as", "Enemy.as"},
       false,
       {"_ASRegistrations_.as", "Enemy.as"}},  // the stem test is case-sensitive
      {"capitals and other extensions", {"Upper.AS", "Mixed.As", "Notes.txt", "Enemy.as.bak"}, false, {}},
      {"sub-folders", {"Sub/", "Sub/Deep.as", "Folder.as/", "Top.as"}, false, {"Top.as"}},
      {"a missing folder", {}, true, {}},
  };
  // A single component with no scripts serves every case; only the folder changes between them.
  CScript* component = Scripted("Holder", {});
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Removing a folder that is not there is not an error, so the first case starts the same as
    // the others.
    fs::remove_all("Assets/Scripts");
    if (!c.removeFolder)
    {
      fs::create_directories("Assets/Scripts");
      // The prologue is listed whenever it is there; the empty folder has none.
      if (!c.files.empty())
        WriteScript("_ASRegistrations_.as", "");
    }
    for (const std::string& file : c.files)
    {
      // "Folder.as/" makes a folder whose name ends like a script, which must still not be listed.
      if (file.back() == '/')
        fs::create_directories("Assets/Scripts/" + file);
      else
        WriteScript(file, "");
    }
    // The prologue is added for every case with files; in the registrations case it is already in
    // the set, so inserting it again changes nothing.
    std::set<std::string> expected = c.listed;
    if (!c.files.empty())
      expected.insert("_ASRegistrations_.as");
    // Clears the log, so LoggedAt counts only what the panel's construction writes.
    ResetLogForTests();

    DataNode_CScript panel(component);
    const std::vector<juce::String> items = ComboItems(*panel.mScriptsComboBox);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), kNew);
    std::set<std::string> listed;
    // All items but the last, which is kNew, are the script files.
    for (size_t i = 0; i + 1 < items.size(); ++i)
      listed.insert(items[i].toStdString());
    EXPECT_EQ(listed, expected);
    // Item ids run from 1 in index order, for example an empty folder gives kNew index 0 and id 1;
    // a JUCE combo box reserves id 0 for no selection.
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      EXPECT_EQ(panel.mScriptsComboBox->getItemId(i), i + 1);
    // Only the missing folder is a listing error: its text at level 0.
    EXPECT_EQ(LoggedAt(0, "Assets/Scripts"), c.removeFolder ? 1 : 0) << log->All();

    // The panel's own layout stays fixed, whatever the listing holds.
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 250, 30));
    EXPECT_EQ(panel.mScriptsComboBox->getBounds(), juce::Rectangle<int>(0, 0, 150, 25));
    EXPECT_EQ(panel.mScriptsComboBox->getName(), "ScriptsComboBox");
    EXPECT_EQ(panel.mAddScriptButton->getBounds(), juce::Rectangle<int>(155, 0, 75, 25));
    EXPECT_EQ(panel.mAddScriptButton->getButtonText(), "Add Script");
  }
}

// Three scripts as a user writes them: saved values of several types, some
// of which have no value editor (bool by choice, uint and string for want of
// a converter, a handle).
TEST_F(ScriptInspectorTest, RowsStackBelowTheListAndShowTheSavedValuesWithEditors)
{
  const std::string three = Name("Three") + ".as", none = Name("None") + ".as", one = Name("One") + ".as";
  WriteScript(three, ScriptText("int a = 3;\n"
                                "bool b;\n"
                                "float c = 1.5f;\n"
                                "uint u;\n"
                                "string s;\n"
                                "GameObject@ target;\n",
                                "Log(\"a=\" + a + \" c=\" + c);"));
  WriteScript(none, ScriptText(""));
  WriteScript(one, ScriptText("float speed;\n"));
  CScript* component = Scripted("Hero", {three, none, one});
  ASSERT_EQ(component->scripts.size(), 3u);
  // Only the first script has to be active here, because it is the one whose Log line is checked
  // below.
  ASSERT_TRUE(component->scripts[0]->IsActive()) << log->All();

  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->mScriptNodes.size(), 3);
  // A row is 25 high for its label line plus 25 for each value editor: Three has a and c, so 75;
  // None has no members, so 25; One has speed, so 50. The rows start at y 30, below the combo
  // line, at 30, 105 and 130.
  const int heights[] = {75, 25, 50};
  int y = 30;
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    ScriptNodeComponent* row = panel->mScriptNodes[i];
    EXPECT_EQ(row->myScript, component->scripts[static_cast<size_t>(i)]);
    EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(3, y, 250, heights[i]));
    EXPECT_EQ(row->mLabel->getText().toStdString(), row->myScript->scriptName);
    EXPECT_EQ(row->mLabel->getName(), "MyLabel");
    EXPECT_EQ(row->mLabel->getBounds(), juce::Rectangle<int>(0, 0, 85, 15));
    EXPECT_EQ(row->mReloadButton->getBounds(), juce::Rectangle<int>(80, 0, 30, 15));
    EXPECT_EQ(row->mOpenButton->getBounds(), juce::Rectangle<int>(120, 0, 70, 15));
    EXPECT_EQ(row->mRemoveButton->getBounds(), juce::Rectangle<int>(200, 0, 15, 15));
    EXPECT_EQ(row->mRemoveButton->getButtonText(), "X");
    y += heights[i];
  }
  // 30 + 75 + 25 + 50 = 180.
  EXPECT_EQ(panel->getHeight(), 30 + 75 + 25 + 50);
  // The component node makes room for the whole panel.
  ComponentNode* node = inspector->mComponentNodes[0];
  // 30 + 180 + 10 = 220.
  EXPECT_EQ(node->getHeight(), 30 + panel->getHeight() + 10);

  // int a and float c get editors at y 25 and 50, bound to the saved values.
  ScriptNodeComponent* row = panel->mScriptNodes[0];
  // Of Three's six members only a and c get editor rows; the other four get none.
  ASSERT_EQ(row->mVariableRows.size(), 2);
  Script* script = component->scripts[0];
  const char* const names[] = {"a", "c"};
  for (int k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(names[k]);
    ScriptDefaultVarValue* value = SavedValue(*script, names[k]);
    ASSERT_NE(value, nullptr);
    DataNodeComponent* editor = row->mVariableRows[k];
    EXPECT_NE(dynamic_cast<DataNodeComponent_Generic*>(editor), nullptr);
    // Each editor row sits at x 10 with width 232, inside the 250-wide row.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(10, 25 * (k + 1), 232, 25));
    EXPECT_EQ(editor->mField.mVariableName, names[k]);
    EXPECT_EQ(editor->mField.mTypeName, k == 0 ? "int" : "float");
    // The editor shares the saved value's storage, so an edit writes straight into it.
    EXPECT_EQ(editor->mField.mData, value->mValue);
    EXPECT_EQ(editor->mField.mOwner, component);
  }

  // An edit reaches the script before its OnStart sees its members.
  row->mVariableRows[0]->SetData("42");
  // SetData takes text, which the editor converts into the field's type.
  row->mVariableRows[1]->SetData("0.25");
  // The next frame runs the script's start code, which logs the edited values once.
  RunStateFrame();
  EXPECT_EQ(log->Count("a=42 c=0.25"), 1) << log->All();
}

TEST_F(ScriptInspectorTest, AddScriptAttachesTheChosenFileAndRebuildsTheInspector)
{
  const std::string picked = Name("Picked") + ".as";
  WriteScript(picked, ScriptText("int lives = 3;\n"));
  CScript* component = Scripted("Hero", {});
  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->mScriptNodes.size(), 0);

  // Nothing chosen yet: nothing happens.
  Click(*panel->mAddScriptButton);
  // With no item chosen, the click queues no command.
  EXPECT_EQ(WaitingRecords(), 0u);

  ChooseAndAdd(*panel, juce::String(picked));
  // Adding queues one attach command and one inspector refresh; neither has run yet.
  EXPECT_EQ(WaitingCallsTo(&Command_AddScripts), 1);
  EXPECT_EQ(WaitingCallsTo(&Command_RefreshGameObjectComponents), 1);
  EXPECT_EQ(component->scripts.size(), 0u) << "attached between frames";
  // Running the queued commands attaches the script and replaces the inspector's panel.
  PumpOnly();
  ASSERT_EQ(component->scripts.size(), 1u);
  EXPECT_EQ(component->scripts[0]->scriptName, picked);
  EXPECT_TRUE(component->scripts[0]->IsActive());
  // The refresh built a new panel, so the old pointer must not be used again.
  panel = ScriptPanel();  // a new panel
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->mScriptNodes.size(), 1);
  // The row for the attached script has one editor, for lives.
  EXPECT_EQ(panel->mScriptNodes[0]->mVariableRows.size(), 1);
}

TEST_F(ScriptInspectorTest, NewScriptIsACopyOfTheTemplateAndASecondCopyIsRefused)
{
  // The template has CRLF line ends and non-ASCII bytes, so the byte-exact comparison below shows
  // that the copy keeps the file as it is.
  const std::string templateText =
      "// Template \xC3\xA9\r\nvoid OnStart()\r\n{\r\n}\r\nvoid OnUpdate() {}\r\nvoid OnEnd() {}\r\nint health = "
      "10;\r\n";
  WriteScript("TemplateScript.as", templateText);
  CScript* component = Scripted("Hero", {});
  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  const std::string name = Name("Enemy");

  // Answers the menu by typing the name and choosing "Submit".
  AnswerNewScriptMenu(juce::String(name), DataNode_CScript::kSubmitItem);
  ChooseAndAdd(*panel, kNew);
  ASSERT_EQ(dialogs.mMenus.size(), 1u);
  EXPECT_EQ(dialogs.mMenus[0], (std::vector<juce::String>{"", "Submit"}));  // the name field, then "Submit"
  EXPECT_EQ(submitColour, juce::Colour(0xff008000));
  EXPECT_EQ(nameFieldWidth, 200);
  EXPECT_EQ(nameFieldHeight, 30);
  // The new file is a byte-for-byte copy of the template.
  EXPECT_EQ(ReadFile("Assets/Scripts/" + name + ".as"), templateText);
  // Making the script queues the same attach command as picking an existing file.
  EXPECT_EQ(WaitingCallsTo(&Command_AddScripts), 1);
  PumpOnly();
  ASSERT_EQ(component->scripts.size(), 1u);
  EXPECT_EQ(component->scripts[0]->scriptName, name + ".as");
  EXPECT_TRUE(component->scripts[0]->IsActive()) << log->All();
  panel = ScriptPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->mScriptNodes.size(), 1);
  EXPECT_EQ(panel->mScriptNodes[0]->mVariableRows.size(), 1);  // health
  // The new file is offered from now on.
  const std::vector<juce::String> items = ComboItems(*panel->mScriptsComboBox);
  EXPECT_NE(std::find(items.begin(), items.end(), juce::String(name + ".as")), items.end());

  // The same name again: the copy fails, its text is logged, nothing changes.
  WriteScript(name + ".as", "int edited;\n");
  // Clears the log, so the refusal counted below is the second attempt's.
  ResetLogForTests();
  AnswerNewScriptMenu(juce::String(name), DataNode_CScript::kSubmitItem);
  ChooseAndAdd(*panel, kNew);
  // An existing file of that name makes the copy fail, with the failure text logged at level 0.
  EXPECT_EQ(LoggedAt(0, "File exists"), 1) << log->All();
  EXPECT_EQ(ReadFile("Assets/Scripts/" + name + ".as"), "int edited;\n");
  // No command is queued and the one script stays attached.
  EXPECT_EQ(WaitingRecords(), 0u);
  EXPECT_EQ(component->scripts.size(), 1u);
}

TEST_F(ScriptInspectorTest, WithoutTheTemplateANewScriptIsEmptyAndNeverReplacesAFile)
{
  CScript* component = Scripted("Hero", {});
  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  const std::string name = Name("Blank");

  ResetLogForTests();
  AnswerNewScriptMenu(juce::String(name), DataNode_CScript::kSubmitItem);
  ChooseAndAdd(*panel, kNew);
  // The first line logged is the notice that there is no template.
  ASSERT_FALSE(GetLogHistory().empty());
  EXPECT_NE(GetLogHistory().front().line.find("No TemplateScript.as found, making empty script..."), std::string::npos)
      << log->All();
  ASSERT_TRUE(fs::is_regular_file("Assets/Scripts/" + name + ".as"));
  // Without a template the new file is created empty.
  EXPECT_EQ(fs::file_size("Assets/Scripts/" + name + ".as"), 0u);
  PumpOnly();
  ASSERT_EQ(component->scripts.size(), 1u);
  EXPECT_EQ(component->scripts[0]->scriptName, name + ".as");

  // A file of that name exists: it keeps its text and nothing is attached.
  const std::string existing = Name("Kept");
  WriteScript(existing + ".as", "int kept;\n");
  // The pump above rebuilt the inspector, so the panel is fetched again.
  panel = ScriptPanel();
  ASSERT_NE(panel, nullptr);
  ResetLogForTests();
  AnswerNewScriptMenu(juce::String(existing), DataNode_CScript::kSubmitItem);
  ChooseAndAdd(*panel, kNew);
  // Here the refusal is the level 3 error, unlike the level 0 "File exists" text of the template
  // case.
  EXPECT_EQ(LoggedAt(3, "Error: Could not create new script file!"), 1) << log->All();
  EXPECT_EQ(ReadFile("Assets/Scripts/" + existing + ".as"), "int kept;\n");
  EXPECT_EQ(WaitingRecords(), 0u);
}

TEST_F(ScriptInspectorTest, UnsafeEmptyAndDismissedNamesCreateNothing)
{
  // With a template present, any accepted name would create a file, which the comparison of
  // ScriptFiles would show.
  WriteScript("TemplateScript.as", ScriptText(""));
  Scripted("Hero", {});
  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  // An absolute path inside the test's folder, so a wrongly made file would stay within it.
  const std::string outside = (folder / "Outside").string();  // an absolute path
  struct Case
  {
    std::string typed;
    int choice;
    const char* logged;  // at level 3; null: nothing logged
  };
  // The 100-character name is one over the limit of 99.
  const Case cases[] = {
      {"../Escape", DataNode_CScript::kSubmitItem, "Refused script name"},
      {"../../Escape", DataNode_CScript::kSubmitItem, "Refused script name"},
      {outside, DataNode_CScript::kSubmitItem, "Refused script name"},
      {"Sub\\Name", DataNode_CScript::kSubmitItem, "Refused script name"},
      {"", DataNode_CScript::kSubmitItem, "Refused script name"},
      {"   ", DataNode_CScript::kSubmitItem, "Refused script name"},
      {".hidden", DataNode_CScript::kSubmitItem, "Refused script name"},
      {"9Lives", DataNode_CScript::kSubmitItem, "not start with a digit"},
      {"Two Words", DataNode_CScript::kSubmitItem, "letters, digits and _"},
      {"Dotted.Name", DataNode_CScript::kSubmitItem, "letters, digits and _"},
      {"Caf\xC3\xA9", DataNode_CScript::kSubmitItem, "letters, digits and _"},
      {std::string(100, 'a'), DataNode_CScript::kSubmitItem, "longer than 99 characters"},
      {"Fine", 0, nullptr},                            // the menu was dismissed
      {"Fine", DataNode_CScript::kNameItem, nullptr},  // the name field itself, not "Submit"
  };
  // One snapshot for all cases: no case may add a file.
  const std::set<std::string> before = ScriptFiles();
  for (const Case& c : cases)
  {
    SCOPED_TRACE("\"" + c.typed + "\"");
    ResetLogForTests();
    // fromUTF8 keeps the multi-byte name as text instead of single bytes.
    AnswerNewScriptMenu(juce::String::fromUTF8(c.typed.c_str()), c.choice);
    ChooseAndAdd(*panel, kNew);
    EXPECT_EQ(ScriptFiles(), before);
    EXPECT_EQ(WaitingRecords(), 0u);
    if (c.logged)
      EXPECT_EQ(LoggedAt(3, c.logged), 1) << log->All();
    else
      EXPECT_TRUE(GetLogHistory().empty()) << log->All();
  }
  // A name with ../ would land in Assets/ or the working folder, and the absolute one beside the
  // test's folder, so those places are checked as well.
  EXPECT_FALSE(fs::exists("Assets/Escape.as"));
  EXPECT_FALSE(fs::exists("Escape.as"));
  EXPECT_FALSE(fs::exists(outside + ".as"));
}

TEST_F(ScriptInspectorTest, RemoveTakesTheScriptOffAndRebuildsTheRows)
{
  const std::string first = Name("First") + ".as", second = Name("Second") + ".as";
  WriteScript(first, ScriptText("int a;\n", "", "Log(\"first ends\");"));
  WriteScript(second, ScriptText("float b;\n"));
  CScript* component = Scripted("Hero", {first, second});
  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->mScriptNodes.size(), 2);
  // A SafePointer turns null once its component is deleted, which shows that the row was rebuilt.
  juce::Component::SafePointer<ScriptNodeComponent> oldRow(panel->mScriptNodes[0]);

  // Removal acts at once, without queued commands, unlike adding.
  Click(*panel->mScriptNodes[0]->mRemoveButton);
  EXPECT_EQ(oldRow.getComponent(), nullptr) << "the rows were rebuilt at once";
  ASSERT_EQ(component->scripts.size(), 1u);
  EXPECT_EQ(component->scripts[0]->scriptName, second);
  // Taking the script off runs its end code once.
  EXPECT_EQ(log->Count("first ends"), 1);
  panel = ScriptPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->mScriptNodes.size(), 1);
  EXPECT_EQ(panel->mScriptNodes[0]->myScript, component->scripts[0]);
  // The remaining row has one editor, for b: 25 + 25 = 50 below the 30 of the combo line.
  EXPECT_EQ(panel->getHeight(), 30 + 50);
}

TEST_F(ScriptInspectorTest, RowsOfAnObjectThatIsGoneDoNothing)
{
  const std::string script = Name("Gone") + ".as";
  WriteScript(script, ScriptText("int a;\n"));
  CScript* component = Scripted("Hero", {script});
  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  // A raw pointer to the row, used after the object is gone; the panel, and so the row, stays
  // alive.
  ScriptNodeComponent* row = panel->mScriptNodes[0];
  Destroy(component->gameObject);
  RunStateFrame();  // the object and its scripts are freed; the panel stays
  // Each of the row's buttons is clicked in turn; none may act on the freed script.
  for (juce::Button* button : {row->mRemoveButton.get(), row->mReloadButton.get(), row->mOpenButton.get()})
    Click(*button);
  ChooseAndAdd(*panel, juce::String(script));  // the panel's own button too
  // The template is written now, so only the gone object can explain why no file is made.
  WriteScript("TemplateScript.as", ScriptText(""));
  AnswerNewScriptMenu(juce::String(Name("Late")), DataNode_CScript::kSubmitItem);
  ChooseAndAdd(*panel, kNew);
  // No menu was shown: the new-script path stops before asking for a name.
  EXPECT_TRUE(dialogs.mMenus.empty());
  EXPECT_FALSE(fs::exists("Assets/Scripts/" + Name("Late") + ".as"));
  // The inspector still holds the same panel.
  EXPECT_EQ(ScriptPanel(), panel) << "nothing was rebuilt";
  EXPECT_EQ(WaitingRecords(), 0u);
}

// A saved value the class no longer has is dropped by the reload, and its
// value block with it: the rows are built again, so none points into it.
TEST_F(ScriptInspectorTest, ReloadRebuildsTheRowsOverTheNewSavedValues)
{
  const std::string script = Name("Reloaded") + ".as";
  WriteScript(script, ScriptText("int a;\n"));
  CScript* component = Scripted("Hero", {script});
  Script* attached = component->scripts[0];
  // A saved value for a member the class does not have, added by hand; CreateValue gives it
  // storage, so it gets its own editor row.
  ScriptDefaultVarValue& stale = attached->globalVarDefaults.emplace_back();
  stale.ASvar.name = "removedMember";
  stale.ASvar.typeName = "int";
  stale.ASvar.typeID = AngelScript::asTYPEID_INT32;
  stale.ASvar.dataSize = 4;
  stale.ASvar.isPrimitive = true;
  stale.CreateValue(script);
  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  // Two rows: a, and the stale value appended after it at index 1.
  ASSERT_EQ(panel->mScriptNodes[0]->mVariableRows.size(), 2);
  juce::Component::SafePointer<DataNodeComponent> staleRow(panel->mScriptNodes[0]->mVariableRows[1]);

  Click(*panel->mScriptNodes[0]->mReloadButton);
  // The reload deleted the row that was bound to the dropped value.
  EXPECT_EQ(staleRow.getComponent(), nullptr);
  EXPECT_EQ(SavedValue(*attached, "removedMember"), nullptr);
  ScriptDefaultVarValue* kept = SavedValue(*attached, "a");
  ASSERT_NE(kept, nullptr);
  panel = ScriptPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->mScriptNodes[0]->mVariableRows.size(), 1);
  DataNodeComponent* row = panel->mScriptNodes[0]->mVariableRows[0];
  // The new row is bound to the storage of the kept value.
  EXPECT_EQ(row->mField.mData, kept->mValue);
  row->SetData("7");
  int value = 0;
  // Reads the 4-byte int straight out of the value's storage, to show that the edit reached it.
  std::memcpy(&value, kept->mValue, sizeof value);
  EXPECT_EQ(value, 7);
}

// The user's way: a script with a mistake shows no values; fixed and
// reloaded, it shows them.
TEST_F(ScriptInspectorTest, ReloadOfAFixedScriptShowsItsValues)
{
  const std::string script = Name("Fixed") + ".as";
  // The call to an undefined function stops the script from building, so it is not active.
  WriteScript(script, ScriptText("int a;\nfloat b;\n", "undefinedCall();"));
  CScript* component = Scripted("Hero", {script});
  EXPECT_FALSE(component->scripts[0]->IsActive());
  DataNode_CScript* panel = Inspect();
  ASSERT_NE(panel, nullptr);
  // A script that is not active gets no editors, only its 25-high label line.
  EXPECT_EQ(panel->mScriptNodes[0]->mVariableRows.size(), 0);
  EXPECT_EQ(panel->mScriptNodes[0]->getHeight(), 25);

  // The same file is rewritten without the mistake before the reload.
  WriteScript(script, ScriptText("int a;\nfloat b;\n", "Log(\"fixed a=\" + a);"));
  Click(*panel->mScriptNodes[0]->mReloadButton);
  EXPECT_TRUE(component->scripts[0]->IsActive()) << log->All();
  panel = ScriptPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->mScriptNodes[0]->mVariableRows.size(), 2);
  // 25 for the label line plus 25 each for a and b.
  EXPECT_EQ(panel->mScriptNodes[0]->getHeight(), 75);
  panel->mScriptNodes[0]->mVariableRows[0]->SetData("5");
  RunStateFrame();
  // The reloaded script's start code sees the edited value once.
  EXPECT_EQ(log->Count("fixed a=5"), 1) << log->All();
}
}  // namespace
