// The script IDE and its tabs, on real script files in a folder of the
// test's own: opening from the inspector and the tree, the tree of script
// files, saving, the declaration look-up, and opening in the desktop's editor
// through xdg-open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "FileSizeLimit.h"
#include "ScriptEditorSupport.h"
#include "ScriptedDialogs.h"
#include "editor/DataNode_CScript.h"
#include "editor/EditorCommands.h"
#include "editor/EditorSettings.h"
#include "editor/IntellisenseRegistry.h"
#include "editor/ModuleIDE.h"
#include "editor/QuarnIDEContentComponent.h"
#include "editor/ScriptListItem.h"
#include "editor/ScriptNodeComponent.h"

namespace fs = std::filesystem;

namespace
{
class ScriptIDETest : public ScriptEditorTest
{
protected:
  void TearDown() override
  {
    EditorSettings::Map().clear();
    ScriptEditorTest::TearDown();
  }

  // A script attached as map data names it: no class is built for it.
  static Script* AttachByName(CScript* component, const std::string& scriptName)
  {
    auto* script = new Script;
    script->myCScript = component;
    script->scriptName = scriptName;
    component->scripts.push_back(script);
    return script;
  }
  // The inspector's row of the component's script number `index`.
  ScriptNodeComponent* Row(int index)
  {
    DataNode_CScript* panel = Inspect();
    return panel ? panel->mScriptNodes[index] : nullptr;
  }
  // The module waiting in the queue for "INTERNAL Open Module", or null.
  static IModule* WaitingModule()
  {
    for (const DeferredCallRecord* record : DeferredCallQueue::GetQueue())
      if (record->function == &Command_OpenModule)
        return static_cast<IModule*>(record->argument);
    return nullptr;
  }
  static QuarnIDEContentComponent* ContentOf(IModule* module)
  {
    return module ? dynamic_cast<QuarnIDEContentComponent*>(module->mContent) : nullptr;
  }
  static std::vector<std::string> FolderEntries(const fs::path& path)
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScriptedDialogs dialogs;
};

// The names of the rows below `item`, each with its kind, sorted (the tree
// keeps the folder's listing order).
std::set<std::pair<std::string, int>> RowsBelow(juce::TreeViewItem* item)
{
  std::set<std::pair<std::string, int>> rows;
  for (int i = 0; i < item->getNumSubItems(); ++i)
  {
    auto* row = static_cast<ScriptListItem*>(item->getSubItem(i));
    rows.insert({row->mName, row->mKind});
  }
  return rows;
}
ScriptListItem* RowNamed(juce::TreeViewItem* item, const std::string& name)
{
  for (int i = 0; i < item->getNumSubItems(); ++i)
    if (auto* row = static_cast<ScriptListItem*>(item->getSubItem(i)); row->mName == name)
      return row;
  return nullptr;
}

TEST_F(ScriptIDETest, OpenShowsATabNamedAfterTheFileOrSelectsTheOpenOne)
{
  ModuleTabHost& tabs = HostTabs();
  const std::string player = Name("Player") + ".as", other = Name("Other") + ".as";
  WriteScript(player, ScriptText("float speed = 2.0f;\n"));
  WriteScript(other, ScriptText(""));
  WriteScript("Sub/" + player, ScriptText("int elsewhere;\n"));
  CScript* component = Scripted("Hero", {player, other});
  ASSERT_EQ(component->scripts.size(), 2u);

  Click(*Row(0)->mOpenButton);
  IModule* module = WaitingModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->mName, player);
  QuarnIDEContentComponent* first = ContentOf(module);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mFilePath.toStdString(), fs::absolute("Assets/Scripts/" + player).string());
  EXPECT_EQ(first->mDocument->getAllContent().toStdString(), ReadFile("Assets/Scripts/" + player));
  EXPECT_EQ(tabs.getNumTabs(), 0) << "the tab comes between frames";
  PumpOnly();
  ASSERT_EQ(tabs.getNumTabs(), 1);
  EXPECT_EQ(tabs.getTabNames()[0].toStdString(), player);
  EXPECT_EQ(tabs.getTabContentComponent(0), first);

  Click(*Row(1)->mOpenButton);
  PumpOnly();
  ASSERT_EQ(tabs.getNumTabs(), 2);
  EXPECT_EQ(tabs.getCurrentTabIndex(), 1);

  // The same file again: its tab is selected, the new content freed.
  Click(*Row(0)->mOpenButton);
  juce::Component::SafePointer<juce::Component> duplicate(ContentOf(WaitingModule()));
  ASSERT_NE(duplicate.getComponent(), nullptr);
  PumpOnly();
  EXPECT_EQ(tabs.getNumTabs(), 2);
  EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
  EXPECT_EQ(duplicate.getComponent(), nullptr);
  EXPECT_EQ(tabs.getTabContentComponent(0), first);

  // A file of the same name in a sub-folder, from the tree: the same tab.
  tabs.setCurrentTabIndex(1);
  ScriptListItem* sub = RowNamed(first->mTreeRoot.get(), "Sub");
  ASSERT_NE(sub, nullptr);
  ScriptListItem* deeper = RowNamed(sub, player);
  ASSERT_NE(deeper, nullptr);
  deeper->itemDoubleClicked(ClickOn(first->mScriptTree, kLeftButton));
  module = WaitingModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->mName, player);
  duplicate = ContentOf(module);
  EXPECT_EQ(ContentOf(module)->mFilePath.toStdString(), fs::absolute("Assets/Scripts/Sub/" + player).string());
  PumpOnly();
  EXPECT_EQ(tabs.getNumTabs(), 2);
  EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
  EXPECT_EQ(duplicate.getComponent(), nullptr);

  // A folder row opens nothing.
  sub->itemDoubleClicked(ClickOn(first->mScriptTree, kLeftButton));
  EXPECT_EQ(WaitingRecords(), 0u);
}

TEST_F(ScriptIDETest, WithoutATabHostTheModuleIsFreedAndLogged)
{
  const std::string player = Name("Player") + ".as";
  WriteScript(player, ScriptText(""));
  Scripted("Hero", {player});
  Click(*Row(0)->mOpenButton);
  juce::Component::SafePointer<juce::Component> content(ContentOf(WaitingModule()));
  ASSERT_NE(content.getComponent(), nullptr);
  PumpOnly();
  EXPECT_EQ(content.getComponent(), nullptr);
  EXPECT_EQ(LoggedAt(3, "Module created prior to GUI subsystem initialization"), 1) << log->All();
}

// Script names come from map data: "Open" takes only a regular ".as" file
// inside Assets/Scripts/, in the IDE and in the desktop's editor alike.
TEST_F(ScriptIDETest, OpenRefusesWhatIsNotAScriptFileOfTheFolder)
{
  HostTabs();
  WriteFile("Assets/Outside.as", ScriptText(""));
  WriteFile("Outside.as", ScriptText(""));
  WriteScript("Notes.txt", "notes");
  fs::create_directories("Assets/Scripts/Folder.as");
  fs::create_symlink(fs::absolute("Assets/Outside.as"), "Assets/Scripts/LinkOut.as");
  const std::string absolute = fs::absolute("Outside.as").string();
  const char* const names[] = {
      "../Outside.as",
      "../../Outside.as",
      "Sub/../../Outside.as",
      "LinkOut.as",
      "Notes.txt",
      "Missing.as",
      "Folder.as",
      "",
  };
  CScript* component = Scripted("Hero", {});
  for (const char* name : names)
    AttachByName(component, name);
  AttachByName(component, absolute);
  AttachByName(component, std::string("Inside.as\0../Outside.as", 23));
  EditorSettings::Map()["OpenExternal"] = false;
  for (bool external : {false, true})
  {
    EditorSettings::Map()["OpenExternal"] = external;
    for (int i = 0; i < static_cast<int>(component->scripts.size()); ++i)
    {
      SCOPED_TRACE(component->scripts[static_cast<size_t>(i)]->scriptName + (external ? " (external)" : ""));
      ResetLogForTests();
      Click(*Row(i)->mOpenButton);
      EXPECT_EQ(WaitingRecords(), 0u);
      EXPECT_EQ(LoggedAt(3, "Refused to open script"), 1) << log->All();
      EXPECT_EQ(LoggedAt(3, "Could not open script!"), 0);
    }
  }
}

TEST_F(ScriptIDETest, TreeListsFoldersDepthFirstAndOnlyFileRowsCanBeSelected)
{
  for (const char* file : {"A.as", "Upper.AS", "Notes.txt", "Sub/B.as", "Sub/C.as", "Sub/Deeper/D.as"})
    WriteScript(file, ScriptText(""));
  fs::create_directories("Assets/Scripts/Empty");
  QuarnIDEContentComponent ide("");
  ScriptListItem* root = ide.mTreeRoot.get();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ide.mScriptTree->getRootItem(), root);
  EXPECT_FALSE(ide.mScriptTree->isRootItemVisible());
  using Rows = std::set<std::pair<std::string, int>>;
  const int folderRow = ScriptListItem::kFolder, fileRow = ScriptListItem::kFile;
  EXPECT_EQ(RowsBelow(root),
            (Rows{{"_ASRegistrations_.as", fileRow}, {"A.as", fileRow}, {"Sub", folderRow}, {"Empty", folderRow}}));
  ScriptListItem* sub = RowNamed(root, "Sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(RowsBelow(sub), (Rows{{"B.as", fileRow}, {"C.as", fileRow}, {"Deeper", folderRow}}));
  EXPECT_EQ(RowsBelow(RowNamed(sub, "Deeper")), (Rows{{"D.as", fileRow}}));
  EXPECT_EQ(RowNamed(root, "Empty")->getNumSubItems(), 0);

  ScriptListItem* file = RowNamed(sub, "B.as");
  EXPECT_TRUE(file->canBeSelected());
  EXPECT_FALSE(file->mightContainSubItems());
  EXPECT_EQ(file->mFileID.path, "Assets/Scripts/Sub/B.as");
  EXPECT_EQ(file->mFileID, FileID("Assets/Scripts/Sub/B.as"));
  EXPECT_EQ(file->getUniqueName(), "B.as");
  EXPECT_EQ(file->getTooltip(), "B.as");
  EXPECT_FALSE(sub->canBeSelected());
  EXPECT_TRUE(sub->mightContainSubItems());
  EXPECT_EQ(sub->mFileID.path, "UNASSIGNED");
  EXPECT_FALSE(root->canBeSelected());
  sub->setSelected(true, true);
  EXPECT_FALSE(sub->isSelected());
  file->setSelected(true, true);
  EXPECT_TRUE(file->isSelected());

  // An empty folder gives no rows; so does a missing one, without a word.
  fs::remove_all("Assets/Scripts");
  fs::create_directories("Assets/Scripts");
  ide.LoadScriptTree();
  EXPECT_EQ(ide.mTreeRoot->getNumSubItems(), 0);
  fs::remove_all("Assets/Scripts");
  ResetLogForTests();
  ide.LoadScriptTree();
  EXPECT_EQ(ide.mTreeRoot->getNumSubItems(), 0);
  EXPECT_TRUE(GetLogHistory().empty()) << log->All();
}

// A file that is listed but whose identity cannot be read any more (here:
// its path grew past what the system resolves, as a file that vanished after
// the listing would fail) is logged and left out; the rest of the tree fills.
TEST_F(ScriptIDETest, AListedFileWhoseIdentityCannotBeReadIsLoggedAndLeftOut)
{
  WriteScript("Kept.as", ScriptText(""));
  fs::path deep = "Assets/Scripts";
  const std::string segment(200, 'd');
  const std::string longName = std::string(240, 'x') + ".as";
  while (deep.string().size() + 1 + longName.size() <= 4096)
    deep /= segment;  // each folder's own path stays short enough
  fs::create_directories(deep);
  ASSERT_GT(deep.string().size() + 1 + longName.size(), 4096u);
  const int folderFd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folderFd, 0);
  const int fileFd = ::openat(folderFd, longName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fileFd, 0);
  ::close(fileFd);
  WriteFile(deep / "Short.as", ScriptText(""));

  {
    QuarnIDEContentComponent ide("");
    EXPECT_EQ(LoggedAt(4, "Exception retrieving scripts: "), 1) << log->All();
    EXPECT_EQ(LoggedAt(4, "could not be found!"), 1) << log->All();
    EXPECT_NE(RowNamed(ide.mTreeRoot.get(), "Kept.as"), nullptr);
    juce::TreeViewItem* row = ide.mTreeRoot.get();
    for (auto part = std::next(deep.begin(), 2); part != deep.end(); ++part)
    {
      row = RowNamed(row, part->string());
      ASSERT_NE(row, nullptr);
    }
    EXPECT_EQ(RowsBelow(row), (std::set<std::pair<std::string, int>>{{"Short.as", ScriptListItem::kFile}}));
  }
  // The folder removal below works on paths, which this file's is too long for.
  ASSERT_EQ(::unlinkat(folderFd, longName.c_str(), 0), 0);
  ::close(folderFd);
}

TEST_F(ScriptIDETest, SaveWritesCrLfWithoutAByteOrderMarkAndCreatesAMissingFile)
{
  const std::string path = "Assets/Scripts/" + Name("Fresh") + ".as";
  QuarnIDEContentComponent ide(path);
  // The file does not exist yet: a warning, and the path is kept.
  ASSERT_EQ(dialogs.mWarnings.size(), 1u);
  EXPECT_EQ(dialogs.mWarnings[0].first, "Error");
  EXPECT_EQ(dialogs.mWarnings[0].second, "Could not open file!\nUnknown Error");
  EXPECT_EQ(ide.mFilePath.toStdString(), fs::absolute(path).string());
  EXPECT_EQ(ide.mDocument->getAllContent(), "");

  ide.mDocument->replaceAllContent(juce::String::fromUTF8("int a;\nfloat b;\r\nstring s = \"caf\xC3\xA9\";\n\nint c;"));
  Click(*ide.mSaveButton);
  EXPECT_EQ(ReadFile(path), "int a;\r\nfloat b;\r\nstring s = \"caf\xC3\xA9\";\r\n\r\nint c;");
  EXPECT_EQ(FolderEntries("Assets/Scripts"), (std::vector<std::string>{Name("Fresh") + ".as", "_ASRegistrations_.as"}));

  // A file with a byte-order mark and bare line feeds is written back without
  // the mark and with CR LF; the editor's own new lines are CR LF already.
  const std::string marked = "Assets/Scripts/" + Name("Marked") + ".as";
  WriteFile(marked, "\xEF\xBB\xBFint x;\nint y;\n");
  QuarnIDEContentComponent second(marked);
  EXPECT_EQ(second.mDocument->getAllContent(), "int x;\nint y;\n");
  second.mCodeEditor->moveCaretToEnd(false);
  second.mCodeEditor->insertTextAtCaret("int z;");
  second.mCodeEditor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
  Click(*second.mSaveButton);
  EXPECT_EQ(ReadFile(marked), "int x;\r\nint y;\r\nint z;\r\n");
  // The document itself is left as it is: no save point, its undo history kept.
  EXPECT_TRUE(second.mDocument->hasChangedSinceSavePoint());
  EXPECT_TRUE(second.mDocument->getUndoManager().canUndo());
  EXPECT_EQ(dialogs.mWarnings.size(), 1u);
}

// The user a folder's permissions are checked for: root writes anywhere, so
// while this lives a root test process acts as "nobody".
class ActingAsNobody
{
public:
  ActingAsNobody() : mWasRoot(::geteuid() == 0)
  {
    if (mWasRoot)
    {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~ActingAsNobody()
  {
    if (mWasRoot)
    {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  ActingAsNobody(const ActingAsNobody&) = delete;
  ActingAsNobody& operator=(const ActingAsNobody&) = delete;

private:
  bool mWasRoot;
};

TEST_F(ScriptIDETest, AFailedSaveIsLoggedAndKeepsTheOriginal)
{
  enum class Failure
  {
    ReadOnlyFolder,
    ReadOnlyFile,
    FullDisk
  };
  const std::pair<Failure, const char*> cases[] = {
      {Failure::ReadOnlyFolder, "a read-only folder"},
      {Failure::ReadOnlyFile, "a read-only file"},
      {Failure::FullDisk, "a full disk"},
  };
  const std::string original = "int original;\r\n";
  const std::string edited(4096, 'x');
  for (const auto& [failure, what] : cases)
  {
    SCOPED_TRACE(what);
    const fs::path dir = fs::absolute("Locked");
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    const fs::path path = dir / "Held.as";
    WriteFile(path, original);
    QuarnIDEContentComponent ide(path.string());
    ide.mDocument->replaceAllContent(juce::String(edited));
    ResetLogForTests();
    bool saved = true;
    switch (failure)
    {
      case Failure::ReadOnlyFolder:
      {
        fs::permissions(path, fs::perms::all);  // only the folder stands in the way
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const ActingAsNobody nobody;
        saved = ide.SaveFile();
        break;
      }
      case Failure::ReadOnlyFile:
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        saved = ide.SaveFile();
        break;
      case Failure::FullDisk:
      {
        const FileSizeLimit limit(64);
        saved = ide.SaveFile();
        break;
      }
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(LoggedAt(3, "Could not save script " + path.string()), 1) << log->All();
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"Held.as"}) << "no temporary file left";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir);
  }
}

TEST_F(ScriptIDETest, LookUpWithTheCaretInATypeNameLogsItsDeclarations)
{
  const std::string path = "Assets/Scripts/" + Name("Body") + ".as";
  WriteFile(path, ScriptText("CPhysics@ body;\n", "body.SetMass(2.0f);"));
  QuarnIDEContentComponent ide(path);
  ide.mCodeEditor->moveCaretTo(juce::CodeDocument::Position(*ide.mDocument, 0, 3), false);
  ::testing::internal::CaptureStdout();
  Click(*ide.mLookUpButton);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Looking up: CPhysics"), std::string::npos) << printed;

  std::vector<std::string> lines;
  for (const LogRecord& record : GetLogHistory())
    lines.push_back(record.line.substr(record.line.find("] ") + 2));
  const auto heading = std::find(lines.begin(), lines.end(), "Intellisense for: CPhysics");
  ASSERT_NE(heading, lines.end()) << log->All();
  std::vector<std::string> expected;
  for (const IntellisenseEntry& entry : IntellisenseRegistry.at("CPhysics"))
    expected.push_back("\t" + entry.mDeclaration);
  ASSERT_EQ(expected.size(), 44u);
  EXPECT_EQ(std::vector<std::string>(std::next(heading), lines.end()), expected);

  // The buttons answer their keys; find has no action.
  EXPECT_TRUE(ide.mSaveButton->isRegisteredForShortcut(juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 0)));
  EXPECT_TRUE(ide.mLookUpButton->isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::F1Key)));
  EXPECT_TRUE(ide.mFindButton->isRegisteredForShortcut(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 0)));
  const std::string before = ReadFile(path);
  ResetLogForTests();
  Click(*ide.mFindButton);
  EXPECT_TRUE(GetLogHistory().empty());
  EXPECT_EQ(ReadFile(path), before);
}

// A stand-in for the desktop's opener, first on PATH: it writes how many
// arguments it got and each of them, NUL-terminated, to a file.
class FakeOpener
{
public:
  explicit FakeOpener(const fs::path& folder) : mBin(folder / "bin"), mOut(folder / "opener.out")
  {
    fs::create_directories(mBin);
    const fs::path script = mBin / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                             "out='"
                          << mOut.string()
                          << "'\n"
                             "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                             "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\n"
                             "mv \"$out.tmp\" \"$out\"\n";
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const char* path = std::getenv("PATH");
    mOldPath = path ? path : "";
    UsePath(mBin.string() + ":" + mOldPath);
  }
  ~FakeOpener() { UsePath(mOldPath); }
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  static void UsePath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

  // The arguments of the next run, waited for. The opener runs in a process
  // of its own that a busy machine may start late: two minutes at least
  // before it counts as never run.
  std::vector<std::string> NextArguments()
  {
    for (int i = 0; i < 12000 && !fs::exists(mOut); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(mOut, std::ios::binary);
    std::string count;
    std::getline(in, count);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
      arguments.push_back(argument);
    fs::remove(mOut);
    EXPECT_EQ(count, std::to_string(arguments.size()));
    return arguments;
  }

  fs::path mBin;
  fs::path mOut;
  std::string mOldPath;
};

TEST_F(ScriptIDETest, OpenExternalHandsThePathUnchangedToXdgOpenAsItsOneArgument)
{
  HostTabs();
  FakeOpener opener(folder);
  const std::string names[] = {
      "My Script.as",
      "$(touch pwned); rm -rf x & 'q' \"d\" `touch pwned2` |*?.as",
      "-rf.as",
      "Caf\xC3\xA9 \\ tab\there.as",
  };
  CScript* component = Scripted("Hero", {});
  for (const std::string& name : names)
  {
    WriteScript(name, ScriptText(""));
    AttachByName(component, name);
  }
  EditorSettings::Map()["OpenExternal"] = true;
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
  {
    SCOPED_TRACE(names[i]);
    Click(*Row(i)->mOpenButton);
    EXPECT_EQ(WaitingRecords(), 0u) << "no IDE tab";
    EXPECT_EQ(opener.NextArguments(), std::vector<std::string>{fs::absolute("Assets/Scripts/" + names[i]).string()});
  }
  EXPECT_EQ(LoggedAt(3, "Could not open script!"), 0) << log->All();
  // Nothing in the names ran.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
  {
    EXPECT_NE(entry.path().filename(), "pwned");
    EXPECT_NE(entry.path().filename(), "pwned2");
  }

  // No opener to be found: said so.
  fs::create_directories(folder / "nothing");
  FakeOpener::UsePath((folder / "nothing").string());
  ResetLogForTests();
  Click(*Row(0)->mOpenButton);
  EXPECT_EQ(LoggedAt(3, "Could not open script!"), 1) << log->All();
  EXPECT_EQ(WaitingRecords(), 0u);
}

TEST_F(ScriptIDETest, TheIDEBuildsWithoutADisplayAndColoursKeywords)
{
  const std::string path = "Assets/Scripts/" + Name("Shown") + ".as";
  WriteFile(path, ScriptText("float speed = 2.0f;\n"));
  QuarnIDEContentComponent ide(path);
  const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
  const juce::Rectangle<int> expected = display ? display->userArea.withZeroOrigin()
                                                : juce::Rectangle<int>(QuarnIDEContentComponent::kWidthWithoutDisplay,
                                                                       QuarnIDEContentComponent::kHeightWithoutDisplay);
  EXPECT_EQ(ide.getBounds(), expected);

  // Laid out in a window-sized area: the code on the left four fifths, the
  // buttons 1% of the column each from the top, the tree below them.
  ide.setBounds(0, 0, 1000, 600);
  EXPECT_EQ(ide.mCodeEditor->getBounds(), juce::Rectangle<int>(0, 0, 800, 600));
  EXPECT_EQ(ide.mCodeEditor->getName(), "codeEditor");
  EXPECT_EQ(ide.mSideLayout->getBounds(), juce::Rectangle<int>(800, 0, 200, 600));
  EXPECT_EQ(ide.mSaveButton->getBounds(), juce::Rectangle<int>(0, 0, 200, 6));
  EXPECT_EQ(ide.mLookUpButton->getBounds(), juce::Rectangle<int>(0, 6, 200, 6));
  EXPECT_EQ(ide.mFindButton->getBounds(), juce::Rectangle<int>(0, 12, 200, 6));
  EXPECT_EQ(ide.mScriptTree->getBounds(), juce::Rectangle<int>(0, 18, 200, 582));
  EXPECT_EQ(ide.mScriptTree->getName(), "ScriptTreeView");
  EXPECT_EQ(ide.mCodeEditor->findColour(juce::CodeEditorComponent::backgroundColourId), juce::Colour(0xff1f2b2e));

  // "float" is a keyword, "speed" an identifier: their glyphs carry the
  // scheme's colours over the editor's background.
  ide.mCodeEditor->setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 40.0f, juce::Font::bold));
  const juce::Image image = Snapshot(ide, "script-ide");
  const juce::CodeEditorComponent::ColourScheme scheme = ide.mTokeniser->getDefaultColourScheme();
  const juce::Colour keyword = scheme.types[AngelScriptCodeTokeniser::tokenType_keyword].colour;
  const juce::Colour identifier = scheme.types[AngelScriptCodeTokeniser::tokenType_identifier].colour;
  // Where "float" and "speed" stand: the first line of the file.
  auto span = [&](int column, int length) {
    const juce::Rectangle<int> first = ide.mCodeEditor->getCharacterBounds({*ide.mDocument, 0, column});
    const juce::Rectangle<int> last = ide.mCodeEditor->getCharacterBounds({*ide.mDocument, 0, column + length - 1});
    return first.getUnion(last) + ide.mCodeEditor->getPosition();
  };
  const juce::Rectangle<int> floatWord = span(0, 5), speedWord = span(6, 5);
  EXPECT_GT(PixelsNear(image, floatWord, keyword, 6), 20);
  EXPECT_EQ(PixelsNear(image, floatWord, identifier, 6), 0);
  EXPECT_GT(PixelsNear(image, speedWord, identifier, 6), 20);
  EXPECT_EQ(PixelsNear(image, speedWord, keyword, 6), 0);
}
}  // namespace
