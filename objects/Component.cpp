/*
 * Out-of-line parts of the component base: copying that gives each copy an identity of its own,
 * empty defaults for the optional callbacks, CopyBase, and clearing the owner pointer in storage
 * kept for scripts.
 */
#include "objects/Component.h"

#include <cstddef>

#include "objects/CollisionData.h"

// mSerial and mNotedClass are left to their member initialisers, so the copy draws a new serial
// and starts with no noted class.
Component::Component(const Component& other)
    : IRegisterable(other), gameObject(other.gameObject), myType(other.myType), enabled(other.enabled)
{}

Component& Component::operator=(const Component& other)
{
  IRegisterable::operator=(other);
  gameObject = other.gameObject;
  myType = other.myType;
  enabled = other.enabled;
  return *this;
}

void Component::Initialize() {}
void Component::LateUpdate() {}
void Component::Draw() {}
void Component::OnMouseClick(GameObject*) {}
void Component::OnMouseEnter(GameObject*) {}
void Component::Refresh() {}
void Component::OnCollisionEnter(CollisionData) {}
void Component::OnCollisionExit(CollisionData) {}

void Component::CopyBase(Component* other)
{
  // A null or self source changes nothing; `gameObject` is never copied here.
  if (!other || other == this)
    return;
  enabled = other->enabled;
  myType = other->myType;
}

void Component::ClearKeptHandles(void* storage)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  ScriptHandles::ClearHandleAt(storage, offsetof(Component, gameObject));
#pragma GCC diagnostic pop
}
