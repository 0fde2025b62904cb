#include "objects/Component.h"

#include "physics/CollisionData.h"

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
  if (!other || other == this)
    return;
  enabled = other->enabled;
  myType = other->myType;
}
