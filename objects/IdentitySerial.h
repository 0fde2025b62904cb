#pragma once

#include <cstdint>

// Numbers that tell apart the objects that ever lived in the same storage.
// Freed storage is soon handed to a new object (the slot table and the
// allocator both do so on purpose), so code that keeps a pointer across
// frames keeps the object's number with it and compares both.
//
// A game object carries its number in its slot bookkeeping
// (`pvx::ISlottable::m_serial`), a component in a field of its base
// (`Component::Serial`); both take it when they are built.
class IdentitySerial
{
public:
  // A number no other call has returned (until 2^32 numbers have been
  // handed out); never 0. Any thread may call it: objects and components
  // are also built by a map load on a loading thread. Each thread takes its
  // numbers from a block of its own, so the call takes no lock.
  static std::uint32_t Next();
};
