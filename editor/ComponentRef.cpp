#include "editor/ComponentRef.h"

#include <algorithm>

#include "editor/LiveObjects.h"
#include "objects/Component.h"
#include "objects/GameObject.h"

ComponentRef ComponentRef::Of(Component* component)
{
  return !MapLoadRunsElsewhere() && FindComponentOwner(component) ? OfLive(component) : ComponentRef();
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
  if (owner == nullptr || mSerial == 0)
    return false;
  const auto& list = owner->mComponents;
  return std::find(list.begin(), list.end(), mComponent) != list.end() && mComponent->Serial() == mSerial;
}

Component* ComponentRef::Get() const { return HeldBy(mOwner.Get()) ? mComponent : nullptr; }

Component* ComponentRef::GetInAnyState(GameObject** owner, BaseState** state) const
{
  BaseState* holder = nullptr;
  GameObject* object = mOwner.GetInAnyState(&holder);
  if (!HeldBy(object))
    return nullptr;
  if (owner)
    *owner = object;
  if (state)
    *state = holder;
  return mComponent;
}
