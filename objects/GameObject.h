#pragma once

#include <map>
#include <string>
#include <vector>

#include "objects/Component.h"
#include "core/IRegisterable.h"
#include "objects/ScriptHandles.h"
#include "objects/SlotTable.h"

class BaseState;
class CTransform;

// The class name a component class answers to (its static ClassName()).
template <class T>
std::string GetTypeName()
{
  return T::ClassName();
}

// A named bag of components: one CTransform and at most one component of every
// other class, found by class name.
class GameObject : public IRegisterable, public pvx::ISlottable
{
public:
  // Used by the map and prefab readers: no transform, no id, no state.
  GameObject();
  // Used by the slot table and the factory: transform added, next id taken.
  GameObject(const std::string& name, BaseState* state, bool managed);
  // The copy constructor: a copy of source's components, registered with state.
  GameObject(const GameObject& source, BaseState* state);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  // Frees the object's own containers, not its components (released before);
  // only a live object deleted behind its table's back frees them too.
  ~GameObject() override;
  // An object that scripts still hold handles to keeps its storage until they
  // let go (ScriptHandles); a call through such a handle is refused.
  static void operator delete(void* storage) { ScriptHandles::FreeOrKeep<GameObject>(storage); }
  static constexpr bool kKeptForScripts = true;  // IRegisterable is its first base
  // Clears `transform` in kept storage: the transform has ended too.
  static void ClearKeptHandles(void* storage);

  std::string GetName() const { return mName; }
  std::string SetName(std::string s);
  unsigned GetID() { return mID; }
  void SetFlag(std::string f);
  void ClearFlag(std::string f);
  bool GetFlag(std::string f);
  bool HasComponentByName(std::string name);
  Component* GetComponentByName(std::string name);
  Component* AddComponentByName(std::string name);
  Component* RequireComponentByName(std::string name);
  GameObject* Duplicate();
  // Why nothing may be made from or added to this object now ("the object was
  // destroyed", "its level is being unloaded"), or null when it may.
  const char* CreationRefusal() const;

  Component* FindComponent(const std::string& name, bool logIfMissing);
  // Takes over `component` under `className`; null (and the component is not
  // taken over) when the object already has one of that class.
  Component* AddComponent(Component* component, bool initialise, const std::string& className);
  void RegisterComponent(Component* component, const std::string& className);
  void AddTransform();
  void RemoveComponent(Component* component);
  // Takes every component off and queues it for freeing at the level's next flush.
  void ReleaseComponents();
  void InitializeComponents();
  void CopyComponentsFrom(const GameObject* source);
  // A copy of `c` for this object: a transform's values go into the own
  // transform, any other class is cloned and added uninitialised (dropped
  // when the class is already present).
  void ReceiveCopyOf(Component* c);
  void Update();
  void BroadcastCollision(CollisionData data);
  void DispatchMouseEnter(GameObject* obj);

  // Calls f on each component in order, stopping once a call adds or removes
  // one: the walk never runs on past a list that changed under it.
  template <class F>
  void ForEachComponent(F f)
  {
    size_t count = mComponents.size();
    for (size_t i = 0; i < mComponents.size(); ++i)
    {
      f(mComponents[i]);
      if (mComponents.size() != count)
        break;
    }
  }

  template <class T>
  T* GetComponent();
  // A new T added and initialised; null (and nothing kept) when the object
  // already has one.
  template <class T>
  T* AddComponent()
  {
    T* component = new T();
    if (AddComponent(component, true, GetTypeName<T>()))
      return component;
    delete component;
    return nullptr;
  }

  // Process-wide id counter (ids start at 0).
  static unsigned sNextID;

  GameObject* mParent = nullptr;
  bool isManaged = true;
  BaseState* mState = nullptr;
  unsigned mID = 4294967295u;
  std::map<std::string, bool> mFlags;
  std::string mName = "UNSETEMPTYGAMEOBJECT";
  bool mMarkedForDestroy = false;
  std::map<std::string, Component*> mComponentLookupTable;
  std::vector<Component*> mComponents;
  CTransform* transform = nullptr;

private:
  friend class boost::serialization::access;
};

void LogMissingComponent(const std::string& typeName);

template <class T>
T* GameObject::GetComponent()
{
  std::string name = GetTypeName<T>();
  auto it = mComponentLookupTable.find(name);
  if (it != mComponentLookupTable.end())
    if (T* found = ComponentCast<T>(it->second))
      return found;
  LogMissingComponent(name);
  return nullptr;
}

// Marks a managed object for deletion at its level's next flush; an unmanaged
// object loses its components and is deleted at its level's next flush.
void Destroy(GameObject* c);
// The same for a pointer kept together with the object's m_reuseCount: once
// its slot holds a newer object, that object is left alone and the call is
// logged as for a released one.
void Destroy(GameObject* c, uint32_t reuseCount);
