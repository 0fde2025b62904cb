#include "objects/BaseState.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/Log.h"
#include "core/Prefetch.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GSM.h"

namespace
{
BaseState::DrawHook gDrawHook = nullptr;

// The walks visit objects that lie apart on the heap: those a few places
// ahead are brought into the cache meanwhile, each step reading only what the
// step before brought in. Only a list of live objects may be read so.
enum class WalkReads
{
  Components,  // the update walks: each component's first line
  Transform,   // the draw walk: the whole transform
};

void PrefetchWalk(const std::vector<GameObject*>& list, size_t i, WalkReads reads)
{
  constexpr size_t kObject = 8, kParts = 4, kComponents = 2;
  const size_t n = list.size();
  if (i + kObject < n)
    PrefetchLines(list[i + kObject], sizeof(GameObject));
  if (i + kParts < n)
  {
    const GameObject* obj = list[i + kParts];
    if (reads == WalkReads::Transform)
    {
      if (obj->transform)
        PrefetchLines(obj->transform, sizeof(CTransform));
    }
    else
      PrefetchLine(obj->mComponents.data());
  }
  if (reads == WalkReads::Components && i + kComponents < n)
    for (const Component* c : list[i + kComponents]->mComponents)
      PrefetchLine(c);
}

// Whether an object of a walk's copy of the live list is live still: only
// once the table ended an object since the copy was taken can it be gone.
bool StillLive(const pvx::SlotTable<GameObject>& table, uint64_t endedAtCopy, const GameObject* obj)
{
  return table.EndedCount() == endedAtCopy || table.IsLive(obj);
}

// Visits the table's live objects through a copy of its live list, so that an
// object made or destroyed by a visit does not upset the walk; an object ended
// during the walk is skipped.
template <class Visit>
void WalkLiveObjects(const pvx::SlotTable<GameObject>& table, Visit visit)
{
  const std::vector<GameObject*> live = table.LiveList();
  const uint64_t ended = table.EndedCount();
  for (size_t i = 0; i < live.size(); ++i)
  {
    if (table.EndedCount() == ended)
      PrefetchWalk(live, i, WalkReads::Components);
    if (StillLive(table, ended, live[i]))
      visit(live[i]);
  }
}

template <class T>
void EraseAll(std::vector<T*>& list, const T* item)
{
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

BaseState::BaseState()
{
  // Levels are also made by a map load on a loading thread.
  static std::atomic<std::uint64_t> made{0};
  mSerial = made.fetch_add(1, std::memory_order_relaxed) + 1;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      collisionTable[i][j] = (i == j);
}

BaseState::~BaseState() = default;

void BaseState::Update()
{
  mObjectsRemoved = false;
  mObjectsAdded = false;
  mCreatedThisFrame.clear();
  mUnmanagedObjects.insert(mUnmanagedObjects.end(), mNewUnmanagedObjects.begin(), mNewUnmanagedObjects.end());
  mNewUnmanagedObjects.clear();
  if (active)
  {
    WalkLiveObjects(mManagedObjects, [](GameObject* obj) { obj->Update(); });
    // A copy: an object made or destroyed by a component must not upset the walk.
    std::vector<GameObject*> unmanaged = mUnmanagedObjects;
    for (GameObject* obj : unmanaged)
      if (!obj->mMarkedForDestroy)
        obj->Update();
  }
  FlushDeleteQueue();
}

namespace
{
void LateUpdateObject(GameObject* obj)
{
  obj->ForEachComponent([](Component* c) { c->LateUpdate(); });
}
}  // namespace

void BaseState::LateUpdate()
{
  WalkLiveObjects(mManagedObjects, LateUpdateObject);
  std::vector<GameObject*> unmanaged = mUnmanagedObjects;
  for (GameObject* obj : unmanaged)
    if (!obj->mMarkedForDestroy)
      LateUpdateObject(obj);
}

void BaseState::Draw()
{
  const std::vector<GameObject*>& managed = mManagedObjects.LiveList();
  for (size_t i = 0; i < managed.size(); ++i)
  {
    PrefetchWalk(managed, i, WalkReads::Transform);
    if (managed[i]->transform)
      managed[i]->transform->Update();
  }
  for (GameObject* obj : mUnmanagedObjects)
    if (obj->transform)
      obj->transform->Update();
  if (gDrawHook)
    gDrawHook(*this);
}

void BaseState::SetDrawHook(DrawHook hook) { gDrawHook = hook; }

void BaseState::AddObject(GameObject* obj, bool managed)
{
  if (managed)
    mCreatedThisFrame.push_back(obj);
  else
    mNewUnmanagedObjects.push_back(obj);
  mObjectsAdded = true;
}

void BaseState::RemoveUnmanagedObject(GameObject* obj)
{
  if (obj->isManaged)
  {
    Log(3, "ERROR: No explicit removal of managed objects!");
    return;
  }
  EraseAll(mUnmanagedObjects, obj);
  EraseAll(mNewUnmanagedObjects, obj);
}

void BaseState::QueueComponentRemoval(Component* component) { mComponentRemovalQueue.push_back(component); }

void BaseState::QueueUnmanagedDelete(GameObject* obj)
{
  if (std::find(mUnmanagedDeleteQueue.begin(), mUnmanagedDeleteQueue.end(), obj) == mUnmanagedDeleteQueue.end())
    mUnmanagedDeleteQueue.push_back(obj);
}

void BaseState::FlushDeleteQueue()
{
  std::vector<GameObject*> noted;
  for (GameObject* obj : mManagedObjects.LiveList())
    if (obj->mMarkedForDestroy)
      noted.push_back(obj);
  for (GameObject* obj : noted)
    obj->ReleaseComponents();
  RemoveFromPropertyTable();
  for (GameObject* obj : noted)
  {
    EraseAll(mCreatedThisFrame, obj);
    if (mManagedObjects.Release(obj) != 0)
      Log(3, "ERROR: failed to delete object queued for deletion");
    else
      mObjectsRemoved = true;
  }
  std::vector<GameObject*> unmanaged;
  unmanaged.swap(mUnmanagedDeleteQueue);
  for (GameObject* obj : unmanaged)
  {
    delete obj;
    mObjectsRemoved = true;
  }
}

// The components a flush frees and, once a script that never started asks
// for one, their owners' transforms: every such script of a level going away
// asks, and one pass over the queue serves them all.
struct BaseState::Freeing
{
  const std::vector<Component*>& queue;
  std::unordered_map<const GameObject*, CTransform*> transforms;
  bool indexed;
};

void BaseState::RemoveFromPropertyTable()
{
  std::vector<Component*> queue;
  queue.swap(mComponentRemovalQueue);
  Freeing freeing{queue, {}, false};
  Freeing* outer = std::exchange(mFreeing, &freeing);
  for (Component* c : queue)
  {
    if (!EraseFromPropertyTable(c))
    {
      std::string owner = c->gameObject ? c->gameObject->mName : std::string();
      Log(0, "WARNING: Component: [" + c->myType + ", " + owner + "] not found in property table");
    }
    c->Free();
    mObjectsRemoved = true;
  }
  // Deleted only once every queued component has been freed: a script's
  // OnEnd (run by its component's Free) still finds its object's transform
  // and the other components of the objects going with it.
  mFreeing = outer;
  for (Component* c : queue)
    delete c;
}

CTransform* BaseState::ReleasedTransformOf(const GameObject* owner)
{
  if (!mFreeing || !owner)
    return nullptr;
  if (!mFreeing->indexed)
  {
    for (Component* c : mFreeing->queue)
      if (auto* transform = dynamic_cast<CTransform*>(c); transform && c->gameObject)
        mFreeing->transforms.emplace(c->gameObject, transform);
    mFreeing->indexed = true;
  }
  const auto found = mFreeing->transforms.find(owner);
  return found == mFreeing->transforms.end() ? nullptr : found->second;
}

bool BaseState::EraseFromPropertyTable(Component* component)
{
  bool found = false;
  for (auto& entry : mPropertyTable)
  {
    auto& list = entry.second;
    auto end = std::remove(list.begin(), list.end(), component);
    if (end != list.end())
    {
      found = true;
      list.erase(end, list.end());
    }
  }
  return found;
}

void BaseState::AddToPropertyTable(const std::string& className, Component* component)
{
  // Checked here, once: the per-frame gathering reads these lists unchecked.
  if (!component)
    return;
  if (!ComponentRegistry::IsExactly(component, className))
  {
    Log(3, "A component of class " + ComponentRegistry::ClassOf(component) + " is not listed as " + className);
    return;
  }
  try
  {
    auto& list = mPropertyTable[className];
    if (std::find(list.begin(), list.end(), component) != list.end())
      throw std::runtime_error("duplicate property element inserted");
    list.push_back(component);
  }
  catch (const std::exception& e)
  {
    std::cout << e.what() << std::endl;
  }
}

void BaseState::RebuildPropertyTable()
{
  mPropertyTable.clear();
  for (GameObject* obj : mManagedObjects.Live())
    for (auto& entry : obj->mComponentLookupTable)
      AddToPropertyTable(entry.first, entry.second);
}

bool BaseState::GetComponentsOfType(const std::string& className, std::vector<Component*>& out)
{
  auto it = mPropertyTable.find(className);
  if (it == mPropertyTable.end())
    return false;
  out = it->second;
  return true;
}

void BaseState::Shutdown()
{
  mGoingAway = true;
  Free();
  Unload();
  FlushDeleteQueue();
  for (GameObject* obj : mManagedObjects.Live())
    obj->mMarkedForDestroy = true;
  // Unmanaged objects: components released, object deleted by the flush below.
  std::vector<GameObject*> unmanaged = mUnmanagedObjects;
  unmanaged.insert(unmanaged.end(), mNewUnmanagedObjects.begin(), mNewUnmanagedObjects.end());
  for (GameObject* obj : unmanaged)
  {
    if (obj->mMarkedForDestroy)
      continue;
    obj->mMarkedForDestroy = true;
    obj->ReleaseComponents();
    QueueUnmanagedDelete(obj);
  }
  mUnmanagedObjects.clear();
  mNewUnmanagedObjects.clear();
  FlushDeleteQueue();
  delete this;
}
