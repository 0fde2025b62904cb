/*
 * Implements the editor's menu, prompt and warning with JUCE windows. Each call first checks
 * HasDisplay; without a display it logs one line at level 2 and returns what a dismissal would
 * give: 0, the initial text, or nothing.
 */
#include "editor/JuceEditorDialogs.h"

#include <memory>

#include "core/Log.h"

namespace
{
// The prompt's text box is created and later read back under this one name.
const char* const kPromptEditorName = "QuarnModalDialogTextBox";
}  // namespace

int JuceEditorDialogs::ShowMenu(juce::PopupMenu& menu, juce::Component* target)
{
  if (!HasDisplay())
  {
    Log(2, "Editor: no display to show a menu on; taken as dismissed");
    return 0;
  }
  juce::PopupMenu::Options options;
  // With a target the menu is placed by that component; without one JUCE chooses the place.
  if (target != nullptr)
    options = options.withTargetComponent(target);
  // showMenu runs modally and returns the chosen item id, or 0 when the menu is dismissed.
  return menu.showMenu(options);
}

juce::String JuceEditorDialogs::Prompt(const juce::String& title, const juce::String& message,
                                       const juce::String& initialText)
{
  if (!HasDisplay())
  {
    Log(2, "Editor: no display for the prompt \"" + title.toStdString() + "\"; its text stays \"" +
               initialText.toStdString() + "\"");
    return initialText;
  }
  // No buttons: the prompt closes with Escape, and whatever is in the text
  // box then is the answer.
  auto window = std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::InfoIcon, nullptr);
  // The false makes it a plain text box, not a password field.
  window->addTextEditor(kPromptEditorName, initialText, juce::String(), false);
  if (juce::TextEditor* editor = window->getTextEditor(kPromptEditorName))
  {
    // Focus is grabbed so typing goes straight into the box without a click.
    editor->setWantsKeyboardFocus(true);
    editor->grabKeyboardFocus();
  }
  window->runModalLoop();
  // The window is owned by the unique_ptr, so it is deleted only after its text has been read.
  return window->getTextEditorContents(kPromptEditorName);
}

void JuceEditorDialogs::Warn(const juce::String& title, const juce::String& message)
{
  if (!HasDisplay())
  {
    Log(2, title.toStdString() + ": " + message.toStdString());
    return;
  }
  // JUCE's message box is modal, so this returns once the user closes it.
  juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message);
}
