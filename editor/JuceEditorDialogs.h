#pragma once
// The default editor dialogs: JUCE's popup menu, alert window and message box
// when a display exists; without one, dismissals that log one line each.

#include "editor/EditorDialogs.h"

class JuceEditorDialogs : public EditorDialogs
{
public:
  int ShowMenu(juce::PopupMenu& menu, juce::Component* target) override;
  juce::String Prompt(const juce::String& title, const juce::String& message, const juce::String& initialText) override;
  void Warn(const juce::String& title, const juce::String& message) override;
};
