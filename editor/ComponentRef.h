#pragma once
// What the editor keeps of an engine component across frames: its object
// (an ObjectRef), its address and its identity serial. Freed component
// storage goes to the next component of a similar size, on any object; the
// serial tells the two apart. A component is only read once its object is
// found live and still holding it. The same threads and the same guard as
// ObjectRef: the main thread, nothing is answered while a map loads on
// another thread, and what Get answers is read only while its guard lives.

#include <cstdint>

#include "editor/ObjectRef.h"

class BaseState;
class Component;
class GameObject;
class StateReadGuard;

class ComponentRef
{
public:
  ComponentRef() = default;
  // `component` as it is now when a live object of any state on the stack
  // holds it; any other pointer gives a reference to nothing.
  static ComponentRef Of(Component* component);
  // The same for a component known to be live (it is read at once); one on
  // no object gives a reference that Get never answers.
  static ComponentRef OfLive(Component* component);

  // The component while it is the same one, on the same object, and that
  // object is live in the active state; null otherwise, and null when
  // `guard` is not held. Read it only while `guard` lives.
  Component* Get(const StateReadGuard& guard) const;
  // The same in any state on the stack, with its object and that state.
  Component* GetInAnyState(const StateReadGuard& guard, GameObject** owner = nullptr,
                           BaseState** state = nullptr) const;
  // The object the component was on when the reference was taken.
  const ObjectRef& Owner() const { return mOwner; }

private:
  bool HeldBy(const GameObject* owner) const;

  ObjectRef mOwner;
  Component* mComponent = nullptr;
  std::uint32_t mSerial = 0;
};
