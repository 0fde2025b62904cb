#include "editor/HierarchyPanel.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "editor/EditorPanels.h"
#include "editor/InspectorPanel.h"
#include "editor/StateReadGuard.h"
#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"

namespace
{
bool AddressBefore(const HierarchyTreeItem* row, const GameObject* object)
{
  return row->ObjectIdentity().Address() < object;
}

// True when one of `rows` (in address order) shows the live `object` itself.
bool ShowsObject(const std::vector<const HierarchyTreeItem*>& rows, const GameObject* object)
{
  for (auto it = std::lower_bound(rows.begin(), rows.end(), object, &AddressBefore);
       it != rows.end() && (*it)->ObjectIdentity().Address() == object; ++it)
    if ((*it)->ObjectIdentity().Refers(object))
      return true;
  return false;
}
}  // namespace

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

  // The live objects come in address order; the rows are put in the same
  // order, so each side is looked up in the other by bisection. An address
  // alone does not make a match: a destroyed object's storage is soon built
  // on again, and the row of the old object must not pass for the new one.
  const std::vector<GameObject*>& live = state->mManagedObjects.LiveList();
  const auto byAddress = [](const HierarchyTreeItem* a, const HierarchyTreeItem* b) {
    return a->ObjectIdentity().Address() < b->ObjectIdentity().Address();
  };
  std::vector<const HierarchyTreeItem*> shown(mRows.begin(), mRows.end());
  std::sort(shown.begin(), shown.end(), byAddress);
  const size_t oldRows = mRows.size();
  for (GameObject* obj : live)
  {
    if (ShowsObject(shown, obj))
      continue;
    auto* row = new HierarchyTreeItem(HierarchyTreeItem::kObjectRow, juce::String::fromUTF8(obj->mName.c_str()));
    row->SetObject(obj);
    root->addSubItem(row);
    mRows.push_back(row);
  }

  // Rows whose object is gone leave the list (the walk keeps the order of the
  // others), then the root; an object is looked up by address before it is
  // read. The rows just made are live and named already.
  std::unordered_set<const juce::TreeViewItem*> gone;
  auto kept = mRows.begin();
  for (size_t i = 0; i < oldRows; ++i)
  {
    HierarchyTreeItem* row = mRows[i];
    const GameObject* address = row->ObjectIdentity().Address();
    const auto found = std::lower_bound(live.begin(), live.end(), address);
    if (found == live.end() || *found != address || !row->ObjectIdentity().Refers(*found))
    {
      gone.insert(row);
      continue;
    }
    // Only a changed name is converted again.
    const char* name = (*found)->mName.c_str();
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
  // The inspector may show one of the objects that went.
  if (InspectorPanel* inspector = EditorPanels::Inspector())
    inspector->ClearIfObjectGone();
}

// The caller's guard covers the whole walk and the use of what it finds: no
// load starts between two rows, nor before the objects are done with.
template <class Visit>
void HierarchyPanel::VisitSelectedLiveObjects(const StateReadGuard& guard, Visit visit)
{
  if (getRootItem() == nullptr || getRootItem() != mRowsRoot || !guard.Held())
    return;
  for (HierarchyTreeItem* row : mRows)
    if (GameObject* object = row->isSelected() ? row->LiveObject(guard) : nullptr)
      if (!visit(object))
        return;
}

GameObject* HierarchyPanel::GetSelectedGameObject(const StateReadGuard& guard)
{
  GameObject* first = nullptr;
  VisitSelectedLiveObjects(guard, [&first](GameObject* obj) {
    first = obj;
    return false;
  });
  return first;
}

void HierarchyPanel::GetSelectedGameObjects(const StateReadGuard& guard, std::list<GameObject*>& objects)
{
  VisitSelectedLiveObjects(guard, [&objects](GameObject* obj) {
    objects.push_back(obj);
    return true;
  });
}
