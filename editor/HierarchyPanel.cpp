#include "editor/HierarchyPanel.h"

#include <algorithm>
#include <unordered_set>

#include "editor/LiveObjects.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"

HierarchyPanel::HierarchyPanel() = default;

HierarchyPanel::~HierarchyPanel() = default;

void HierarchyPanel::RefreshGameObjectList()
{
  const juce::MessageManagerLock messageLock;
  BaseState* state = GSM::GetInstance()->GetTopState();
  juce::TreeViewItem* root = getRootItem();
  if (state == nullptr || root == nullptr)
    return;
  if (root != mRowsRoot)
  {
    mRows.clear();
    mRowsRoot = root;
  }

  const pvx::SlotTable<GameObject>& table = state->mManagedObjects;
  std::unordered_set<const GameObject*> shown;
  shown.reserve(mRows.size());
  for (const HierarchyTreeItem* row : mRows)
    if (row->mKind == HierarchyTreeItem::kObjectRow)
      shown.insert(row->mGameObject);
  for (GameObject* obj : table.LiveList())
  {
    if (shown.count(obj) != 0)
      continue;
    auto* row = new HierarchyTreeItem(HierarchyTreeItem::kObjectRow, juce::String::fromUTF8(obj->GetName().c_str()));
    row->mGameObject = obj;
    root->addSubItem(row);
    mRows.push_back(row);
  }

  // Rows whose object is gone leave the list (the walk keeps the order of the
  // others), then the root; an object is looked up by address, never read.
  std::unordered_set<const juce::TreeViewItem*> gone;
  auto kept = mRows.begin();
  for (HierarchyTreeItem* row : mRows)
  {
    if (row->mKind == HierarchyTreeItem::kObjectRow && !table.IsLive(row->mGameObject))
    {
      gone.insert(row);
      continue;
    }
    if (row->mKind == HierarchyTreeItem::kObjectRow)
      row->mName = juce::String::fromUTF8(row->mGameObject->GetName().c_str());
    *kept++ = row;
  }
  mRows.erase(kept, mRows.end());
  for (int i = root->getNumSubItems() - 1; i >= 0 && !gone.empty(); --i)
    if (gone.erase(root->getSubItem(i)) != 0)
      root->removeSubItem(i, true);

  HierarchyTreeItem::SortRows(*root);
  repaint();
}

template <class Visit>
void HierarchyPanel::VisitSelectedLiveObjects(Visit visit)
{
  if (getRootItem() == nullptr || getRootItem() != mRowsRoot || MapLoadRunsElsewhere())
    return;
  for (HierarchyTreeItem* row : mRows)
    if (row->mKind == HierarchyTreeItem::kObjectRow && row->isSelected() && IsLiveInActiveState(row->mGameObject))
      if (!visit(row->mGameObject))
        return;
}

GameObject* HierarchyPanel::GetSelectedGameObject()
{
  GameObject* first = nullptr;
  VisitSelectedLiveObjects([&first](GameObject* obj) {
    first = obj;
    return false;
  });
  return first;
}

void HierarchyPanel::GetSelectedGameObjects(std::list<GameObject*>& objects)
{
  VisitSelectedLiveObjects([&objects](GameObject* obj) {
    objects.push_back(obj);
    return true;
  });
}
