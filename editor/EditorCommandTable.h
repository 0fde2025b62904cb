#pragma once
// The catalogue of the editor's 24 commands: id (the entry's index), name and
// handler (none for the commands that have no action). Code that issues a
// command posts its handler directly (EditorCommandQueue); the table is for
// listing them, for instance in a host's menu or command window.

#include <juce_core/juce_core.h>

struct EditorCommand
{
  int mID;
  juce::String mName;
  void (*mHandler)(void*);
};

constexpr int kEditorCommandCount = 24;
extern const EditorCommand EditorCommandTable[kEditorCommandCount];
