#pragma once
// The one seam through which the editor asks a person something: pick from a
// popup menu, type a line of text, or acknowledge a warning. Every panel goes
// through it, never through JUCE's modal calls directly, so that
//  - with a display the default shows JUCE's menu, alert window and message
//    box and waits for the answer (the game waits with it);
//  - without one the default answers as a dismissal at once (menu id 0, the
//    prompt's initial text), logs one line and never blocks or crashes;
//  - a test installs scripted answers (tests/editor/ScriptedDialogs.h).

#include <juce_gui_basics/juce_gui_basics.h>

class EditorDialogs
{
public:
  virtual ~EditorDialogs() = default;

  // Shows `menu` (at `target` when given, else at the mouse) and waits: the id
  // of the chosen item, 0 when the menu was dismissed. Custom items (a text
  // editor in a menu) keep what the person typed in them after the call.
  virtual int ShowMenu(juce::PopupMenu& menu, juce::Component* target) = 0;
  // A one-line text prompt: the text left in it when it closed, however it
  // closed (the initial text when nothing was typed).
  virtual juce::String Prompt(const juce::String& title, const juce::String& message,
                              const juce::String& initialText) = 0;
  // A warning with a single OK, shown until it is acknowledged.
  virtual void Warn(const juce::String& title, const juce::String& message) = 0;

  // The dialogs in use: the installed ones, else the default described above.
  static EditorDialogs& Get();
  // Installs `dialogs` (null: back to the default); returns the previously
  // installed ones. The caller keeps ownership.
  static EditorDialogs* Install(EditorDialogs* dialogs);
  // True when JUCE can show windows (a primary display exists).
  static bool HasDisplay();
};

// The hierarchy's and the prefab list's name prompt: title, message and the
// initial text; returns the text the person left in it.
juce::String ShowModalTextPrompt(const juce::String& title, const juce::String& message,
                                 const juce::String& initialText);
