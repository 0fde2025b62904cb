/*
 * Implements a hierarchy row: painting, ordering by name then serial, and click handling that
 * reads the row's object only under a state guard. A left click posts a component refresh and a
 * select notice for the object. A right click opens the object menu, whose chosen item is applied
 * once per selected row through RunObjectAction. Most game changes are posted to
 * EditorCommandQueue rather than done inline; prefab creation reads the object directly. Rename
 * reads the name under a guard, prompts with none held, then posts the rename for the remembered
 * identity.
 */
#include "editor/HierarchyTreeItem.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/EngineLock.h"
#include "core/FileStem.h"
#include "core/Log.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorPanels.h"
#include "editor/EditorStyle.h"
#include "editor/InspectorPanel.h"
#include "editor/PrefabPanel.h"
#include "editor/RenameRequest.h"
#include "editor/StateReadGuard.h"
#include "objects/GameObject.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"
#include "services/InputManager.h"

// Each constructor takes the current value and increments it, so serials follow creation order and
// double as unique names.
int HierarchyTreeItem::sSerialCounter = 0;

namespace
{
// Adapter giving sortSubItems the static compareElements shape JUCE's sorter calls.
struct RowOrder
{
  static int compareElements(juce::TreeViewItem* a, juce::TreeViewItem* b)
  {
    return HierarchyTreeItem::CompareElements(a, b);
  }
};
// Item ids are the ObjectMenuItem values, so RunObjectAction can switch on the returned choice;
// Rename is offered only for a single selection because it asks for one name.
juce::PopupMenu ObjectMenu(bool oneRowSelected)
{
  juce::PopupMenu menu;
  menu.addItem(HierarchyTreeItem::kCreatePrefab, "Create Prefab From Object(s)");
  menu.addItem(HierarchyTreeItem::kDuplicate, "Duplicate Object(s)");
  if (oneRowSelected)
    menu.addItem(HierarchyTreeItem::kRename, "Rename Object");
  menu.addSeparator();
  menu.addItem(HierarchyTreeItem::kDelete, "Delete Object");
  menu.addSeparator();
  menu.addItem(HierarchyTreeItem::kRefresh, "Refresh");
  menu.addItem(HierarchyTreeItem::kSortByName, "Sort by Name");
  return menu;
}

// The selected items of `item` and below, in the tree's order (the item, then
// each child's, depth first), as TreeView::getSelectedItem counts them; one
// walk, where fetching them by index walks the tree once per item.
void CollectSelected(juce::TreeViewItem& item, std::vector<juce::TreeViewItem*>& selected)
{
  if (item.isSelected())
    selected.push_back(&item);
  for (int i = 0; i < item.getNumSubItems(); ++i)
    CollectSelected(*item.getSubItem(i), selected);
}

// Empty when the tree has no root item.
std::vector<juce::TreeViewItem*> SelectedItems(const juce::TreeView& tree)
{
  std::vector<juce::TreeViewItem*> selected;
  if (juce::TreeViewItem* root = tree.getRootItem())
    CollectSelected(*root, selected);
  return selected;
}

// The prefab is named after its object, and that name becomes its file.
void CreatePrefabFrom(GameObject* object)
{
  // A name CheckFileStem rejects for a prefab file stops here, before any prefab is made or
  // registered.
  if (!CheckFileStem(object->GetName(), "prefab"))
    return;
  // The prefab list is refreshed only when a prefab panel has been set.
  GetPrefabRegistry()->Add(new Prefab(object));
  if (PrefabPanel* prefabs = EditorPanels::Prefabs())
    prefabs->RefreshPrefabList();
}

void DeleteObject(GameObject* object)
{
  // Posted in this order: the destroy, a barrier, then a list refresh; the inspector's nodes are
  // cleared at once, whether or not they show this object.
  EditorCommandQueue::PostForObject(&Command_DestroyGameObject, object);
  EditorCommandQueue::PostBarrier();
  EditorCommandQueue::PostListRefresh();
  if (InspectorPanel* inspector = EditorPanels::Inspector())
    inspector->ClearComponentNodes();
}
}  // namespace

// Each row takes the next serial.
HierarchyTreeItem::HierarchyTreeItem(int kind, const juce::String& name)
    : mKind(kind), mName(name), mSerial(sSerialCounter++)
{}

HierarchyTreeItem::~HierarchyTreeItem() = default;

// Only kLeafRow rows report they cannot hold children; object rows report they might.
bool HierarchyTreeItem::mightContainSubItems() { return mKind != kLeafRow; }

// The serial keeps JUCE's per-item keys distinct even for rows with the same name.
juce::String HierarchyTreeItem::getUniqueName() const { return juce::String(mSerial); }

int HierarchyTreeItem::getItemWidth() const { return 100; }

void HierarchyTreeItem::paintItem(juce::Graphics& g, int width, int height)
{
  EditorStyle::PaintTreeRow(g, width, height, mName, isSelected());
}

// The casts are unchecked: every child sorted with this comparator must be a HierarchyTreeItem.
// Example: "Box" sorts before "box" because 'B' (0x42) is below 'b' (0x62); two rows both named
// "Box" with serials 4 and 9 put serial 4 first.
int HierarchyTreeItem::CompareElements(juce::TreeViewItem* a, juce::TreeViewItem* b)
{
  auto* rowA = static_cast<HierarchyTreeItem*>(a);
  auto* rowB = static_cast<HierarchyTreeItem*>(b);
  // Byte order of UTF-8 text is the order of its code points, so the bytes
  // are compared as they are stored, without decoding them.
  if (const int byName = std::strcmp(rowA->mName.toRawUTF8(), rowB->mName.toRawUTF8()); byName != 0)
    return byName < 0 ? -1 : 1;
  // Serials are unique per row, so two different rows never compare equal.
  return rowA->mSerial < rowB->mSerial ? -1 : 1;
}

void HierarchyTreeItem::SortRows(juce::TreeViewItem& parent)
{
  RowOrder order;
  // sortSubItems reorders the children; treeHasChanged then tells the owner view its structure
  // changed.
  parent.sortSubItems(order);
  parent.treeHasChanged();
}

void HierarchyTreeItem::SetObject(GameObject* object)
{
  // The identity is taken now, while the object is known to be live, so later reads can tell it
  // from another object built at the same address.
  mGameObject = object;
  mObjectRef = ObjectRef::OfLive(object);
}

void HierarchyTreeItem::itemClicked(const juce::MouseEvent& e)
{
  {
    // Held while the object is read, not while the menu is open.
    const StateReadGuard guard;
    // A gone object, or a guard not held during a map load, ends the click here, right clicks
    // included.
    GameObject* object = LiveObject(guard);
    if (object == nullptr)
      return;
    if (e.mods.isLeftButtonDown())
    {
      // Only object rows hand their object on; any other kind posts null.
      GameObject* shown = mKind == kObjectRow ? object : nullptr;
      EditorCommandQueue::PostForObject(&Command_RefreshGameObjectComponents, shown);
      EditorCommandQueue::PostSelectNotice(shown);
    }
  }
  // The guard block has closed by now, so no state guard is held while the menu waits for the
  // user.
  if (e.mods.isRightButtonDown())
    RunObjectMenu();
}

void HierarchyTreeItem::RunObjectMenu()
{
  // Game input stays off and engine lock 3 stays held for the whole menu and every action it
  // triggers, both released when this returns.
  const InputDisableGuard inputOff;
  const ScopedEngineLock menuLock(3);
  juce::TreeView* tree = getOwnerView();
  if (mKind != kObjectRow || tree == nullptr)
    return;
  // Rename appears only when the tree has exactly one selected item.
  juce::PopupMenu menu = ObjectMenu(tree->getNumSelectedItems() == 1);
  const int choice = EditorDialogs::Get().ShowMenu(menu, tree);
  // 0 is a dismissed menu, which is also what the dialogs return without a display.
  if (choice == 0)
    return;
  // The choice runs once per selected item, gathered in one walk; a selected item that is not a
  // hierarchy row is logged and skipped.
  for (juce::TreeViewItem* item : SelectedItems(*tree))
  {
    if (const auto* row = dynamic_cast<const HierarchyTreeItem*>(item))
      RunObjectAction(choice, *row);
    else
      Log(3, "ERROR: Selected game object invalid, operation did not complete");
  }
}

void HierarchyTreeItem::RunObjectAction(int choice, const HierarchyTreeItem& selected)
{
  {
    // One guard per selected row covers both finding its object and running its action, so the
    // pointer is read only while it is valid.
    const StateReadGuard guard;
    GameObject* selectedObject = selected.LiveObject(guard);
    if (selectedObject == nullptr)
    {
      Log(3, "ERROR: Selected game object invalid, operation did not complete");
      return;
    }
    if (choice == kCreatePrefab)
      CreatePrefabFrom(selectedObject);
    else if (choice == kDuplicate)
      EditorCommandQueue::PostForObject(&Command_MakeNewGameObject, selectedObject);
    else if (choice == kDelete)
      DeleteObject(selectedObject);
  }
  // These choices need no object read, so they run after the guard is released; rename opens a
  // modal prompt, which must not hold one.
  switch (choice)
  {
    case kRename:
      RenameObject();
      break;
    case kRefresh:
      EditorCommandQueue::PostListRefresh();
      break;
    case kSortByName:
      // Sorting reorders the clicked row's siblings through its parent; a row without a parent
      // does nothing.
      if (juce::TreeViewItem* parent = getParentItem())
        SortRows(*parent);
      break;
    default:
      break;
  }
}

void HierarchyTreeItem::RenameObject()
{
  // The object is known by its identity, taken with its name before the
  // prompt opens; no guard is held while the user types.
  ObjectRef target;
  juce::String name;
  {
    const StateReadGuard guard;
    GameObject* clicked = LiveObject(guard);
    if (clicked == nullptr)
      return;
    target = mObjectRef;
    name = juce::String::fromUTF8(clicked->GetName().c_str());
  }
  const juce::String answer = ShowModalTextPrompt("Rename Object", "Enter Object Name", name);
  // An empty answer posts nothing.
  if (answer.isEmpty())
    return;
  // lockWasGained is false when the message manager lock could not be taken, for example when this
  // thread is asked to exit; nothing is posted then.
  const juce::MessageManagerLock messageLock(juce::Thread::getCurrentThread());
  if (!messageLock.lockWasGained())
    return;
  // The rename and the list refresh are posted in this order.
  EditorCommandQueue::PostRename(answer.toStdString(), target);
  EditorCommandQueue::PostListRefresh();
}
