#include "objects/GameObject.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/CTransform.h"
#include "objects/ComponentRegistry.h"
#include "objects/GSM.h"
#include "objects/ObjectFactory.h"
#include "objects/QuarnException.h"
#include "objects/CollisionData.h"

unsigned GameObject::sNextID = 0;

namespace
{
// Every component of every object asks this each frame: the length decides
// most, without a call.
bool IsTransformType(const std::string& type)
{
  constexpr char kTransform[] = "CTransform";
  return type.size() == sizeof(kTransform) - 1 && std::memcmp(type.data(), kTransform, sizeof(kTransform) - 1) == 0;
}
}  // namespace

GameObject::GameObject() = default;

GameObject::GameObject(const std::string& name, BaseState* state, bool managed)
{
  isManaged = managed;
  mName = name;
  mState = state;
  AddTransform();
  mMarkedForDestroy = false;
  if (!managed && state)
    state->AddObject(this, false);
  mParent = nullptr;
  mID = sNextID++;
}

GameObject::GameObject(const GameObject& source, BaseState* state)
{
  mState = state;
  mMarkedForDestroy = false;
  AddTransform();
  {
    // A dormant copy of the source, outside any level, whose components this
    // object then receives.
    GameObject dormant;
    try
    {
      dormant.CopyComponentsFrom(&source);
      ObjectFactory::GetInstance()->CopyObjectInto(dormant, this, source.mName);
    }
    catch (const std::exception& e)
    {
      Log(3, std::string("ERROR occurred during prefab instantiation: ") + e.what());
    }
    for (Component* c : dormant.mComponents)
    {
      c->Free();
      delete c;
    }
    dormant.mComponents.clear();
    dormant.mComponentLookupTable.clear();
    dormant.transform = nullptr;
  }
  mName = source.mName;
  isManaged = source.isManaged;
  if (state)
    state->AddObject(this, isManaged);
  mID = sNextID++;
  for (Component* c : mComponents)
    c->gameObject = this;
  mParent = source.mParent;
}

GameObject::~GameObject()
{
  // Deleted directly while live in its table (a programming error the slot
  // table logs): the components go with the object, so its level keeps no
  // pointers to them or to it.
  if (!m_alive)
    return;
  for (Component* c : mComponents)
  {
    if (mState)
      mState->EraseFromPropertyTable(c);
    c->Free();
    // The later components' Free (a script's OnEnd) must not reach it.
    if (c == transform)
      transform = nullptr;
    delete c;
  }
  mComponents.clear();
  mComponentLookupTable.clear();
  transform = nullptr;
  if (mState)
    std::erase(mState->mCreatedThisFrame, this);
}

void GameObject::ClearKeptHandles(void* storage)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  ScriptHandles::ClearHandleAt(storage, offsetof(GameObject, transform));
#pragma GCC diagnostic pop
}

std::string GameObject::SetName(std::string s)
{
  mName = std::move(s);
  return mName;
}

void GameObject::SetFlag(std::string f) { mFlags[f] = true; }
void GameObject::ClearFlag(std::string f) { mFlags.erase(f); }
bool GameObject::GetFlag(std::string f) { return mFlags.count(f) != 0; }

bool GameObject::HasComponentByName(std::string name) { return mComponentLookupTable.count(name) != 0; }

Component* GameObject::GetComponentByName(std::string name) { return FindComponent(name, true); }

static void LogRejected(const std::string& className)
{
  Log(0, "GameObject rejects new component " + className + " - No Duplicate Components Allowed");
}

const char* GameObject::CreationRefusal() const
{
  if (mState && mState->mGoingAway)
    return "its level is being unloaded";
  if (mMarkedForDestroy)
    return "the object was destroyed";
  return nullptr;
}

Component* GameObject::AddComponentByName(std::string name)
{
  if (const char* refusal = CreationRefusal())
  {
    // What a script's OnEnd adds to an object on its way out would never be freed.
    Log(3, "AddComponentByName " + name + " on " + mName + " refused: " + refusal);
    return nullptr;
  }
  if (HasComponentByName(name))
  {
    LogRejected(name);
    return nullptr;
  }
  Component* c = ObjectFactory::GetInstance()->CreateComponent(name);
  if (!c)
  {
    // The registry stays silent; a misspelt name from a script should not.
    Log(3, "Unknown component class " + name + " - nothing added");
    return nullptr;
  }
  return AddComponent(c, true, name);
}

Component* GameObject::RequireComponentByName(std::string name)
{
  auto it = mComponentLookupTable.find(name);
  if (it != mComponentLookupTable.end())
    return it->second;
  return AddComponentByName(name);
}

GameObject* GameObject::Duplicate() { return ObjectFactory::GetInstance()->CloneGameObject(this, mState); }

Component* GameObject::FindComponent(const std::string& name, bool logIfMissing)
{
  auto it = mComponentLookupTable.find(name);
  if (it != mComponentLookupTable.end())
    return it->second;
  if (logIfMissing)
    Log(3, "Could not find component to get: " + name + " on object \"" + mName + "\"");
  return nullptr;
}

void LogMissingComponent(const std::string& typeName) { Log(0, "GameObject has no component of type " + typeName); }

Component* GameObject::AddComponent(Component* component, bool initialise, const std::string& className)
{
  if (mComponentLookupTable.count(className))
  {
    LogRejected(className);
    return nullptr;
  }
  // A copy of a component whose stored type name was another class's must not
  // be filed under that class: every lookup would take it for one.
  if (!ComponentRegistry::MayFileUnder(component, className))
  {
    Log(3, "GameObject " + mName + " rejects a " + ComponentRegistry::ClassOf(component) + " filed as " + className);
    return nullptr;
  }
  RegisterComponent(component, className);
  if (initialise)
  {
    component->SetDefaults();
    component->Initialize();
  }
  if (mState)
    mState->mObjectsAdded = true;
  return component;
}

void GameObject::RegisterComponent(Component* component, const std::string& className)
{
  // Checked once here, so the per-frame casts of this entry compare ids.
  ComponentRegistry::NoteClass(component);
  component->gameObject = this;
  component->myType = className;
  mComponents.push_back(component);
  mComponentLookupTable[className] = component;
  if (mState)
    mState->AddToPropertyTable(className, component);
}

void GameObject::AddTransform()
{
  CTransform* t = new CTransform();
  if (AddComponent(t, true, GetTypeName<CTransform>()))
    transform = t;
  else
    delete t;
}

void GameObject::RemoveComponent(Component* component)
{
  if (mComponents.empty())
    return;
  for (auto it = mComponents.begin(); it != mComponents.end(); ++it)
  {
    if (*it == component)
    {
      mComponents.erase(it);
      break;
    }
  }
  for (auto it = mComponentLookupTable.begin(); it != mComponentLookupTable.end(); ++it)
  {
    if (it->second == component)
    {
      mComponentLookupTable.erase(it);
      break;
    }
  }
  if (transform == component)
    transform = nullptr;
}

void GameObject::ReleaseComponents()
{
  // The components are entered in this object's own level, so they are queued
  // there; an object outside any level queues them on the active level.
  BaseState* state = mState ? mState : GSM::GetInstance()->GetTopState();
  while (!mComponents.empty())
  {
    Component* c = mComponents.front();
    GameObject* owner = c->gameObject ? c->gameObject : this;
    owner->RemoveComponent(c);
    if (owner != this)
      RemoveComponent(c);  // never loop on a component another object claims
    if (state)
    {
      state->QueueComponentRemoval(c);
    }
    else
    {
      c->Free();
      delete c;
    }
  }
}

void GameObject::InitializeComponents()
{
  // Every component present when the walk begins is started, even after one
  // of them adds or removes another (a script behind a particle emitter must
  // still start). One removed meanwhile is skipped; one added was started by
  // its own AddComponent.
  std::vector<Component*> present = mComponents;
  for (Component* c : present)
  {
    if (std::find(mComponents.begin(), mComponents.end(), c) == mComponents.end())
      continue;
    c->gameObject = this;
    c->Initialize();
  }
}

void GameObject::CopyComponentsFrom(const GameObject* source)
{
  mName = source->mName;
  isManaged = source->isManaged;
  std::vector<Component*> sourceComponents = source->mComponents;
  for (Component* c : sourceComponents)
  {
    if (c->myType.empty())
    {
      Log(3, "Component on " + mName + " does not have it's typename set! New object will not be valid.");
      continue;
    }
    ReceiveCopyOf(c);
  }
  transform = nullptr;
  for (Component* c : mComponents)
    if (auto* t = ComponentCast<CTransform>(c))
    {
      transform = t;
      break;
    }
  if (!transform)
    throw QuarnException("CTransform not found for new object: ", true);
}

void GameObject::ReceiveCopyOf(Component* c)
{
  auto* sourceTransform = ComponentCast<CTransform>(c);
  if (transform && sourceTransform)
  {
    transform->CopyFrom(*sourceTransform);
    transform->gameObject = this;
    return;
  }
  Component* copy = c->Clone();
  if (copy && !AddComponent(copy, false, c->myType))
    delete copy;
}

void GameObject::Update()
{
  ForEachComponent([](Component* c) {
    GameObject* owner = c->gameObject;
    bool stateActive = !owner || !owner->mState || owner->mState->active;
    if (c->enabled && !IsTransformType(c->myType) && stateActive)
      c->Update();
  });
}

void GameObject::BroadcastCollision(CollisionData data)
{
  ForEachComponent([&data](Component* c) { c->OnCollisionEnter(data); });
}

void GameObject::DispatchMouseEnter(GameObject* obj)
{
  ForEachComponent([obj](Component* c) { c->OnMouseEnter(obj); });
}

void Destroy(GameObject* c)
{
  if (!c)
  {
    Log(3, "Game object to destroy not found");
    return;
  }
  // Liveness is decided from the slot tables by address, before the object is
  // read: a released object's storage holds nothing to trust.
  if (pvx::SlotTable<GameObject>::LiveOwner(c))
  {
    c->mMarkedForDestroy = true;
    return;
  }
  // Storage a script's handle keeps after its object ended: nothing of it is
  // read but its IRegisterable part.
  if (pvx::SlotTable<GameObject>::IsReleasedStorage(c) ||
      ScriptHandles::IsGone(reinterpret_cast<const IRegisterable*>(c)) || c->isManaged)
  {
    Log(3, "ERROR: Freed or Invalid Game Object attempted to be deleted");
    return;
  }
  // Unmanaged: its components go to the removal queue now; the object itself
  // is deleted by the level's next flush, so a component destroying its own
  // object mid-update never runs on freed memory.
  if (c->mMarkedForDestroy)
    return;
  c->mMarkedForDestroy = true;
  if (!c->mState)
  {
    // Outside any level (a dormant copy): no table lists its components.
    while (!c->mComponents.empty())
    {
      Component* comp = c->mComponents.front();
      c->RemoveComponent(comp);
      comp->Free();
      delete comp;
    }
    delete c;
    return;
  }
  c->ReleaseComponents();
  c->mState->RemoveUnmanagedObject(c);
  c->mState->QueueUnmanagedDelete(c);
}

void Destroy(GameObject* c, uint32_t reuseCount)
{
  // A pointer kept from before its slot was reused names another object now:
  // only the object it was taken from, with that reuse count, is destroyed.
  if (c && pvx::SlotTable<GameObject>::LiveOwner(c) && c->m_reuseCount != reuseCount)
  {
    Log(3, "ERROR: Freed or Invalid Game Object attempted to be deleted");
    return;
  }
  Destroy(c);
}
