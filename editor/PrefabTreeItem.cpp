#include "editor/PrefabTreeItem.h"

#include "editor/EditorStyle.h"

PrefabTreeItem::PrefabTreeItem(int kind, const juce::String& name) : mKind(kind), mName(name) {}

PrefabTreeItem::~PrefabTreeItem() = default;

bool PrefabTreeItem::mightContainSubItems() { return mKind != kPrefabRow; }

juce::String PrefabTreeItem::getUniqueName() const { return mName; }

void PrefabTreeItem::itemOpennessChanged(bool) {}

int PrefabTreeItem::getItemWidth() const { return 100; }

void PrefabTreeItem::paintItem(juce::Graphics& g, int width, int height)
{
  EditorStyle::PaintTreeRow(g, width, height, getUniqueName(), isSelected());
}
