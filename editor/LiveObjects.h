#pragma once
// Look-ups by address among what the state stack holds now: a pointer that
// is not found is never read. An address alone does not say which object it
// is (freed storage is soon built on again), so what the editor keeps across
// frames is an ObjectRef or a ComponentRef, which are checked with these and
// then compare the object's identity.
//
// They read the state stack: call them on the main thread holding a
// StateReadGuard, so that a map load on another thread cannot start midway.

class BaseState;
class Component;
class GameObject;

// True when `object` is a live object (managed or not) of the active state.
bool IsLiveInActiveState(const GameObject* object);
// The state on the stack in which `object` is live (managed or not); null
// when none holds it.
BaseState* FindStateHolding(const GameObject* object);
// True when `owner` is live in the active state and still holds `component`
// (the object is looked up first, so a freed one is never read).
bool IsComponentLiveInActiveState(const GameObject* owner, const Component* component);
// The live object of any state on the stack whose component list holds
// `component`, and that state; null (and the state untouched) when none does.
GameObject* FindComponentOwner(const Component* component, BaseState** ownerState = nullptr);
