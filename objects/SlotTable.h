#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "objects/IdentitySerial.h"
#include "objects/ScriptHandles.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRIVEL_SLOT_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIVEL_SLOT_POISONING 1
#endif
#endif
#ifdef BRIVEL_SLOT_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace boost
{
namespace serialization
{
class access;
}
}  // namespace boost

class BaseState;

namespace pvx
{

class ISlottable;

// What a slot table offers its objects: a way to drop an object that is being
// deleted behind the table's back, so the table never keeps a dangling pointer.
class ISlotOwner
{
public:
  virtual void Forget(ISlottable* obj) = 0;

protected:
  ~ISlotOwner() = default;
};

// Per-object bookkeeping of a slot table.
class ISlottable
{
public:
  ISlottable() = default;
  ISlottable(const ISlottable&) = delete;
  ISlottable& operator=(const ISlottable&) = delete;
  // Only the table may end a live object. Deleting one directly is a
  // programming error: it is logged and the table forgets the slot.
  virtual ~ISlottable();

  int32_t m_slotIndex = -1;
  uint32_t m_reuseCount = 0;
  bool m_alive = false;
  // Tells this object from any other ever built in its storage, in a table
  // or not (a reuse count alone does not: a table freed with its level gives
  // its storage back, and the next level's objects may be built there).
  const uint32_t m_serial = IdentitySerial::Next();
  ISlotOwner* m_owner = nullptr;

private:
  friend class boost::serialization::access;
};

// Pool of objects that ends released objects in place and hands their storage
// to the next object created (last released, first reused).
template <class T>
class SlotTable : public ISlotOwner
{
public:
  struct FreeBlock
  {
    T* storage;
    int32_t slot;
    uint32_t reuseCount;
  };

  SlotTable() { Tables().push_back(this); }
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;
  virtual ~SlotTable()
  {
    ReleaseAll();
    for (T* storage : m_objectList)
      if (storage)
      {
        Unpoison(storage);
        ::operator delete(static_cast<void*>(storage));
      }
    std::erase(Tables(), this);
  }

  // The table in which `obj` is live, or null. Only addresses are compared, so
  // a pointer to a released or freed object is never read.
  static SlotTable* LiveOwner(const T* obj)
  {
    for (SlotTable* table : Tables())
      if (table->IsLive(obj))
        return table;
    return nullptr;
  }
  // True when `obj` is the storage of an object released in some table.
  static bool IsReleasedStorage(const T* obj)
  {
    for (SlotTable* table : Tables())
      for (const FreeBlock& block : table->m_freeList)
        if (block.storage == obj)
          return true;
    return false;
  }

  // A new live object built with T(name, state, managed).
  T* Create(BaseState* state, bool managed, const std::string& name)
  {
    return Build([&](void* mem) { return new (mem) T(name, state, managed); });
  }
  // A new live object built with T(source, state).
  T* CreateCopy(const T& source, BaseState* state)
  {
    return Build([&](void* mem) { return new (mem) T(source, state); });
  }

  // Takes in an object built elsewhere (heap storage from plain new).
  // 0 success, 2 already live in this table.
  // An object released into this table is refused the same way: its storage
  // already belongs to the table (in the free list), and taking it in again
  // would end it twice.
  int32_t Insert(T* obj)
  {
    if (m_allocated.count(obj) || InFreeList(obj))
      return 2;
    m_objectList.push_back(obj);
    Adopt(obj, static_cast<int32_t>(m_objectList.size() - 1), 1);
    return 0;
  }

  // Ends a live object in place, keeping its storage. 0 success, 1 not live.
  // Nothing of an object that is not live here is read. Storage that scripts
  // still hold handles to leaves the table instead: it is freed when they let
  // go (ScriptHandles), and its slot is not handed out again.
  int32_t Release(T* obj)
  {
    if (!obj || !m_allocated.count(obj) || !obj->m_alive)
      return 1;
    FreeBlock block{obj, obj->m_slotIndex, obj->m_reuseCount};
    obj->m_alive = false;
    m_allocated.erase(obj);
    Changed(true);
    --m_numOfObjects;
    obj->~T();
    if (KeptForScripts(obj))
    {
      if (block.slot >= 0 && static_cast<size_t>(block.slot) < m_objectList.size())
        m_objectList[static_cast<size_t>(block.slot)] = nullptr;
      return 0;
    }
    m_freeList.push_back(block);
    Poison(obj);  // under AddressSanitizer, any later read of it is reported
    return 0;
  }

  void ReleaseAll()
  {
    for (T* storage : m_objectList)
      if (storage && m_allocated.count(storage))
        Release(storage);
    m_allocated.clear();
    Changed(true);
    m_numOfObjects = 0;
  }

  // Called from ~ISlottable, when the T part is gone: the object is found by
  // its slot index (an ISlottable member), never by casting it back to T.
  void Forget(ISlottable* obj) override
  {
    const int32_t slot = obj->m_slotIndex;
    if (slot < 0 || static_cast<size_t>(slot) >= m_objectList.size())
      return;
    T* storage = m_objectList[static_cast<size_t>(slot)];
    if (!storage || !m_allocated.erase(storage))
      return;
    Changed(true);
    --m_numOfObjects;
    m_objectList[static_cast<size_t>(slot)] = nullptr;  // the slot is never handed out again
  }

  const std::vector<T*>& Objects() const { return m_objectList; }
  const std::vector<FreeBlock>& FreeList() const { return m_freeList; }
  // The live objects in address order: every engine loop over a level walks this.
  const std::set<T*>& Live() const { return m_allocated; }
  // The same objects in the same order, as a vector kept until the table
  // changes: the per-frame walks read it instead of stepping through the set.
  const std::vector<T*>& LiveList() const
  {
    if (m_liveListStale || m_liveList.size() != m_allocated.size())
    {
      m_liveList.assign(m_allocated.begin(), m_allocated.end());
      m_liveListStale = false;
    }
    return m_liveList;
  }
  // Grows with every object the table ends or forgets: a walk over a copy of
  // LiveList() needs to ask IsLive only once this moved.
  uint64_t EndedCount() const { return m_endedCount; }
  uint32_t Count() const { return m_numOfObjects; }
  bool IsLive(const T* obj) const { return m_allocated.count(const_cast<T*>(obj)) != 0; }

  std::vector<T*> m_objectList;
  std::vector<FreeBlock> m_freeList;
  std::set<T*> m_allocated;
  uint32_t m_numOfObjects = 0;

private:
  friend class boost::serialization::access;

  // Every table alive; never destroyed, so a table ended late at exit still
  // finds it.
  static std::vector<SlotTable*>& Tables()
  {
    static auto* tables = new std::vector<SlotTable*>();
    return *tables;
  }

  bool InFreeList(const T* obj) const
  {
    return std::any_of(m_freeList.begin(), m_freeList.end(), [obj](const FreeBlock& b) { return b.storage == obj; });
  }

  static bool KeptForScripts(T* storage)
  {
    if constexpr (std::is_base_of_v<IRegisterable, T>)
      return ScriptHandles::KeepIfHeldBy<T>(storage, &ScriptHandles::FreePlain);
    else
      return false;
  }

  static void Poison(T* storage)
  {
#ifdef BRIVEL_SLOT_POISONING
    ASAN_POISON_MEMORY_REGION(storage, sizeof(T));
#else
    (void)storage;
#endif
  }
  static void Unpoison(T* storage)
  {
#ifdef BRIVEL_SLOT_POISONING
    ASAN_UNPOISON_MEMORY_REGION(storage, sizeof(T));
#else
    (void)storage;
#endif
  }

  template <class Make>
  T* Build(Make make)
  {
    if (m_freeList.empty())
    {
      void* mem = ::operator new(sizeof(T));
      T* obj;
      try
      {
        obj = make(mem);
      }
      catch (...)
      {
        ::operator delete(mem);
        throw;
      }
      Insert(obj);
      return obj;
    }
    FreeBlock block = m_freeList.back();
    m_freeList.pop_back();
    Unpoison(block.storage);
    T* obj;
    try
    {
      obj = make(static_cast<void*>(block.storage));
    }
    catch (...)
    {
      m_freeList.push_back(block);  // the storage stays free for the next try
      Poison(block.storage);
      throw;
    }
    Adopt(obj, block.slot, block.reuseCount + 1);
    return obj;
  }

  void Adopt(T* obj, int32_t slot, uint32_t reuseCount)
  {
    obj->m_slotIndex = slot;
    obj->m_reuseCount = reuseCount;
    obj->m_alive = true;
    obj->m_owner = this;
    m_allocated.insert(obj);
    Changed(false);
    ++m_numOfObjects;
  }

  void Changed(bool ended)
  {
    m_liveListStale = true;
    if (ended)
      ++m_endedCount;
  }

  mutable std::vector<T*> m_liveList;
  mutable bool m_liveListStale = true;
  uint64_t m_endedCount = 0;
};

}  // namespace pvx
