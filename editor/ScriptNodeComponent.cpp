/*
 * Builds the inspector row for one attached script and carries out its three buttons. Each click
 * takes a StateReadGuard, checks that the component and the script are still attached, then
 * dispatches. Remove and Reload change the script under engine lock 0 and then rebuild the
 * inspector, which deletes this row, so nothing of the row is touched afterwards. Value editors
 * come from the script's saved defaults and sit one per 25-pixel row under the header.
 */
#include "editor/ScriptNodeComponent.h"

#include <algorithm>

#include "core/EngineLock.h"
#include "core/Log.h"
#include "editor/DataNodeComponent_Generic.h"
#include "editor/EditorHooks.h"
#include "editor/EditorSettings.h"
#include "editor/InspectorPanel.h"
#include "editor/StateReadGuard.h"
#include "editor/ModuleIDE.h"
#include "editor/ScriptFolder.h"
#include "platform/win32/Win32.h"
#include "script/CScript.h"
#include "script/Script.h"

namespace
{
std::unique_ptr<juce::TextButton> MakeButton(const char* text)
{
  auto button = std::make_unique<juce::TextButton>();
  button->setButtonText(text);
  return button;
}

// The desktop's own editor, through the shell's default verb.
void OpenExternally(const std::filesystem::path& file)
{
  // ResolveScriptToOpen returns a path relative to the working directory, so it is made absolute
  // against that directory before it is handed to the shell.
  const std::string absolute = std::filesystem::absolute(file).string();
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof(info);
  info.lpFile = absolute.c_str();
  info.nShow = SW_SHOWNORMAL;
  // A failure is only logged at level 3; nothing is retried.
  if (!ShellExecuteExA(&info))
    Log(3, "Could not open script!");
}
}  // namespace

// mComponent is declared before mRef, so mRef is built from the component already chosen here;
// with neither a component nor a back-pointer, mRef stays default-constructed.
ScriptNodeComponent::ScriptNodeComponent(Script* script, CScript* component)
    : myScript(script),
      mComponent(component ? component : script->myCScript),
      mRef(mComponent ? ComponentRef::OfLive(mComponent) : ComponentRef())
{
  // The label takes the name once, when the row is built.
  mLabel = std::make_unique<juce::Label>("MyLabel", juce::String::fromUTF8(script->scriptName.c_str()));
  addAndMakeVisible(*mLabel);
  mReloadButton = MakeButton("Reload");
  mOpenButton = MakeButton("Open");
  mRemoveButton = MakeButton("X");
  for (juce::TextButton* button : {mReloadButton.get(), mOpenButton.get(), mRemoveButton.get()})
  {
    addAndMakeVisible(*button);
    button->addListener(this);
  }
  BuildVariableRows();
}

ScriptNodeComponent::~ScriptNodeComponent()
{
  mLabel.reset();
  // Each listener is detached before its button is destroyed.
  for (auto* button : {&mReloadButton, &mOpenButton, &mRemoveButton})
  {
    (*button)->removeListener(this);
    button->reset();
  }
  mVariableRows.clear(true);  // from the last
}

void ScriptNodeComponent::BuildVariableRows()
{
  mVariableRows.clear(true);
  for (ScriptDefaultVarValue& value : myScript->globalVarDefaults)
  {
    const ScriptGlobalVar& var = value.ASvar;
    // Bool members get no editor and leave no gap in the layout.
    if (var.typeName == "bool")
      continue;
    auto row = std::make_unique<DataNodeComponent_Generic>(var.typeName, var.name, value.mValue,
                                                           static_cast<int>(var.dataSize), mComponent);
    // A refused row is freed at the end of this pass, and the next row's position counts only the
    // rows that were added.
    if (!row->InitDataNode())
      continue;  // no converter for the type: no row
    addAndMakeVisible(*row);
    // Row 0 is the header, so the first editor sits at y 25 and the second at y 50.
    row->setBounds(10, kRowHeight * (mVariableRows.size() + 1), 232, kRowHeight);
    mVariableRows.add(row.release());
  }
  // Two editors give a height of 25 + 2 × 25 = 75.
  setSize(kWidth, kRowHeight + kRowHeight * mVariableRows.size());
}

void ScriptNodeComponent::resized()
{
  mLabel->setBounds(0, 0, 85, 15);
  mReloadButton->setBounds(80, 0, 30, 15);
  mOpenButton->setBounds(120, 0, 70, 15);
  mRemoveButton->setBounds(200, 0, 15, 15);
}

bool ScriptNodeComponent::ScriptIsLive(const StateReadGuard& guard) const
{
  if (mRef.Get(guard) == nullptr)
    return false;
  const ScriptList& scripts = mComponent->scripts;
  return std::find(scripts.begin(), scripts.end(), myScript) != scripts.end();
}

void ScriptNodeComponent::buttonClicked(juce::Button* button)
{
  // Clicks from any other button return before the guard is taken.
  if (button != mRemoveButton.get() && button != mReloadButton.get() && button != mOpenButton.get())
    return;
  // Held for the whole action: the script and its component are read.
  const StateReadGuard guard;
  // A pointer search over the component's list catches a script that has already been removed, for
  // instance through another row.
  if (!ScriptIsLive(guard))
    return;
  if (button == mRemoveButton.get())
    Remove(guard);
  else if (button == mReloadButton.get())
    Reload(guard);
  else
    Open();
}

void ScriptNodeComponent::Remove(const StateReadGuard& guard)
{
  {
    // Lock 0 is released at the end of this block, before the rebuild runs.
    const ScopedEngineLock frameLock(0);
    mComponent->RemoveScript(myScript->scriptName);
  }
  // Deletes this row with its panel: nothing of it is touched after this.
  InspectorPanel::RebuildComponentNodes(GetEditorSelectedGameObject(guard));
}

void ScriptNodeComponent::Reload(const StateReadGuard& guard)
{
  {
    const ScopedEngineLock frameLock(0);
    myScript->Reload();
  }
  // The new instance may have dropped saved values the rows point into: the
  // inspector is rebuilt as after a removal (which deletes this row).
  InspectorPanel::RebuildComponentNodes(GetEditorSelectedGameObject(guard));
}

void ScriptNodeComponent::Open()
{
  // The file is resolved from the script's name each time, so a file that has been renamed or
  // moved is refused with a logged reason.
  const std::optional<std::filesystem::path> file = ResolveScriptToOpen(myScript->scriptName);
  if (!file)
    return;
  if (EditorSettings::IsOn("OpenExternal"))
    OpenExternally(*file);
  else
    ModuleIDE::Open(file->string());
}
