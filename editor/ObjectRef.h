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
// Of gives an empty reference and Get null. Otherwise the reference holds the
// lock for its whole read (StateReadGuard), so a load that starts meanwhile
// waits for the read to end. The load's end orders what it built before the
// main thread reads it.

#include <cstdint>

class BaseState;
class GameObject;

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
  // null otherwise.
  GameObject* Get() const;
  // The same in any state on the stack, and that state.
  GameObject* GetInAnyState(BaseState** state = nullptr) const;
  // True when `live` (a live object) is the object referred to.
  bool Refers(const GameObject* live) const;
  // The address held, to order or find references; never to be read.
  const GameObject* Address() const { return mObject; }

private:
  GameObject* mObject = nullptr;
  std::uint32_t mReuseCount = 0;
  std::uint32_t mSerial = 0;
};
