/*
 * Builds and checks object references. A reference is the address plus the reuse count and serial
 * read when it is taken, and it resolves only when the address is found live and both values still
 * match.
 */
#include "editor/ObjectRef.h"

#include "editor/LiveObjects.h"
#include "editor/StateReadGuard.h"
#include "objects/GameObject.h"

ObjectRef ObjectRef::Of(GameObject* object)
{
  const StateReadGuard guard;
  return guard.Held() && FindStateHolding(object) ? OfLive(object) : ObjectRef();
}

ObjectRef ObjectRef::OfLive(GameObject* object)
{
  ObjectRef ref;
  if (object == nullptr)
    return ref;
  ref.mObject = object;
  ref.mReuseCount = object->m_reuseCount;
  ref.mSerial = object->m_serial;
  return ref;
}

bool ObjectRef::Refers(const GameObject* live) const
{
  // live == mObject is tested before the fields are read, so only the matched object is read.
  return live != nullptr && live == mObject && live->m_reuseCount == mReuseCount && live->m_serial == mSerial;
}

GameObject* ObjectRef::Get(const StateReadGuard& guard) const
{
  if (mObject == nullptr || !guard.Held())
    return nullptr;
  return IsLiveInActiveState(mObject) && Refers(mObject) ? mObject : nullptr;
}

GameObject* ObjectRef::GetInAnyState(const StateReadGuard& guard, BaseState** state) const
{
  if (mObject == nullptr || !guard.Held())
    return nullptr;
  BaseState* holder = FindStateHolding(mObject);
  if (holder == nullptr || !Refers(mObject))
    return nullptr;
  if (state)
    *state = holder;
  return mObject;
}
