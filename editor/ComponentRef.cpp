/*
 * Resolves a ComponentRef to its component only while the recorded owner can still be reached and
 * still lists that address with the recorded serial. Of first confirms under its own guard that
 * some object owns the pointer, while OfLive records owner, address and serial without that check.
 * Get and GetInAnyState both resolve the owner through ObjectRef and then test it with HeldBy.
 */
#include "editor/ComponentRef.h"

#include <algorithm>

#include "editor/LiveObjects.h"
#include "editor/StateReadGuard.h"
#include "objects/Component.h"
#include "objects/GameObject.h"

ComponentRef ComponentRef::Of(Component* component)
{
  const StateReadGuard guard;
  return guard.Held() && FindComponentOwner(component) ? OfLive(component) : ComponentRef();
}

ComponentRef ComponentRef::OfLive(Component* component)
{
  ComponentRef ref;
  if (component == nullptr)
    return ref;
  ref.mOwner = ObjectRef::OfLive(component->gameObject);
  ref.mComponent = component;
  ref.mSerial = component->Serial();
  return ref;
}

bool ComponentRef::HeldBy(const GameObject* owner) const
{
  // A default reference, or one made from null, keeps serial 0 and is rejected here without the
  // owner's list being read.
  if (owner == nullptr || mSerial == 0)
    return false;
  const auto& list = owner->mComponents;
  return std::find(list.begin(), list.end(), mComponent) != list.end() && mComponent->Serial() == mSerial;
}

// The owner's component list is read under the same guard as the owner.
Component* ComponentRef::Get(const StateReadGuard& guard) const
{
  return HeldBy(mOwner.Get(guard)) ? mComponent : nullptr;
}

Component* ComponentRef::GetInAnyState(const StateReadGuard& guard, GameObject** owner, BaseState** state) const
{
  BaseState* holder = nullptr;
  GameObject* object = mOwner.GetInAnyState(guard, &holder);
  if (!HeldBy(object))
    return nullptr;
  if (owner)
    *owner = object;
  if (state)
    *state = holder;
  return mComponent;
}
