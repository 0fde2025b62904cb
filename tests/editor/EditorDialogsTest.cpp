// The seam for what needs a person: without a display the default answers at
// once as a dismissal and logs one line; scripted answers replace it.
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "ScriptedDialogs.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDialogs.h"

namespace
{
TEST(EditorDialogs, WithoutADisplayEveryDialogAnswersAtOnceAsDismissed)
{
  ASSERT_FALSE(EditorDialogs::HasDisplay()) << "these tests run without a display";
  const LogCapture log;
  juce::PopupMenu menu;
  menu.addItem(1, "Duplicate Object(s)");
  menu.addItem(2, "Delete Object");
  EXPECT_EQ(EditorDialogs::Get().ShowMenu(menu, nullptr), 0);
  EXPECT_EQ(ShowModalTextPrompt("Rename Object", "Enter Object Name", "Crate"), "Crate");
  EditorDialogs::Get().Warn("Warning", "No GameObject Specified");

  const std::vector<LogRecord> lines = GetLogHistory();
  ASSERT_EQ(lines.size(), 3u) << log.All();
  EXPECT_NE(lines[0].line.find("menu"), std::string::npos);
  EXPECT_NE(lines[1].line.find("\"Rename Object\""), std::string::npos);
  EXPECT_NE(lines[1].line.find("\"Crate\""), std::string::npos);
  EXPECT_NE(lines[2].line.find("Warning: No GameObject Specified"), std::string::npos);
}

TEST(EditorDialogs, MessageBoxCommandWarnsWithItsTextAndFreesIt)
{
  // UTF-8 text arrives whole; the string is freed by the command (the
  // sanitizer build would report a leak otherwise).
  ScriptedDialogs dialogs;
  Command_ShowMessageBox(new std::string("Caf\xc3\xa9 not found"));
  Command_ShowMessageBox(nullptr);
  ASSERT_EQ(dialogs.mWarnings.size(), 1u);
  EXPECT_EQ(dialogs.mWarnings[0].first, "Warning");
  EXPECT_EQ(dialogs.mWarnings[0].second, juce::String::fromUTF8("Caf\xc3\xa9 not found"));
}

TEST(EditorDialogs, ScriptedAnswersAreUsedWhileInstalledThenTheDefaultReturns)
{
  {
    ScriptedDialogs dialogs;
    dialogs.TypeNext("Player");
    dialogs.ChooseNext(2);
    juce::PopupMenu menu;
    menu.addItem(1, "Refresh");
    menu.addSeparator();
    menu.addItem(2, "Sort by Name");
    EXPECT_EQ(ShowModalTextPrompt("Rename Object", "Enter Object Name", "Crate"), "Player");
    EXPECT_EQ(EditorDialogs::Get().ShowMenu(menu, nullptr), 2);
    EXPECT_EQ(EditorDialogs::Get().ShowMenu(menu, nullptr), 0);  // nothing scripted: dismissed
    EXPECT_EQ(ShowModalTextPrompt("t", "m", "kept"), "kept");
    ASSERT_EQ(dialogs.mMenus.size(), 2u);
    EXPECT_EQ(dialogs.mMenus[0], (std::vector<juce::String>{"Refresh", "-", "Sort by Name"}));
    ASSERT_EQ(dialogs.mPrompts.size(), 2u);
    EXPECT_EQ(dialogs.mPrompts[0].message, "Enter Object Name");
  }
  const LogCapture log;
  EXPECT_EQ(ShowModalTextPrompt("t", "m", "initial"), "initial");
  EXPECT_EQ(log.Count("no display"), 1);
}
}  // namespace
