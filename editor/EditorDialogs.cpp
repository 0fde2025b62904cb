#include "editor/EditorDialogs.h"

#include "editor/JuceEditorDialogs.h"

namespace
{
EditorDialogs* gInstalled = nullptr;
}  // namespace

EditorDialogs& EditorDialogs::Get()
{
  if (gInstalled)
    return *gInstalled;
  static JuceEditorDialogs* fallback = new JuceEditorDialogs();
  return *fallback;
}

EditorDialogs* EditorDialogs::Install(EditorDialogs* dialogs)
{
  EditorDialogs* previous = gInstalled;
  gInstalled = dialogs;
  return previous;
}

bool EditorDialogs::HasDisplay()
{
  // Without a display JUCE's desktop lists no display at all, and any window
  // it would open (menu, alert, call-out) dereferences the missing one.
  if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    return false;
  return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::String ShowModalTextPrompt(const juce::String& title, const juce::String& message,
                                 const juce::String& initialText)
{
  return EditorDialogs::Get().Prompt(title, message, initialText);
}
