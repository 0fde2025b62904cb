#include "editor/HierarchyPanel.h"

#include <algorithm>
#include <cstring>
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

  // The live objects come in address order; the rows' objects are put in
  // the same order, so each side is looked up in the other by bisection.
  const std::vector<GameObject*>& live = state->mManagedObjects.LiveList();
  std::vector<const GameObject*> shown;
  shown.reserve(mRows.size());
  for (const HierarchyTreeItem* row : mRows)
    shown.push_back(row->mGameObject);
  std::sort(shown.begin(), shown.end());
  const size_t oldRows = mRows.size();
  for (GameObject* obj : live)
  {
    if (std::binary_search(shown.begin(), shown.end(), obj))
      continue;
    auto* row = new HierarchyTreeItem(HierarchyTreeItem::kObjectRow, juce::String::fromUTF8(obj->mName.c_str()));
    row->mGameObject = obj;
    root->addSubItem(row);
    mRows.push_back(row);
  }

  // Rows whose object is gone leave the list (the walk keeps the order of the
  // others), then the root; an object is looked up by address, never read.
  // The rows just made are live and named already.
  std::unordered_set<const juce::TreeViewItem*> gone;
  auto kept = mRows.begin();
  for (size_t i = 0; i < oldRows; ++i)
  {
    HierarchyTreeItem* row = mRows[i];
    if (!std::binary_search(live.begin(), live.end(), row->mGameObject))
    {
      gone.insert(row);
      continue;
    }
    // Only a changed name is converted again.
    const char* name = row->mGameObject->mName.c_str();
    if (std::strcmp(row->mName.toRawUTF8(), name) != 0)
      row->mName = juce::String::fromUTF8(name);
    *kept++ = row;
  }
  kept = std::move(mRows.begin() + static_cast<std::ptrdiff_t>(oldRows), mRows.end(), kept);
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
    if (row->isSelected() && IsLiveInActiveState(row->mGameObject))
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
