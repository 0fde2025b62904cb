#include "editor/PrefabTreeItem.h"

#include <exception>
#include <string>

#include "core/EngineLock.h"
#include "core/FileStem.h"
#include "core/Log.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorPanels.h"
#include "editor/EditorStyle.h"
#include "editor/PrefabPanel.h"
#include "objects/ObjectFactory.h"
#include "persistence/Prefab.h"
#include "persistence/PrefabRegistry.h"
#include "services/InputManager.h"

namespace
{
juce::PopupMenu PrefabMenu()
{
  juce::PopupMenu menu;
  menu.addItem(PrefabTreeItem::kDuplicate, "Duplicate Prefab");
  menu.addItem(PrefabTreeItem::kRename, "Rename Prefab");
  menu.addItem(PrefabTreeItem::kInstantiate, "Instantiate Object From Prefab");
  menu.addSeparator();
  menu.addItem(PrefabTreeItem::kDelete, "Delete Prefab");
  menu.addSeparator();
  menu.addItem(PrefabTreeItem::kRefresh, "Refresh");
  return menu;
}

// An empty or unchanged answer is no change; a name that cannot be a file
// name is refused (logged) and nothing moves.
void RenamePrefab(Prefab& prefab)
{
  const std::string oldName = prefab.GetName();
  const std::string newName =
      ShowModalTextPrompt("Rename Prefab", "Enter Prefab Name", juce::String::fromUTF8(oldName.c_str())).toStdString();
  if (newName.empty() || newName == oldName || !CheckFileStem(newName, "prefab"))
    return;
  prefab.Rename(newName);
}

// The object is made at once, under engine lock 0; the hierarchy lists it
// three frames later.
void InstantiatePrefab(const std::string& name)
{
  try
  {
    const ScopedEngineLock frameLock(0);
    ObjectFactory::GetInstance()->InstantiatePrefab(name);
  }
  catch (const std::exception& e)
  {
    Log(3, std::string("ERROR: could not instantiate prefab ") + name + ": " + e.what());
    return;
  }
  for (int i = 0; i < 3; ++i)
    EditorCommandQueue::PostBarrier();
  EditorCommandQueue::PostListRefresh();
}

// Runs a menu choice for the prefab named `name`; true when the list must
// be refreshed.
bool RunPrefabAction(int choice, const std::string& name)
{
  if (choice == PrefabTreeItem::kRefresh)
    return true;
  if (choice < PrefabTreeItem::kDuplicate || choice > PrefabTreeItem::kDelete)
    return false;
  PrefabRegistry* registry = GetPrefabRegistry();
  Prefab* prefab = registry->Find(name);
  if (prefab == nullptr)
    return false;
  switch (choice)
  {
    case PrefabTreeItem::kDuplicate:
      // The copy bears the same name, so it takes the original's place.
      registry->Add(new Prefab(*prefab));
      return true;
    case PrefabTreeItem::kRename:
      RenamePrefab(*prefab);
      return true;
    case PrefabTreeItem::kInstantiate:
      InstantiatePrefab(name);
      return false;
    default:
      registry->Remove(prefab);
      return true;
  }
}
}  // namespace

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

void PrefabTreeItem::itemClicked(const juce::MouseEvent& e)
{
  if (!e.mods.isRightButtonDown())
    return;
  const InputDisableGuard inputOff;
  juce::PopupMenu menu = PrefabMenu();
  const int choice = EditorDialogs::Get().ShowMenu(menu, getOwnerView());
  // The refresh deletes this row: everything it needs is taken first.
  PrefabPanel* panel = EditorPanels::Prefabs();
  if (panel == nullptr)
    panel = dynamic_cast<PrefabPanel*>(getOwnerView());
  if (RunPrefabAction(choice, mName.toStdString()) && panel != nullptr)
    panel->RefreshPrefabList();
}
