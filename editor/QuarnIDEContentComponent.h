#pragma once
// The script IDE: a code editor with AngelScript colouring for one file on
// the left four fifths; on the right, from the top, the save button (Ctrl+S),
// the declaration look-up (F1), a find button (Ctrl+F, no action yet) and the
// tree of the files under Assets/Scripts/.
//
// The IDE is as large as the primary display's user area (a fixed size when
// there is no display) until its tab host lays it out.

#include <juce_gui_extra/juce_gui_extra.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/AngelScriptCodeTokeniser.h"
#include "editor/IntellisenseLookUp.h"
#include "editor/LayoutHorizontal.h"
#include "editor/LayoutVertical.h"
#include "editor/ScriptListItem.h"

class QuarnIDEContentComponent : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int kWidthWithoutDisplay = 1280;
  static constexpr int kHeightWithoutDisplay = 720;

  // Builds the IDE and opens `path` in it unless the path is empty.
  explicit QuarnIDEContentComponent(const std::string& path);
  // The layouts (code editor, buttons, tree), then the tokeniser and the document.
  ~QuarnIDEContentComponent() override;

  void paint(juce::Graphics& g) override;
  void resized() override;
  // Save, look-up, find (nothing).
  void buttonClicked(juce::Button* button) override;

  // Shows the file at `path` (relative to the working directory or absolute);
  // the path is kept even when the file cannot be read (a "Could not open
  // file!" warning), so that saving creates it.
  void OpenFile(const juce::String& path);
  // Writes the document to the file: UTF-8 without a byte-order mark, CR LF
  // line ends, through a temporary file beside it that then takes its place.
  // A failed save is logged at level 3 and leaves the file as it was.
  bool SaveFile();
  // The tree rebuilt from Assets/Scripts/.
  void LoadScriptTree();
  // Appends the folders (depth first) and ".as" files of `folder` below
  // `parent`, in listing order. A file whose identity cannot be read (it
  // vanished after the listing) is logged and left out.
  void FillScriptTree(const std::filesystem::path& folder, ScriptListItem* parent);
  // The declaration look-up for the word under the code editor's caret.
  IntellisenseLookUpResult ShowIntellisense();

  juce::String mFilePath;
  std::unique_ptr<juce::CodeDocument> mDocument;
  std::unique_ptr<AngelScriptCodeTokeniser> mTokeniser;
  juce::CodeEditorComponent* mCodeEditor = nullptr;  // owned by the main layout
  juce::TreeView* mScriptTree = nullptr;             // owned by the side layout
  juce::ImageButton* mSaveButton = nullptr;          // owned by the side layout
  juce::ImageButton* mFindButton = nullptr;
  juce::ImageButton* mLookUpButton = nullptr;
  std::unique_ptr<LayoutHorizontal> mMainLayout;
  LayoutVertical* mSideLayout = nullptr;  // owned by the main layout
  std::unique_ptr<ScriptListItem> mTreeRoot;

private:
  juce::ImageButton* AddSideButton(const juce::Image& image, const juce::KeyPress& shortcut,
                                   const juce::String& tooltip);
};
