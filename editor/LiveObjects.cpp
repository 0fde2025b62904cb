/*
 * Answers whether a game object or component address is held by the state stack now, by comparing
 * addresses against each state's managed live list and its two unmanaged vectors. A pointer is
 * read only after it has been matched there. The active state is the stack's top. The searches
 * over all states walk GSM's state list in order, skip null entries and stop at the first match.
 */
#include "editor/LiveObjects.h"

#include <algorithm>
#include <vector>

#include "objects/BaseState.h"
#include "objects/GSM.h"
#include "objects/GameObject.h"

namespace
{
bool Holds(const std::vector<GameObject*>& list, const GameObject* object)
{
  return std::find(list.begin(), list.end(), object) != list.end();
}

bool HoldsComponent(const GameObject* object, const Component* component)
{
  const auto& list = object->mComponents;
  return std::find(list.begin(), list.end(), component) != list.end();
}

// Calls visit on every live object of `state` until it returns true.
template <class Visit>
GameObject* FindObject(BaseState* state, Visit visit)
{
  // Search order is managed live objects, then unmanaged ones, then newly added unmanaged ones;
  // only objects found in these lists are handed to visit.
  for (GameObject* obj : state->mManagedObjects.LiveList())
    if (visit(obj))
      return obj;
  for (const std::vector<GameObject*>* list : {&state->mUnmanagedObjects, &state->mNewUnmanagedObjects})
    for (GameObject* obj : *list)
      if (visit(obj))
        return obj;
  return nullptr;
}
}  // namespace

bool IsLiveInActiveState(const GameObject* object)
{
  BaseState* state = GSM::GetInstance()->GetTopState();
  if (object == nullptr || state == nullptr)
    return false;
  return state->mManagedObjects.IsLive(object) || Holds(state->mUnmanagedObjects, object) ||
         Holds(state->mNewUnmanagedObjects, object);
}

BaseState* FindStateHolding(const GameObject* object)
{
  if (object == nullptr)
    return nullptr;
  for (BaseState* state : GSM::GetInstance()->mStates)
    if (state != nullptr && (state->mManagedObjects.IsLive(object) || Holds(state->mUnmanagedObjects, object) ||
                             Holds(state->mNewUnmanagedObjects, object)))
      return state;
  return nullptr;
}

bool IsComponentLiveInActiveState(const GameObject* owner, const Component* component)
{
  // The checks run in this order so that `owner` is read for its component list only after it was
  // found live.
  return component != nullptr && IsLiveInActiveState(owner) && HoldsComponent(owner, component);
}

GameObject* FindComponentOwner(const Component* component, BaseState** ownerState)
{
  if (component == nullptr)
    return nullptr;
  for (BaseState* state : GSM::GetInstance()->mStates)
  {
    if (state == nullptr)
      continue;
    GameObject* owner = FindObject(state, [component](GameObject* obj) { return HoldsComponent(obj, component); });
    if (owner)
    {
      if (ownerState)
        *ownerState = state;
      return owner;
    }
  }
  return nullptr;
}
