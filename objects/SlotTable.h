#pragma once

#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace boost {
namespace serialization {
class access;
}
}  // namespace boost

class BaseState;

namespace pvx {

class ISlottable;

// What a slot table offers its objects: a way to drop an object that is being
// deleted behind the table's back, so the table never keeps a dangling pointer.
class ISlotOwner {
 public:
  virtual void Forget(ISlottable* obj) = 0;

 protected:
  ~ISlotOwner() = default;
};

// Per-object bookkeeping of a slot table.
class ISlottable {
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
  ISlotOwner* m_owner = nullptr;

 private:
  friend class boost::serialization::access;
};

// Pool of objects that ends released objects in place and hands their storage
// to the next object created (last released, first reused).
template <class T>
class SlotTable : public ISlotOwner {
 public:
  struct FreeBlock {
    T* storage;
    int32_t slot;
    uint32_t reuseCount;
  };

  SlotTable() = default;
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;
  virtual ~SlotTable() {
    ReleaseAll();
    for (T* storage : m_objectList)
      if (storage) ::operator delete(static_cast<void*>(storage));
  }

  // A new live object built with T(name, state, managed).
  T* Create(BaseState* state, bool managed, const std::string& name) {
    return Build([&](void* mem) { return new (mem) T(name, state, managed); });
  }
  // A new live object built with T(source, state).
  T* CreateCopy(const T& source, BaseState* state) {
    return Build([&](void* mem) { return new (mem) T(source, state); });
  }

  // Takes in an object built elsewhere (heap storage from plain new).
  // 0 success, 2 already live in this table.
  int32_t Insert(T* obj) {
    if (m_allocated.count(obj)) return 2;
    m_objectList.push_back(obj);
    Adopt(obj, static_cast<int32_t>(m_objectList.size() - 1), 1);
    return 0;
  }

  // Ends a live object in place, keeping its storage. 0 success, 1 not live.
  int32_t Release(T* obj) {
    if (!obj || !obj->m_alive || !m_allocated.count(obj)) return 1;
    FreeBlock block{obj, obj->m_slotIndex, obj->m_reuseCount};
    obj->m_alive = false;
    m_allocated.erase(obj);
    --m_numOfObjects;
    obj->~T();
    m_freeList.push_back(block);
    return 0;
  }

  void ReleaseAll() {
    for (T* storage : m_objectList)
      if (storage && m_allocated.count(storage)) Release(storage);
    m_allocated.clear();
    m_numOfObjects = 0;
  }

  void Forget(ISlottable* obj) override {
    T* t = static_cast<T*>(obj);
    if (m_allocated.erase(t)) --m_numOfObjects;
    for (T*& storage : m_objectList)
      if (storage == t) storage = nullptr;  // the slot is never handed out again
  }

  const std::vector<T*>& Objects() const { return m_objectList; }
  const std::vector<FreeBlock>& FreeList() const { return m_freeList; }
  // The live objects in address order: every engine loop over a level walks this.
  const std::set<T*>& Live() const { return m_allocated; }
  uint32_t Count() const { return m_numOfObjects; }
  bool IsLive(const T* obj) const { return m_allocated.count(const_cast<T*>(obj)) != 0; }

  std::vector<T*> m_objectList;
  std::vector<FreeBlock> m_freeList;
  std::set<T*> m_allocated;
  uint32_t m_numOfObjects = 0;

 private:
  friend class boost::serialization::access;

  template <class Make>
  T* Build(Make make) {
    if (m_freeList.empty()) {
      void* mem = ::operator new(sizeof(T));
      T* obj;
      try {
        obj = make(mem);
      } catch (...) {
        ::operator delete(mem);
        throw;
      }
      Insert(obj);
      return obj;
    }
    FreeBlock block = m_freeList.back();
    m_freeList.pop_back();
    T* obj;
    try {
      obj = make(static_cast<void*>(block.storage));
    } catch (...) {
      m_freeList.push_back(block);  // the storage stays free for the next try
      throw;
    }
    Adopt(obj, block.slot, block.reuseCount + 1);
    return obj;
  }

  void Adopt(T* obj, int32_t slot, uint32_t reuseCount) {
    obj->m_slotIndex = slot;
    obj->m_reuseCount = reuseCount;
    obj->m_alive = true;
    obj->m_owner = this;
    m_allocated.insert(obj);
    ++m_numOfObjects;
  }
};

}  // namespace pvx
