/*
 * Builds a script editor tab: a code editor on the left and, on the right, a column of three image
 * buttons above a tree of the script folder's files. The document and tokeniser are owned here and
 * outlive the code editor, which lives inside the layouts. OpenFile loads a file into the document
 * and keeps its full path, and SaveFile later writes back to that path. This component listens to
 * each button in buttonClicked, and each button's key shortcut triggers it.
 */
#include "editor/QuarnIDEContentComponent.h"

#include "core/Log.h"
#include "editor/EditorDialogs.h"
#include "editor/ScriptFolder.h"
#include "objects/FileIDException.h"
#include "persistence/FileReplace.h"
#include "services/AvailableAsset.h"

namespace fs = std::filesystem;

namespace
{
constexpr juce::uint32 kBackground = 0xff4f3c33;
constexpr juce::uint32 kEditorBackground = 0xff1f2b2e;
constexpr juce::uint32 kLineNumberBackground = 0xff252f32;
constexpr juce::uint32 kLineNumberText = 0xfffaebd7;
constexpr juce::uint32 kCaret = 0xffd4d3c8;
// With a 1000 by 600 area, the code editor gets 0..800 and the side column 800..1000. Each button
// gets 6 pixels of height, and the tree, whose share is the whole height, is cut to the 582 pixels
// left after the three buttons.
constexpr float kCodeShare = 0.8f;
constexpr float kSideShare = 0.2f;
constexpr float kButtonShare = 0.01f;
constexpr float kTreeShare = 1.0f;
constexpr const char* kButtonImage = "Assets/EditorAssets/audio.png";

// The script as it goes to disk: UTF-8 without a byte-order mark, every line
// feed that has no carriage return before it written as CR LF.
std::string ScriptFileText(const juce::String& content)
{
  std::string utf8 = content.toStdString();
  // A leading byte-order mark is dropped so that the file starts with the script text.
  if (utf8.rfind("\xEF\xBB\xBF", 0) == 0)
    utf8.erase(0, 3);
  std::string text;
  text.reserve(utf8.size() + utf8.size() / 16);
  for (size_t i = 0; i < utf8.size(); ++i)
  {
    // Line feeds that already follow a carriage return are left alone: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc", with no doubled CR.
    if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'))
      text += '\r';
    text += utf8[i];
  }
  return text;
}

juce::Rectangle<int> InitialBounds()
{
  // The whole user area of the primary display, moved to the origin; the fixed size is used only
  // when no display is reported.
  if (const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    return display->userArea.withZeroOrigin();
  return {0, 0, QuarnIDEContentComponent::kWidthWithoutDisplay, QuarnIDEContentComponent::kHeightWithoutDisplay};
}
}  // namespace

QuarnIDEContentComponent::QuarnIDEContentComponent(const std::string& path)
{
  mDocument = std::make_unique<juce::CodeDocument>();
  mTokeniser = std::make_unique<AngelScriptCodeTokeniser>();
  setBounds(InitialBounds());
  const juce::Image buttonImage =
      juce::ImageCache::getFromFile(juce::File::getCurrentWorkingDirectory().getChildFile(kButtonImage));

  // false: children are placed from the right edge, so the side column stays at the right.
  mMainLayout = std::make_unique<LayoutHorizontal>(false);
  addAndMakeVisible(*mMainLayout);

  mCodeEditor = new juce::CodeEditorComponent(*mDocument, mTokeniser.get());
  mMainLayout->AddChild(mCodeEditor, kCodeShare);
  mMainLayout->setBounds(getLocalBounds());
  mCodeEditor->setName("codeEditor");
  mCodeEditor->setColour(juce::CodeEditorComponent::backgroundColourId, juce::Colour(kEditorBackground));
  mCodeEditor->setColour(juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour(kLineNumberBackground));
  mCodeEditor->setColour(juce::CodeEditorComponent::lineNumberTextId, juce::Colour(kLineNumberText));
  mCodeEditor->setColour(juce::CaretComponent::caretColourId, juce::Colour(kCaret));
  mCodeEditor->setColourScheme(mTokeniser->getDefaultColourScheme());

  mSideLayout = new LayoutVertical();
  mMainLayout->AddChild(mSideLayout, kSideShare);
  const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
  mSaveButton = AddSideButton(buttonImage, juce::KeyPress('s', ctrl, 0), "Save (Ctrl+S)");
  mLookUpButton =
      AddSideButton(buttonImage, juce::KeyPress(juce::KeyPress::F1Key), "Look up the type at the caret (F1)");
  mFindButton = AddSideButton(buttonImage, juce::KeyPress('f', ctrl, 0), "Find (Ctrl+F)");

  mScriptTree = new juce::TreeView("ScriptTreeView");
  mSideLayout->AddChild(mScriptTree, kTreeShare);
  mScriptTree->setRootItemVisible(false);
  LoadScriptTree();
  // Needed once the side column is filled: its children were added after the bounds were set, and
  // nothing has placed them since.
  mMainLayout->resized();

  if (!path.empty())
    OpenFile(juce::String::fromUTF8(path.c_str()));
}

QuarnIDEContentComponent::~QuarnIDEContentComponent()
{
  // Listeners are removed before the buttons are deleted along with the layouts.
  for (juce::Button* button : {mSaveButton, mLookUpButton, mFindButton})
    button->removeListener(this);
  // The tree view lets go of the root before mTreeRoot deletes it.
  mScriptTree->setRootItem(nullptr);
  // Deleting the main layout deletes every child component (code editor, side column, buttons and
  // tree) before the document and tokeniser that the editor uses.
  mMainLayout.reset();
  mTreeRoot.reset();
  mTokeniser.reset();
  mDocument.reset();
}

juce::ImageButton* QuarnIDEContentComponent::AddSideButton(const juce::Image& image, const juce::KeyPress& shortcut,
                                                           const juce::String& tooltip)
{
  auto* button = new juce::ImageButton();
  mSideLayout->AddChild(button, kButtonShare);
  // Image states: normal at full opacity, hovered at 0.9, pressed at 0.6 with an overlay colour.
  button->setImages(false, true, true, image, 1.0f, juce::Colour(0x00ffffff), image, 0.9f, juce::Colour(0x00000000),
                    image, 0.6f, juce::Colour(0xff9acd32), 0.0f);
  button->addShortcut(shortcut);
  button->setTooltip(tooltip);
  button->addListener(this);
  return button;
}

void QuarnIDEContentComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(kBackground)); }

void QuarnIDEContentComponent::resized()
{
  if (mMainLayout)
    mMainLayout->setBounds(getLocalBounds());
}

void QuarnIDEContentComponent::buttonClicked(juce::Button* button)
{
  if (button == mSaveButton)
    SaveFile();
  else if (button == mLookUpButton)
    ShowIntellisense();
  // The find button has no action yet.
}

void QuarnIDEContentComponent::OpenFile(const juce::String& path)
{
  const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
  // A relative path is resolved against the working directory. The full path is kept even if the
  // file cannot be opened, and SaveFile writes there.
  mFilePath = file.getFullPathName();
  juce::FileInputStream stream(file);
  if (!file.existsAsFile() || !stream.openedOk())
  {
    EditorDialogs::Get().Warn("Error", "Could not open file!\nUnknown Error");
    return;
  }
  mDocument->loadFromStream(stream);
}

bool QuarnIDEContentComponent::SaveFile()
{
  const std::string target = mFilePath.toStdString();
  if (target.empty())
  {
    Log(3, "Could not save the script: the IDE has no file");
    return false;
  }
  std::string problem;
  // The document text goes through ScriptFileText, so the file gets CR LF line ends and no
  // byte-order mark, whatever the editor holds.
  if (!ReplaceFileContents(target, ScriptFileText(mDocument->getAllContent()), problem))
  {
    Log(3, "Could not save script " + target + ": " + problem + "; the file on disk is unchanged");
    return false;
  }
  return true;
}

void QuarnIDEContentComponent::LoadScriptTree()
{
  // The old root is detached before mTreeRoot is replaced, so the view never holds a deleted root.
  mScriptTree->setRootItem(nullptr);
  mTreeRoot = std::make_unique<ScriptListItem>();
  mScriptTree->setRootItem(mTreeRoot.get());
  try
  {
    FillScriptTree(ScriptFolder(), mTreeRoot.get());
  }
  catch (const fs::filesystem_error& e)
  {
    Log(4, std::string("Exception retrieving scripts: ") + e.what());
  }
}

void QuarnIDEContentComponent::FillScriptTree(const fs::path& folder, ScriptListItem* parent)
{
  if (!fs::exists(folder))
    return;
  // Folders recurse depth first; the order of rows follows the directory iterator, whose order the
  // standard does not define.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
  {
    const std::string name = entry.path().filename().string();
    // A link that leads nowhere is neither: it is skipped, not an error.
    std::error_code error;
    // The error_code overloads report failure as false instead of throwing, so an entry whose kind
    // cannot be read is skipped.
    if (entry.is_directory(error))
    {
      auto* row = new ScriptListItem();
      row->mKind = ScriptListItem::kFolder;
      row->mName = name;
      parent->addSubItem(row);
      FillScriptTree(entry.path(), row);
    }
    else if (entry.is_regular_file(error) && IsAssetOfType(TypeScript, entry.path().extension().string()))
    {
      try
      {
        auto* row = new ScriptListItem(entry.path().string(), name);
        row->mKind = ScriptListItem::kFile;
        parent->addSubItem(row);
      }
      catch (const FileIDException& e)
      {
        // Gone (or unreadable) since the listing: the rest of the tree still fills.
        Log(4, std::string("Exception retrieving scripts: ") + e.what() + " (left out of the list)");
      }
    }
  }
}

IntellisenseLookUpResult QuarnIDEContentComponent::ShowIntellisense()
{
  return ShowIntellisenseAt(mCodeEditor->getCaretPos());
}
