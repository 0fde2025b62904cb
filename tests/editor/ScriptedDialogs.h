#pragma once
// Answers for the editor's dialog seam, scripted by a test: installed for the
// object's lifetime, it records every menu, prompt and warning and answers
// from queues (an empty queue answers as a dismissal would).

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "editor/EditorDialogs.h"

class ScriptedDialogs : public EditorDialogs
{
public:
  ScriptedDialogs() : mPrevious(Install(this)) {}
  ~ScriptedDialogs() override { Install(mPrevious); }
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // The next menu answers `id`.
  void ChooseNext(int id)
  {
    mMenuAnswers.push_back([id](juce::PopupMenu&) { return id; });
  }
  // The next menu is answered by `answer`, which may inspect the menu and
  // fill its custom items (a text editor inside the menu) before choosing.
  void AnswerNextMenu(std::function<int(juce::PopupMenu&)> answer) { mMenuAnswers.push_back(std::move(answer)); }
  // The next prompt is closed with `text` in it.
  void TypeNext(const juce::String& text)
  {
    mPromptAnswers.push_back([text] { return text; });
  }
  // The next prompt is answered by `answer`, called while it is shown.
  void AnswerNextPrompt(std::function<juce::String()> answer) { mPromptAnswers.push_back(std::move(answer)); }

  // The texts of a menu's items in order (separators as "-").
  static std::vector<juce::String> ItemTexts(const juce::PopupMenu& menu)
  {
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
      texts.push_back(it.getItem().isSeparator ? juce::String("-") : it.getItem().text);
    return texts;
  }

  int ShowMenu(juce::PopupMenu& menu, juce::Component*) override
  {
    mMenus.push_back(ItemTexts(menu));
    if (mMenuAnswers.empty())
      return 0;
    auto answer = std::move(mMenuAnswers.front());
    mMenuAnswers.pop_front();
    return answer(menu);
  }
  juce::String Prompt(const juce::String& title, const juce::String& message, const juce::String& initialText) override
  {
    mPrompts.push_back({title, message, initialText});
    if (mPromptAnswers.empty())
      return initialText;
    auto answer = std::move(mPromptAnswers.front());
    mPromptAnswers.pop_front();
    return answer();
  }
  void Warn(const juce::String& title, const juce::String& message) override { mWarnings.push_back({title, message}); }

  struct PromptShown
  {
    juce::String title, message, initialText;
  };
  std::vector<std::vector<juce::String>> mMenus;
  std::vector<PromptShown> mPrompts;
  std::vector<std::pair<juce::String, juce::String>> mWarnings;

private:
  EditorDialogs* mPrevious;
  std::deque<std::function<int(juce::PopupMenu&)>> mMenuAnswers;
  std::deque<std::function<juce::String()>> mPromptAnswers;
};
