#pragma once
// The scripts of one script component, in attachment order. A component
// nearly always holds one script, so the first is kept inside the list
// itself: an update then reads it from the component's own memory instead of
// from a buffer of its own elsewhere on the heap. A list that grows past one
// moves to the heap and stays there. The list does not own the scripts.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class Script;

class ScriptList
{
public:
  using value_type = Script*;
  using const_iterator = Script* const*;
  using iterator = const_iterator;

  ScriptList() = default;
  ScriptList(const ScriptList&) = delete;
  ScriptList& operator=(const ScriptList&) = delete;
  ~ScriptList() { FreeHeap(); }

  std::size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  Script* operator[](std::size_t index) const { return mData[index]; }
  Script* front() const { return mData[0]; }
  Script* back() const { return mData[mSize - 1]; }
  const_iterator begin() const { return mData; }
  const_iterator end() const { return mData + mSize; }

  void push_back(Script* script)
  {
    if (mSize == mCapacity)
      Grow();
    mData[mSize++] = script;
  }

  // Removes one entry; the scripts after it move up.
  const_iterator erase(const_iterator position)
  {
    const std::size_t index = static_cast<std::size_t>(position - mData);
    std::memmove(mData + index, mData + index + 1, (mSize - index - 1) * sizeof(Script*));
    --mSize;
    return mData + index;
  }

  void clear() { mSize = 0; }

  // A copy in a plain vector, for the archives.
  std::vector<Script*> ToVector() const { return std::vector<Script*>(begin(), end()); }

private:
  void Grow()
  {
    const std::uint32_t capacity = mCapacity * 2;
    auto* data = new Script*[capacity];
    std::memcpy(data, mData, mSize * sizeof(Script*));
    FreeHeap();
    mData = data;
    mCapacity = capacity;
  }

  void FreeHeap()
  {
    if (mData != &mInline)
      delete[] mData;
  }

  Script** mData = &mInline;
  std::uint32_t mSize = 0;
  std::uint32_t mCapacity = 1;
  Script* mInline = nullptr;
};
