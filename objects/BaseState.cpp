#include "objects/BaseState.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <iostream>
#include <stdexcept>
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
  // Taken now: an unmanaged object that a script's OnEnd destroys below waits
  // for the next flush, as the components it releases do.
  std::vector<GameObject*> unmanaged;
  unmanaged.swap(mUnmanagedDeleteQueue);
  if (!noted.empty() || !unmanaged.empty())
    TakeChildrenAlong(noted, unmanaged);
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
  for (GameObject* obj : unmanaged)
  {
    delete obj;
    mObjectsRemoved = true;
  }
}

namespace
{
using ChildLink = std::pair<const GameObject*, GameObject*>;  // (parent, child)

struct ByParent
{
  bool operator()(const ChildLink& a, const ChildLink& b) const
  {
    return std::less<const GameObject*>()(a.first, b.first);
  }
};

// Whether an object of `objects` not going already has its parent among
// `goingSorted`.
bool HasChildAmong(const std::vector<GameObject*>& objects, const std::vector<const GameObject*>& goingSorted)
{
  const auto going = [&goingSorted](const GameObject* parent) {
    return parent && std::binary_search(goingSorted.begin(), goingSorted.end(), parent, std::less<const GameObject*>());
  };
  return std::any_of(objects.begin(), objects.end(),
                     [&going](const GameObject* obj) { return !obj->mMarkedForDestroy && going(obj->mParent); });
}

// The objects of `objects` that have a parent and are not going already.
void AddChildLinks(const std::vector<GameObject*>& objects, std::vector<ChildLink>& links)
{
  for (GameObject* obj : objects)
    if (obj->mParent && !obj->mMarkedForDestroy)
      links.emplace_back(obj->mParent, obj);
}
}  // namespace

void BaseState::TakeChildrenAlong(std::vector<GameObject*>& managed, std::vector<GameObject*>& unmanaged)
{
  // Most destroying frames free no parent: one pass over the level tells,
  // and they stop there. Otherwise a second pass lists who has a parent, and
  // the objects going are looked up in it, each child found becoming one
  // whose children are looked up in turn. Nothing is walked up a chain, so a
  // chain of any depth, or one a broken level closed into a ring, costs one
  // step a link.
  std::vector<GameObject*> going = managed;
  going.insert(going.end(), unmanaged.begin(), unmanaged.end());
  std::vector<const GameObject*> goingSorted(going.begin(), going.end());
  std::sort(goingSorted.begin(), goingSorted.end(), std::less<const GameObject*>());
  std::vector<ChildLink> links;
  if (HasChildAmong(mManagedObjects.LiveList(), goingSorted) || HasChildAmong(mUnmanagedObjects, goingSorted) ||
      HasChildAmong(mNewUnmanagedObjects, goingSorted))
  {
    AddChildLinks(mManagedObjects.LiveList(), links);
    AddChildLinks(mUnmanagedObjects, links);
    AddChildLinks(mNewUnmanagedObjects, links);
  }
  std::sort(links.begin(), links.end(), ByParent());
  for (size_t i = 0; i < going.size() && !links.empty(); ++i)
  {
    const auto [first, last] = std::equal_range(links.begin(), links.end(), ChildLink{going[i], nullptr}, ByParent());
    for (auto link = first; link != last; ++link)
    {
      GameObject* child = link->second;
      if (child->mMarkedForDestroy)
        continue;  // destroyed on its own as well, or reached twice: it goes once
      child->mMarkedForDestroy = true;
      if (child->isManaged)
        managed.push_back(child);
      else
      {
        child->ReleaseComponents();
        RemoveUnmanagedObject(child);
        unmanaged.push_back(child);
      }
      going.push_back(child);
    }
  }
  ForgetParentsGoing(going);
}

void BaseState::ForgetParentsGoing(std::vector<GameObject*>& going)
{
  // A child in another level cannot go with its parent: a level below the top
  // is never flushed. It stays, as a root, rather than keep a parent that is
  // about to be freed.
  const std::vector<BaseState*>& stack = GSM::GetInstance()->mStates;
  if (std::none_of(stack.begin(), stack.end(), [this](const BaseState* s) { return s && s != this; }))
    return;
  std::sort(going.begin(), going.end(), std::less<const GameObject*>());
  const auto orphan = [&going](GameObject* obj) {
    if (obj->mParent && std::binary_search(going.begin(), going.end(), obj->mParent, std::less<const GameObject*>()))
      obj->mParent = nullptr;
  };
  for (BaseState* other : stack)
  {
    if (!other || other == this)
      continue;
    for (GameObject* obj : other->mManagedObjects.LiveList())
      orphan(obj);
    std::for_each(other->mUnmanagedObjects.begin(), other->mUnmanagedObjects.end(), orphan);
    std::for_each(other->mNewUnmanagedObjects.begin(), other->mNewUnmanagedObjects.end(), orphan);
  }
}

namespace
{
// While a flush frees them, every object going reads its transform again, as
// it stood: an OnEnd finds any object going with its own (a turret under its
// tank, a bolt its rock destroyed), and a child counts from where its parent
// stood. Taken back before the transforms are deleted, however the frees end.
class LentTransforms
{
public:
  explicit LentTransforms(const std::vector<Component*>& queue)
  {
    for (Component* c : queue)
    {
      auto* transform = dynamic_cast<CTransform*>(c);
      GameObject* owner = c->gameObject;
      // Only an object going in this flush: a living one whose transform
      // was taken off (the editor's removal) reads null throughout.
      if (transform && owner && owner->mMarkedForDestroy && !owner->transform)
      {
        owner->transform = transform;
        mLent.emplace_back(owner, transform);
      }
    }
  }
  LentTransforms(const LentTransforms&) = delete;
  LentTransforms& operator=(const LentTransforms&) = delete;
  ~LentTransforms()
  {
    for (const auto& [owner, transform] : mLent)
      if (owner->transform == transform)
        owner->transform = nullptr;
  }

private:
  std::vector<std::pair<GameObject*, CTransform*>> mLent;
};
}  // namespace

void BaseState::RemoveFromPropertyTable()
{
  std::vector<Component*> queue;
  queue.swap(mComponentRemovalQueue);
  {
    const LentTransforms lent(queue);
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
  }
  // Deleted only once every queued component has been freed: a script's
  // OnEnd (run by its component's Free) still finds the transforms and the
  // other components of the objects going with it.
  for (Component* c : queue)
    delete c;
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
