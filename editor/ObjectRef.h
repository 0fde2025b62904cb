#pragma once
// What the editor keeps of a game object across frames: not its address
// alone, which the slot table hands to the next object made after it was
// destroyed (and a freed level's storage to the next level's objects), but
// the address together with the object's reuse count and identity serial.
// The reference is checked against the live objects by address first, so a
// pointer that is not live is never read.
//
// Threads: take and check references on the main (JUCE message) thread only;
// they read the state stack, which the main thread changes. Objects may be
// built on any thread (a map load may run on a loading thread, holding
// engine lock 2 for its whole run, and the serial is taken without a lock),
// so while another thread holds that lock a reference answers nothing:
// Of gives an empty reference and Get null. The object Get answers may be
// read only while the caller's StateReadGuard, which Get is given, lives: a
// load that starts meanwhile waits for it to go, and the load's end orders
// what it built before the main thread reads it. Never keep that guard across
// a menu or a prompt (a load would wait for the user); keep the reference,
// taken before it opens, and Get the object again after.

#include <cstdint>

class BaseState;
class GameObject;
class StateReadGuard;

class ObjectRef
{
public:
  ObjectRef() = default;
  // `object` as it is now when it is live in any state on the stack; any
  // other pointer (null, destroyed, never live) gives a reference to nothing.
  static ObjectRef Of(GameObject* object);
  // The same for an object known to be live (it is read at once).
  static ObjectRef OfLive(GameObject* object);

  // The object while it is the same object and live in the active state;
  // null otherwise, and null when `guard` is not held. Read it only while
  // `guard` lives.
  GameObject* Get(const StateReadGuard& guard) const;
  // The same in any state on the stack, and that state.
  GameObject* GetInAnyState(const StateReadGuard& guard, BaseState** state = nullptr) const;
  // True when `live` (a live object) is the object referred to.
  bool Refers(const GameObject* live) const;
  // The address held, to order or find references; never to be read.
  const GameObject* Address() const { return mObject; }

private:
  GameObject* mObject = nullptr;
  std::uint32_t mReuseCount = 0;
  std::uint32_t mSerial = 0;
};
