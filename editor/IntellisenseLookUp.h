#pragma once
// The script IDE's declaration look-up (F1): the word under the caret is
// looked up as a type name in the declaration registry, and what it holds is
// printed and logged. The caret's index counts characters of the line, not
// bytes, so a line with non-ASCII text before the caret finds the same word.

#include <juce_gui_extra/juce_gui_extra.h>

#include <string>
#include <vector>

struct IntellisenseLookUpResult
{
  std::string mWord;                       // empty when the caret is not on a word
  bool mFound = false;                     // the word is a key of the registry
  std::vector<std::string> mDeclarations;  // the key's entries, in registry order
};

// 0 a digit '0'..'9', 1 an ASCII letter, 2 the underscore, 3 anything else
// (non-ASCII characters and the end of the line included). 0 to 2 make words.
int GetCharacterClass(juce::juce_wchar c);
// The longest run of word characters that contains the character at
// `caretIndex` (the one just after the caret); empty when that character is
// not a word character, so a caret just after a name finds nothing.
juce::String FindWordAtCaret(const juce::String& line, int caretIndex);
// Writes "Looking up: <word>" to standard output, then, when the word is a
// type of the registry, logs "Intellisense for: <word>" and one line per
// declaration (a tab, then the declaration) at level 0.
IntellisenseLookUpResult ShowIntellisense(const juce::String& line, int caretIndex);
// The same at a code editor's caret (CodeEditorComponent::getCaretPos).
IntellisenseLookUpResult ShowIntellisenseAt(const juce::CodeDocument::Position& caret);
