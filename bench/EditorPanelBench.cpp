// The editor's panels on large and full inputs.
//
// BM_HierarchyRefresh/N lists a state of N objects in a hierarchy panel that
// has no rows yet (the refresh after a map load: a row per object, sorted by
// name); BM_PlainTreeViewFill/N fills a plain JUCE TreeView with N plain
// items of the same names (from the same UTF-8 strings) and sorts them by
// name with the same comparison, the peer it is measured against.
// BM_HierarchyRefreshSteady/N refreshes rows that are already there (after a
// rename or a destroy). BM_InspectorRebuild/N rebuilds the inspector N times
// for one object holding every component class, value editors and material
// panels included, and delivers the queued messages after each rebuild as a
// host's loop would; kept_bytes is the heap a rebuild keeps.
// BM_DestroySelectedPost/N and BM_DuplicateSelectedPost/N run the hierarchy's
// "Destroy Selected Game Objects" and "Duplicate Selected Game Objects" with
// all N rows of a level selected: each posts a record per object, and the
// time per posted command (items) stays flat as N grows. The records are
// discarded unrun between iterations, as a map load does.
// BM_ObjectMenuSelected/N right-clicks a row with all N rows of a level
// selected and picks "Refresh", whose action runs once per selected row (a
// list refresh posted for each); BM_ObjectMenuSelectedByIndex/N is the peer,
// the same menu loop fetching the i-th selected row with
// TreeView::getSelectedItem(i), which walks the tree from its root each time.
// The time per selected row (items) shows which of the two stays flat as N
// grows. The panels are never on the desktop.
#include <benchmark/benchmark.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DeferredCallQueue.h"
#include "core/EngineLock.h"
#include "core/Log.h"
#include "editor/EditorCommandQueue.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorPanels.h"
#include "editor/HierarchyPanel.h"
#include "editor/HierarchyTreeItem.h"
#include "editor/InspectorPanel.h"
#include "editor/StateReadGuard.h"
#include "objects/BlankState.h"
#include "objects/ComponentRegistry.h"
#include "core/startup/RegisterEngineComponents.h"
#include "objects/EngineComponents.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"
#include "objects/ObjectFactory.h"
#include "services/InputManager.h"
#include "tests/HeapInUse.h"

namespace
{
void StartJuce()
{
  static juce::ScopedJuceInitialiser_GUI* juce = new juce::ScopedJuceInitialiser_GUI();
  (void)juce;
}

// The i-th object's name: scattered, so that sorting has work to do, with a
// few names repeated as in a real level ("Coin", "Coin", ...).
std::string NameOf(int i)
{
  static const char* const kinds[] = {"Coin", "Enemy", "Crate", "Platform", "Light", "Spawner", "Tile"};
  const unsigned scrambled = static_cast<unsigned>(i) * 2654435761u;
  return std::string(kinds[scrambled % 7]) + " " + std::to_string((scrambled >> 8) % 5000);
}

// A state of n managed objects on an otherwise empty stack, adopted.
BlankState* StateOf(int n)
{
  GSM* gsm = GSM::GetInstance();
  while (!gsm->mStates.empty())
    gsm->RemoveState(gsm->mStates.back());
  if (ComponentRegistry::count == 0)
    RegisterEngineComponents();
  auto* state = new BlankState();
  gsm->PushState(state);
  state->active = true;
  for (int i = 0; i < n; ++i)
    ObjectFactory::GetInstance()->CreateGameObject(NameOf(i));
  state->Update();
  return state;
}

// Shut down and deleted.
void DropState(BlankState* state) { GSM::GetInstance()->RemoveState(state); }

// A root for the rows; the tree does not own its root.
struct Root : juce::TreeViewItem
{
  bool mightContainSubItems() override { return true; }
};

// The peer's item: a name, painted as text.
struct PlainItem : juce::TreeViewItem
{
  explicit PlainItem(const juce::String& name) : mName(name) {}
  bool mightContainSubItems() override { return false; }
  juce::String getUniqueName() const override { return mName; }
  void paintItem(juce::Graphics& g, int width, int height) override
  {
    g.drawText(mName, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
  }
  juce::String mName;
};

// By name, comparing the stored UTF-8 bytes as the hierarchy does (the order
// of the code points), so both sides sort with the same comparison.
struct ByName
{
  static int compareElements(juce::TreeViewItem* a, juce::TreeViewItem* b)
  {
    return std::strcmp(static_cast<PlainItem*>(a)->mName.toRawUTF8(), static_cast<PlainItem*>(b)->mName.toRawUTF8());
  }
};

void BM_HierarchyRefresh(benchmark::State& state)
{
  StartJuce();
  BlankState* level = StateOf(static_cast<int>(state.range(0)));
  HierarchyPanel panel;
  panel.setBounds(0, 0, 300, 600);
  auto root = std::make_unique<Root>();
  for (auto _ : state)
  {
    state.PauseTiming();
    auto fresh = std::make_unique<Root>();
    panel.setRootItem(fresh.get());
    root = std::move(fresh);  // the old rows go with the old root
    state.ResumeTiming();
    panel.RefreshGameObjectList();
  }
  state.counters["rows"] = static_cast<double>(panel.mRows.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  panel.setRootItem(nullptr);
  DropState(level);
}
BENCHMARK(BM_HierarchyRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainTreeViewFill(benchmark::State& state)
{
  StartJuce();
  // The names come as the engine keeps them, in UTF-8 std::strings.
  std::vector<std::string> names;
  for (int i = 0; i < state.range(0); ++i)
    names.push_back(NameOf(i));
  juce::TreeView tree;
  tree.setBounds(0, 0, 300, 600);
  auto root = std::make_unique<Root>();
  for (auto _ : state)
  {
    state.PauseTiming();
    auto fresh = std::make_unique<Root>();
    tree.setRootItem(fresh.get());
    root = std::move(fresh);
    state.ResumeTiming();
    for (const std::string& name : names)
      root->addSubItem(new PlainItem(juce::String::fromUTF8(name.c_str())));
    ByName order;
    root->sortSubItems(order);
    root->treeHasChanged();
    tree.repaint();
  }
  state.counters["rows"] = root->getNumSubItems();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  tree.setRootItem(nullptr);
}
BENCHMARK(BM_PlainTreeViewFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_HierarchyRefreshSteady(benchmark::State& state)
{
  StartJuce();
  BlankState* level = StateOf(static_cast<int>(state.range(0)));
  HierarchyPanel panel;
  panel.setBounds(0, 0, 300, 600);
  Root root;
  panel.setRootItem(&root);
  panel.RefreshGameObjectList();
  for (auto _ : state)
    panel.RefreshGameObjectList();
  state.counters["rows"] = static_cast<double>(panel.mRows.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  panel.setRootItem(nullptr);
  DropState(level);
}
BENCHMARK(BM_HierarchyRefreshSteady)->Arg(10000)->Unit(benchmark::kMillisecond);

// One of the hierarchy's commands on a level of N objects, all selected.
void PostForAllSelected(benchmark::State& state, void (*command)(void*))
{
  StartJuce();
  DeferredCallQueue::Clear();
  BlankState* level = StateOf(static_cast<int>(state.range(0)));
  HierarchyPanel panel;
  panel.setBounds(0, 0, 300, 600);
  Root root;
  panel.setRootItem(&root);
  panel.RefreshGameObjectList();
  for (HierarchyTreeItem* row : panel.mRows)
    row->setSelected(true, false);
  EditorPanels::SetHierarchy(&panel);
  size_t posted = 0;
  for (auto _ : state)
  {
    command(nullptr);
    state.PauseTiming();
    posted = DeferredCallQueue::GetQueue().size();
    DeferredCallQueue::Clear();
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(posted);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  EditorPanels::SetHierarchy(nullptr);
  panel.setRootItem(nullptr);
  DropState(level);
}

void BM_DestroySelectedPost(benchmark::State& state) { PostForAllSelected(state, &Command_DestroySelectedGameObjects); }
void BM_DuplicateSelectedPost(benchmark::State& state)
{
  PostForAllSelected(state, &Command_DuplicateSelectedGameObjects);
}
BENCHMARK(BM_DestroySelectedPost)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateSelectedPost)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A person who picks `choice` from every menu at once.
struct ChoosingDialogs : EditorDialogs
{
  explicit ChoosingDialogs(int choice) : mChoice(choice), mPrevious(Install(this)) {}
  ~ChoosingDialogs() override { Install(mPrevious); }
  int ShowMenu(juce::PopupMenu&, juce::Component*) override { return mChoice; }
  juce::String Prompt(const juce::String&, const juce::String&, const juce::String& initialText) override
  {
    return initialText;
  }
  void Warn(const juce::String&, const juce::String&) override {}
  int mChoice;
  EditorDialogs* mPrevious;
};

// The object menu's loop as it was: the i-th selected row fetched by index.
void RunObjectMenuByIndex(juce::TreeView& tree, int choice)
{
  const InputDisableGuard inputOff;
  const ScopedEngineLock menuLock(3);
  // The same menu as the hierarchy's, built and then unused.
  juce::PopupMenu menu;
  menu.addItem(HierarchyTreeItem::kCreatePrefab, "Create Prefab From Object(s)");
  menu.addItem(HierarchyTreeItem::kDuplicate, "Duplicate Object(s)");
  if (tree.getNumSelectedItems() == 1)
    menu.addItem(HierarchyTreeItem::kRename, "Rename Object");
  menu.addSeparator();
  menu.addItem(HierarchyTreeItem::kDelete, "Delete Object");
  menu.addSeparator();
  menu.addItem(HierarchyTreeItem::kRefresh, "Refresh");
  menu.addItem(HierarchyTreeItem::kSortByName, "Sort by Name");
  benchmark::DoNotOptimize(menu.getNumItems());
  const int selected = tree.getNumSelectedItems();
  for (int i = 0; i < selected; ++i)
  {
    auto* row = dynamic_cast<HierarchyTreeItem*>(tree.getSelectedItem(i));
    if (row == nullptr || row->LiveObject(StateReadGuard()) == nullptr)
    {
      Log(3, "ERROR: Selected game object invalid, operation did not complete");
      continue;
    }
    if (choice == HierarchyTreeItem::kRefresh)
      EditorCommandQueue::PostListRefresh();
  }
}

// "Refresh" from the object menu of a level of N objects, all selected.
void ObjectMenuForAllSelected(benchmark::State& state, bool byIndex)
{
  StartJuce();
  DeferredCallQueue::Clear();
  BlankState* level = StateOf(static_cast<int>(state.range(0)));
  HierarchyPanel panel;
  panel.setBounds(0, 0, 300, 600);
  panel.setMultiSelectEnabled(true);
  Root root;
  panel.setRootItem(&root);
  panel.RefreshGameObjectList();
  for (HierarchyTreeItem* row : panel.mRows)
    row->setSelected(true, false);
  EditorPanels::SetHierarchy(&panel);
  ChoosingDialogs dialogs(HierarchyTreeItem::kRefresh);
  HierarchyTreeItem* clicked = panel.mRows.front();
  const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);
  const juce::Time now = juce::Time::getCurrentTime();
  const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, rightButton,
                               juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &panel, &panel, now,
                               {5.0f, 5.0f}, now, 1, false);
  size_t posted = 0;
  for (auto _ : state)
  {
    if (byIndex)
      RunObjectMenuByIndex(panel, HierarchyTreeItem::kRefresh);
    else
      clicked->itemClicked(click);
    state.PauseTiming();
    posted = DeferredCallQueue::GetQueue().size();
    DeferredCallQueue::Clear();
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(posted);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  EditorPanels::SetHierarchy(nullptr);
  panel.setRootItem(nullptr);
  DropState(level);
}

void BM_ObjectMenuSelected(benchmark::State& state) { ObjectMenuForAllSelected(state, false); }
void BM_ObjectMenuSelectedByIndex(benchmark::State& state) { ObjectMenuForAllSelected(state, true); }
BENCHMARK(BM_ObjectMenuSelected)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectMenuSelectedByIndex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What a host's message loop does between two selections: deliver what the
// last rebuild queued. Every text box, label and toggle a rebuild fills posts
// a change message for its value; the message stays queued after its widget
// is deleted, so a loop that never runs would keep about 13 KB a rebuild.
void DeliverQueuedMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(0); }

void BM_InspectorRebuild(benchmark::State& state)
{
  StartJuce();
  BlankState* level = StateOf(0);
  GameObject* object = ObjectFactory::GetInstance()->CreateGameObject("Everything");
  for (const std::string& name : ComponentRegistry::GetNames())
    if (!object->HasComponentByName(name))
      object->AddComponent(ComponentRegistry::Create(name), false, name);
  level->Update();
  InspectorPanel inspector;
  inspector.setBounds(0, 0, 260, 100);
  EditorPanels::SetInspector(&inspector);
  // The first rebuilds fill JUCE's caches (fonts, look-and-feel) once.
  for (int i = 0; i < 10; ++i)
  {
    InspectorPanel::RebuildComponentNodes(object);
    DeliverQueuedMessages();
  }
  const double heapBefore = HeapInUse();
  int editors = 0;
  for (auto _ : state)
  {
    InspectorPanel::RebuildComponentNodes(object);
    DeliverQueuedMessages();
    benchmark::DoNotOptimize(inspector.mComponentNodes.size());
  }
  const double heapAfter = HeapInUse();
  for (ComponentNode* node : inspector.mComponentNodes)
    editors += node->mEditors.size();
  state.counters["nodes"] = inspector.mComponentNodes.size();
  state.counters["editors"] = editors;
  state.counters["height"] = inspector.getHeight();
  // Heap kept per rebuild: flat (near 0) when a rebuild gives back all it took.
  state.counters["kept_bytes"] = (heapAfter - heapBefore) / static_cast<double>(state.iterations());
  inspector.ClearComponentNodes();
  EditorPanels::SetInspector(nullptr);
  DeliverQueuedMessages();
  DropState(level);
}
// The rebuild count is the iteration count: kept bytes must stay flat as it grows.
BENCHMARK(BM_InspectorRebuild)->Arg(1000)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InspectorRebuild)->Arg(5000)->Iterations(5000)->Unit(benchmark::kMicrosecond);
}  // namespace
