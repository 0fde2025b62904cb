#include "editor/HierarchyTreeItem.h"

#include "editor/EditorStyle.h"

int HierarchyTreeItem::sSerialCounter = 0;

HierarchyTreeItem::HierarchyTreeItem(int kind, const juce::String& name)
    : mKind(kind), mName(name), mSerial(sSerialCounter++)
{}

HierarchyTreeItem::~HierarchyTreeItem() = default;

bool HierarchyTreeItem::mightContainSubItems() { return mKind != kLeafRow; }

juce::String HierarchyTreeItem::getUniqueName() const { return juce::String(mSerial); }

int HierarchyTreeItem::getItemWidth() const { return 100; }

void HierarchyTreeItem::paintItem(juce::Graphics& g, int width, int height)
{
  EditorStyle::PaintTreeRow(g, width, height, mName, isSelected());
}

int HierarchyTreeItem::CompareElements(juce::TreeViewItem* a, juce::TreeViewItem* b)
{
  auto* rowA = static_cast<HierarchyTreeItem*>(a);
  auto* rowB = static_cast<HierarchyTreeItem*>(b);
  if (const int byName = rowA->mName.compare(rowB->mName); byName != 0)
    return byName < 0 ? -1 : 1;
  return rowA->mSerial < rowB->mSerial ? -1 : 1;
}
