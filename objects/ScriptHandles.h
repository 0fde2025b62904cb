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
// exception instead of running. A member read or written through it reaches
// the kept storage, never freed memory; the handles an ended object held for
// scripts (a game object's transform, a component's owner) are cleared, so
// following them raises "Null pointer access".
//
// A record handed to scripts that they may keep (the collision record, an
// emitter's particle store) is owned by its handles: AdoptForScripts gives the
// engine one handle on it, and the last Release deletes it.
//
// An object that lives inside another one's storage (a mesh renderer's
// material, a particle of an emitter's pool) is a part: it names its whole,
// and a handle to it counts on the whole. The whole's storage then stays
// while the part is held, and the part is gone when its whole is. A part
// declares `kScriptPart` and where it keeps the whole (ScriptWholeAt); with no
// whole recorded it stands for itself.
//
// Every kept type has IRegisterable as its first base, so the counts of a
// gone object are found at the start of its storage. Once the object has
// ended its IRegisterable part is no object any more (a sanitizer clears its
// vtable pointer), so the counts are read and written as plain memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/IRegisterable.h"

class ScriptHandles
{
public:
  static constexpr std::uint32_t kGone = 1u << 31;   // ended while scripts held it
  static constexpr std::uint32_t kOwned = 1u << 30;  // deleted by its last handle
  static constexpr std::uint32_t kPart = 1u << 29;   // a part; its whole follows its IRegisterable part
  static constexpr std::uint32_t kCountMask = kPart - 1;

  static std::uint32_t Count(const IRegisterable* object) { return Word(object) & kCountMask; }
  static bool IsGone(const IRegisterable* object) { return (Word(object) & kGone) != 0; }

  // A script takes a handle (as_ref_count stays pinned at 1).
  static void AddRef(IRegisterable* object)
  {
    const std::uint32_t word = Word(object);
    if ((word & kCountMask) != kCountMask)
      SetWord(object, word + 1);
    const int one = 1;
    std::memcpy(Bytes(object) + kRefCountAt, &one, sizeof one);
  }
  // A script lets a handle go. The last handle to a gone object frees its
  // storage; the last handle to an owned record deletes it.
  static void Release(IRegisterable* object)
  {
    const std::uint32_t word = Word(object);
    if ((word & kCountMask) == 0)
      return;  // a handle the engine gave out without counting (a property overwritten by a script)
    SetWord(object, word - 1);
    if ((word & kCountMask) == 1 && (word & (kGone | kOwned)) != 0)
      LastHandleLetGo(object);
  }

  // Called by the deallocation of a kept type, after the destructor: when
  // scripts still hold handles to the storage, it is marked gone and kept
  // (freed later with `free`), and true is returned; otherwise the caller
  // frees it now.
  static bool KeepIfHeld(void* storage, void (*free)(void*));
  // How kept storage from a plain new is freed.
  static void FreePlain(void* storage) { ::operator delete(storage); }
  // KeepIfHeld for a kept type: storage kept also has the handle fields T
  // names cleared (see ClearHandleAt).
  template <class T>
  static bool KeepIfHeldBy(void* storage, void (*free)(void*))
  {
    if (!KeepIfHeld(storage, free))
      return false;
    T::ClearKeptHandles(storage);
    return true;
  }
  // The class operator delete of the kept types: keeps storage scripts still
  // hold, else frees it with Free.
  template <class T, void (*Free)(void*) = &FreePlain>
  static void FreeOrKeep(void* storage)
  {
    if (!KeepIfHeldBy<T>(storage, Free))
      Free(storage);
  }
  // Clears a handle field of kept storage, `offset` bytes into it.
  static void ClearHandleAt(void* storage, std::size_t offset)
  {
    const void* none = nullptr;
    std::memcpy(static_cast<unsigned char*>(storage) + offset, &none, sizeof none);
  }

  // Hands a new record to scripts: the engine holds one handle (its Release
  // ends the record once no script holds it either).
  static void AdoptForScripts(IRegisterable* record);

  // The IRegisterable part a handle to `part` counts on: its whole, or its
  // own when it records none. The field is read as plain memory, since the
  // part may have ended with its whole.
  template <class T>
  static IRegisterable* WholeOf(T* part)
  {
    IRegisterable* whole = nullptr;
    std::memcpy(&whole, reinterpret_cast<const unsigned char*>(part) + T::ScriptWholeAt(), sizeof whole);
    return whole ? whole : static_cast<IRegisterable*>(const_cast<std::remove_const_t<T>*>(part));
  }

  // A part that scripts may also hold as a plain IRegisterable@ (a particle
  // cast up) keeps its whole right after its IRegisterable part and is
  // marked, so that such a handle too counts on the whole (ResolvePart).
  static void MarkPart(IRegisterable* part) { SetWord(part, Word(part) | kPart); }
  static IRegisterable* ResolvePart(IRegisterable* object)
  {
    if (!(Word(object) & kPart))
      return object;
    IRegisterable* whole = nullptr;
    std::memcpy(&whole, Bytes(object) + sizeof(IRegisterable), sizeof whole);
    return whole ? whole : object;
  }
  static const IRegisterable* ResolvePart(const IRegisterable* object)
  {
    return ResolvePart(const_cast<IRegisterable*>(object));
  }

  // Storage kept for handles not let go yet (tests).
  static std::size_t KeptCount();

  // Where the words live in an IRegisterable part (no virtual base, so the
  // compilers lay it out the same way for every class).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  static constexpr std::size_t kRefCountAt = offsetof(IRegisterable, as_ref_count);
  static constexpr std::size_t kHandlesAt = offsetof(IRegisterable, as_script_handles);
#pragma GCC diagnostic pop

private:
  static unsigned char* Bytes(IRegisterable* object) { return reinterpret_cast<unsigned char*>(object); }
  static std::uint32_t Word(const IRegisterable* object)
  {
    std::uint32_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(object) + kHandlesAt, sizeof word);
    return word;
  }
  static void SetWord(IRegisterable* object, std::uint32_t word)
  {
    std::memcpy(Bytes(object) + kHandlesAt, &word, sizeof word);
  }
  static void LastHandleLetGo(IRegisterable* object);
};
