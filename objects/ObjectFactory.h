#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/ISingleton.h"

class BaseState;
class Component;
class GameObject;
class Prefab;

// The one place where game objects and components are made at run time.
class ObjectFactory : public ISingleton
{
public:
  static ObjectFactory* GetInstance();

  // A new managed object of that name in the active state, filled from the
  // prefab of that name. Without such a prefab the object keeps only its
  // transform (it is not null) and the log names the prefab and where it was
  // looked for. Null (and logged) while the active state is being unloaded.
  // Throws std::runtime_error("No active state").
  GameObject* Instantiate(std::string prefabName);
  GameObject* InstantiatePrefab(std::string prefabName);
  // Null prefab: logs "Could not find Prefab to Instantiate" with the
  // object's name as the prefab's, and returns.
  void ApplyPrefab(Prefab* prefab, GameObject* obj);
  // A new, only constructed component of that class, or null.
  Component* CreateComponent(std::string className);
  // The same, and with `copy` set each descriptor's member is set from the
  // first (member name, value text) pair of `source` that names it.
  struct PropertyRecord
  {
    std::string typeName;
    std::vector<std::pair<std::string, std::string>> values;
  };
  Component* CreateComponent(std::string className, bool copy, const PropertyRecord& source);
  // A new managed object in the active state. Throws std::runtime_error("No active state").
  GameObject* CreateGameObject(std::string name);
  // A copy of source in target (null: the active state); managed sources are
  // copied into the slot table, unmanaged ones onto the heap. Null (and
  // logged) when target is being unloaded or source was destroyed.
  GameObject* CloneGameObject(GameObject* source, BaseState* target);

  // Gives `target` copies of `dormant`'s components (the transform copied, the
  // others cloned), names it `name` and initialises every component; a standard
  // exception on the way is logged and the object keeps what it received.
  void CopyObjectInto(const GameObject& dormant, GameObject* target, const std::string& name);

  // Prefabs live in the persistence layer, which plugs in here: how a prefab is
  // found by name, how one is applied to an object, and where a prefab of a
  // name is looked for (said when there is none).
  using PrefabFinder = Prefab* (*)(const std::string& name);
  using PrefabApplier = void (*)(Prefab* prefab, GameObject* obj);
  using PrefabPlace = std::string (*)(const std::string& name);
  void SetPrefabHooks(PrefabFinder finder, PrefabApplier applier, PrefabPlace place = nullptr);

  PrefabFinder mFindPrefab = nullptr;
  PrefabApplier mApplyPrefab = nullptr;
  PrefabPlace mPrefabPlace = nullptr;

private:
  void ApplyNamedPrefab(Prefab* prefab, GameObject* obj, const std::string& name);
};
