#pragma once

#include <cstdint>

class Component;

// Numbers that tell apart the objects that ever lived in the same storage.
// Freed storage is soon handed to a new object (the slot table and the
// allocator both do so on purpose), so code that keeps a pointer across
// frames keeps the object's number with it and compares both.
//
// A game object carries its number (`pvx::ISlottable::m_serial`). A component
// has no room for one (its classes fill every byte of the base), so the
// numbers of the live components are kept here, entered by the component's
// constructor and removed by its destructor.
class IdentitySerial
{
public:
  // The next number of the process-wide counter; never 0.
  static std::uint32_t Next();

  static void EnterComponent(const Component* component);
  static void LeaveComponent(const Component* component);
  // The number of the component that lives at `component` now; 0 when none
  // does. Only the address is used: nothing at it is read.
  static std::uint32_t OfComponent(const Component* component);
};
