/*
 * Draws and drives the rows of the script IDE's file tree. A row's kind decides whether it can
 * expand, be selected or open on a double click, and its stored name is decoded as UTF-8 for the
 * painted text, the tooltip and the unique name.
 */
#include "editor/ScriptListItem.h"

#include "editor/EditorStyle.h"
#include "editor/ModuleIDE.h"

ScriptListItem::ScriptListItem() = default;

ScriptListItem::ScriptListItem(const std::string& path, const std::string& name) : mFileID(path), mName(name) {}

ScriptListItem::~ScriptListItem() = default;

bool ScriptListItem::mightContainSubItems() { return mKind == kFolder; }

juce::String ScriptListItem::getUniqueName() const { return juce::String::fromUTF8(mName.c_str()); }

bool ScriptListItem::canBeSelected() const { return mKind == kFile; }

void ScriptListItem::paintItem(juce::Graphics& g, int width, int height)
{
  EditorStyle::PaintTreeRow(g, width, height, juce::String::fromUTF8(mName.c_str()), isSelected());
}

void ScriptListItem::itemDoubleClicked(const juce::MouseEvent&)
{
  // A folder row only expands; a double click on one opens nothing.
  if (mKind == kFile)
    ModuleIDE::Open(mFileID.path);
}

juce::String ScriptListItem::getTooltip() { return juce::String::fromUTF8(mName.c_str()); }
