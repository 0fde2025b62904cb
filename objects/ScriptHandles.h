#pragma once
// Script handles to engine objects, counted in the objects' IRegisterable part.
//
// Scripts never own engine objects, but they may keep a handle after the
// object ended (a kept GameObject@ of a destroyed object, a component handle
// after the component was removed). Game objects and components (and
// state-machine states) therefore end in two steps: their destructor runs
// when the engine ends them, as always, but while scripts still hold handles
// their storage is kept, marked gone, until the last handle is let go. A
// call through such a handle asks IsGone (one load) and raises a script
// exception instead of running; member access goes through
// IRegisterable::as_script_self, which is null once the object is gone.
//
// A record handed to scripts that they may keep (the collision record) is
// owned by its handles: AdoptForScripts gives the engine one handle on it,
// and the last Release deletes it.
//
// Every kept type has IRegisterable as its first base, so the counts of a
// gone object are found at the start of its storage without reading
// anything of the object that ended.

#include <cstddef>
#include <cstdint>

#include "objects/IRegisterable.h"

class ScriptHandles
{
public:
  static constexpr std::uint32_t kGone = 1u << 31;   // ended while scripts held it
  static constexpr std::uint32_t kOwned = 1u << 30;  // deleted by its last handle
  static constexpr std::uint32_t kCountMask = kOwned - 1;

  static std::uint32_t Count(const IRegisterable* object) { return object->as_script_handles & kCountMask; }
  static bool IsGone(const IRegisterable* object) { return (object->as_script_handles & kGone) != 0; }

  // A script takes a handle.
  static void AddRef(IRegisterable* object)
  {
    object->as_ref_count = 1;
    if (Count(object) != kCountMask)
      ++object->as_script_handles;
  }
  // A script lets a handle go. The last handle to a gone object frees its
  // storage; the last handle to an owned record deletes it.
  static void Release(IRegisterable* object)
  {
    const std::uint32_t count = Count(object);
    if (count == 0)
      return;  // a handle the engine gave out without counting (a property overwritten by a script)
    --object->as_script_handles;
    if (count == 1 && (object->as_script_handles & (kGone | kOwned)) != 0)
      LastHandleLetGo(object);
  }

  // Called by the deallocation of a kept type, after the destructor: when
  // scripts still hold handles to the storage, it is marked gone and kept
  // (freed later with `free`), and true is returned; otherwise the caller
  // frees it now.
  static bool KeepIfHeld(void* storage, void (*free)(void*));
  // The class operator delete of the kept types: keeps storage scripts still
  // hold, else frees it.
  static void FreeOrKeep(void* storage)
  {
    if (!KeepIfHeld(storage, &FreePlain))
      FreePlain(storage);
  }
  static void FreePlain(void* storage) { ::operator delete(storage); }

  // Hands a new record to scripts: the engine holds one handle (its Release
  // ends the record once no script holds it either).
  static void AdoptForScripts(IRegisterable* record);

  // Storage kept for handles not let go yet (tests).
  static std::size_t KeptCount();

private:
  static void LastHandleLetGo(IRegisterable* object);
};
