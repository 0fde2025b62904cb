/*
 * A process-wide factory that makes game objects in the active level, applies prefabs through
 * hooks given to SetPrefabHooks, creates components by class name and clones objects into a level.
 * CreateComponent can also fill a new component's members from a record of texts, reading each
 * through the converter registered for the member's type. Any creation with no active level
 * throws; one into a level being unloaded, or from a destroyed object, is logged and gives null.
 */
#include "objects/ObjectFactory.h"

#include <cstring>
#include <stdexcept>

#include "core/Log.h"
#include "objects/BaseState.h"
#include "objects/ComponentRegistry.h"
#include "objects/GSM.h"
#include "objects/GUIViewModel.h"
#include "objects/GameObject.h"

namespace
{
BaseState* ActiveStateOrThrow()
{
  BaseState* state = GSM::GetInstance()->GetTopState();
  if (!state)
    throw std::runtime_error("No active state");
  return state;
}
}  // namespace

ObjectFactory* ObjectFactory::GetInstance()
{
  static ObjectFactory* instance = new ObjectFactory();
  return instance;
}

GameObject* ObjectFactory::CreateGameObject(std::string name)
{
  BaseState* state = ActiveStateOrThrow();
  state->mObjectsAdded = true;
  // Made in the level's managed table, then entered in the level as managed.
  GameObject* obj = state->mManagedObjects.Create(state, true, name);
  state->AddObject(obj, true);
  return obj;
}

GameObject* ObjectFactory::Instantiate(std::string prefabName)
{
  // Checked before CreateGameObject, so a refused call leaves no object behind.
  if (BaseState* state = ActiveStateOrThrow(); state->mGoingAway)
  {
    Log(3, "Instantiate " + prefabName + " refused: the level is being unloaded");
    return nullptr;
  }
  GameObject* obj = CreateGameObject(prefabName);
  // With no finder set the prefab is null: the object is still returned, unprefabbed, and only the
  // log line tells.
  Prefab* prefab = mFindPrefab ? mFindPrefab(prefabName) : nullptr;
  ApplyNamedPrefab(prefab, obj, prefabName);
  return obj;
}

GameObject* ObjectFactory::InstantiatePrefab(std::string prefabName) { return Instantiate(prefabName); }

void ObjectFactory::ApplyPrefab(Prefab* prefab, GameObject* obj)
{
  // A null object still logs, under an empty name.
  ApplyNamedPrefab(prefab, obj, obj ? obj->GetName() : std::string());
}

void ObjectFactory::ApplyNamedPrefab(Prefab* prefab, GameObject* obj, const std::string& name)
{
  if (!prefab || !mApplyPrefab)
  {
    // The object is still made, so the author's only sign is this line.
    Log(3, "Could not find Prefab to Instantiate: \"" + name + "\"" + (mPrefabPlace ? mPrefabPlace(name) : ""));
    return;
  }
  mApplyPrefab(prefab, obj);
}

Component* ObjectFactory::CreateComponent(std::string className) { return ComponentRegistry::Create(className); }

Component* ObjectFactory::CreateComponent(std::string className, bool copy, const PropertyRecord& source)
{
  Component* c = ComponentRegistry::Create(className);
  if (!c || !copy)
    return c;
  for (const ComponentProperty& prop : GetComponentProperties(className))
  {
    const std::string* text = nullptr;
    // The first pair naming the member wins; later pairs with the same name are ignored.
    for (const auto& pair : source.values)
      if (pair.first == prop.memberName)
      {
        text = &pair.second;
        break;
      }
    if (!text)
      continue;
    GUIViewModel* vm = FindViewModel(prop.typeName);
    if (!vm)
      continue;
    void* value = vm->FromString(*text);
    if (!value)
      continue;
    // Read straight after FromString, since the next conversion sets the flag again.
    if (!LastConversionSucceeded)
    {  // unreadable text leaves the member as constructed
      vm->Delete(value);
      continue;
    }
    // Values that own memory (strings, handles) are assigned through their
    // type by the converter; plain values are copied byte for byte.
    char* field = reinterpret_cast<char*>(c) + prop.memberOffset;
    // An asset handle, for instance, is assigned by its converter, which releases the field's old
    // handle first; a float takes memberSize bytes copied over the field.
    if (!vm->AssignTo(field, value))
      std::memcpy(field, value, prop.memberSize);
    // The converted value is given back on both paths; the field holds its own copy.
    vm->Delete(value);
  }
  return c;
}

GameObject* ObjectFactory::CloneGameObject(GameObject* source, BaseState* target)
{
  // A null target means the active level, which must exist.
  if (!target)
    target = ActiveStateOrThrow();
  // A copy made into a level being unloaded (by a script's OnEnd) would outlive
  // it; one made from a destroyed object would let it live on in its copies.
  const char* refusal = target->mGoingAway ? "its level is being unloaded" : source->CreationRefusal();
  if (refusal)
  {
    Log(3, "Duplicate of " + source->mName + " refused: " + refusal);
    return nullptr;
  }
  target->mObjectsAdded = true;
  // A managed source is copied through the target's managed table; an unmanaged one is
  // heap-allocated, and its constructor enters it in the target.
  if (source->isManaged)
    return target->mManagedObjects.CreateCopy(*source, target);
  return new GameObject(*source, target);
}

void ObjectFactory::CopyObjectInto(const GameObject& dormant, GameObject* target, const std::string& name)
{
  try
  {
    // Copies arrive uninitialised, so all of them are in place before InitializeComponents starts
    // each one.
    for (Component* c : dormant.mComponents)
      target->ReceiveCopyOf(c);
    target->SetName(name);
    target->InitializeComponents();
  }
  catch (const std::exception& e)
  {
    // Any exception is logged and swallowed: the target keeps whatever was copied before it.
    Log(3, std::string("ERROR occurred during prefab instantiation: ") + e.what());
  }
}

void ObjectFactory::SetPrefabHooks(PrefabFinder finder, PrefabApplier applier, PrefabPlace place)
{
  // Any hook may be null; each use checks before calling it.
  mPrefabPlace = place;
  mFindPrefab = finder;
  mApplyPrefab = applier;
}
