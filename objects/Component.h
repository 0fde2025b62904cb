#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <typeinfo>

#include "core/IRegisterable.h"
#include "objects/CollisionData.h"
#include "objects/IdentitySerial.h"
#include "objects/ScriptHandles.h"

class GameObject;

namespace boost
{
namespace serialization
{
class access;
}
}  // namespace boost

// Base of every component. The virtual operations keep this slot order; each
// component class adds its own after them. Every concrete class also declares
//   static const char* ClassName() { return "CClassName"; }
// which is the name it is registered and looked up under.
class Component : public IRegisterable
{
public:
  Component() = default;
  // A copy is a new component: it takes a serial of its own, and assigning
  // keeps the serial it has.
  Component(const Component& other);
  Component& operator=(const Component& other);
  virtual ~Component() = default;
  // A component that scripts still hold handles to keeps its storage until
  // they let go (ScriptHandles); a call through such a handle is refused.
  static void operator delete(void* storage) { ScriptHandles::FreeOrKeep<Component>(storage); }
  static void operator delete(void* storage, const std::nothrow_t&) noexcept { ScriptHandles::FreePlain(storage); }
  static constexpr bool kKeptForScripts = true;  // IRegisterable is its first base
  // Clears `gameObject` in kept storage: the owner may be gone too.
  static void ClearKeptHandles(void* storage);

  virtual void Initialize();
  virtual void SetDefaults() = 0;
  virtual void Update() = 0;
  virtual void LateUpdate();
  virtual void Free() = 0;
  virtual void Draw();
  virtual void OnMouseClick(GameObject* obj);
  virtual void OnMouseEnter(GameObject* obj);
  virtual void Refresh();
  virtual void OnCollisionEnter(CollisionData data);
  virtual void OnCollisionExit(CollisionData data);
  // Copies `enabled` and `myType`.
  virtual void CopyBase(Component* other);
  // A new component of the same class with this one's values.
  virtual Component* Clone() = 0;

  // Tells this component from any other ever built in its storage.
  std::uint32_t Serial() const { return mSerial; }
  // The id of this component's own class, noted when the registry checked it
  // (ComponentRegistry::NoteClass); 0 until then.
  std::uint16_t NotedClass() const { return mNotedClass; }

  bool isEnabled() { return enabled; }
  void setEnabled(bool v) { enabled = v; }

  GameObject* gameObject = nullptr;  // set when added to an object
  std::string myType;                // the class name, key of every look-up
  bool enabled = true;               // a disabled component gets no Update

private:
  friend class boost::serialization::access;
  friend class ComponentRegistry;

  // Never copied: a copy made through a base class is of another class. It
  // fills the padding after `enabled`, so no member moves.
  std::uint16_t mNotedClass = 0;
  // Set at construction, on whatever thread builds the component. It sits in
  // what the base leaves after `enabled`, which the classes that used that
  // room give up (8 bytes on some of them).
  std::uint32_t mSerial = IdentitySerial::Next();
};

// The id the registry gave component class T when it was registered; 0 for a
// class never registered with its type.
template <class T>
inline std::uint16_t gComponentClassId = 0;

// `c` as a T when its own class is T, else null; a class derived from T is
// not a T here, as a table filed by class name holds only that class. Tables
// (an object's look-up table, a level's property table) are read through
// this, on every frame: a component whose class was noted when it was filed
// or read costs a compare of two numbers, any other one a type look-up.
template <class T>
T* ComponentCast(Component* c)
{
  if (!c)
    return nullptr;
  const std::uint16_t wanted = gComponentClassId<T>;
  const std::uint16_t noted = c->NotedClass();
  if (wanted != 0 && noted != 0)
    return noted == wanted ? static_cast<T*>(c) : nullptr;
  return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
}

// `c` from a level's property table, listed under T's name: the table lists a
// component under a registered class only when it is exactly of that class,
// checked when it was listed, so the lists gathered on every frame are read
// without a check.
template <class T>
T* ListedCast(Component* c)
{
  return static_cast<T*>(c);
}

// The usual Clone: a new T with its defaults, then the original's values.
template <class T>
Component* CloneComponent(const T& original)
{
  T* copy = new T();
  copy->SetDefaults();
  copy->CopyFrom(original);
  return copy;
}
