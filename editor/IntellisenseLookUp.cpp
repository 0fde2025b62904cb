/*
 * Finds the identifier under the caret and looks it up in the declaration registry, collecting
 * each declaration the registry lists for it. Word characters are only ASCII letters, digits and
 * the underscore.
 */
#include "editor/IntellisenseLookUp.h"

#include <cstdio>

#include "core/Log.h"
#include "editor/IntellisenseRegistry.h"

int GetCharacterClass(juce::juce_wchar c)
{
  if (c >= '0' && c <= '9')
    return 0;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    return 1;
  if (c == '_')
    return 2;
  return 3;
}

juce::String FindWordAtCaret(const juce::String& line, int caretIndex)
{
  const int length = line.length();
  // juce::String's operator[] indexes characters, not bytes.
  auto isWord = [&line](int i) { return GetCharacterClass(line[i]) != 3; };
  // Example: in "int foo;" with caret 5 ('o'), start walks back to 4 and end forward to 7, giving
  // "foo"; caret 7 (';') gives an empty word.
  if (caretIndex < 0 || caretIndex >= length || !isWord(caretIndex))
    return {};
  int start = caretIndex;
  while (start > 0 && isWord(start - 1))
    --start;
  int end = caretIndex + 1;
  while (end < length && isWord(end))
    ++end;
  return line.substring(start, end);
}

IntellisenseLookUpResult ShowIntellisense(const juce::String& line, int caretIndex)
{
  IntellisenseLookUpResult result;
  result.mWord = FindWordAtCaret(line, caretIndex).toStdString();
  std::printf("Looking up: %s\n", result.mWord.c_str());
  std::fflush(stdout);
  const auto key = IntellisenseRegistry.find(result.mWord);
  if (key == IntellisenseRegistry.end())
    return result;
  result.mFound = true;
  Log(0, "Intellisense for: " + result.mWord);
  // Each declaration is logged and copied into the result in the list's order.
  for (const IntellisenseEntry& entry : key->second)
  {
    Log(0, "\t" + entry.mDeclaration);
    result.mDeclarations.push_back(entry.mDeclaration);
  }
  return result;
}

IntellisenseLookUpResult ShowIntellisenseAt(const juce::CodeDocument::Position& caret)
{
  return ShowIntellisense(caret.getLineText(), caret.getIndexInLine());
}
