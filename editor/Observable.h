#pragma once
// The data watcher behind a value editor's "Track Data": a copy of the watched
// bytes, compared on each Check; a change calls the owner back with the
// address and the copy is taken again. Watchers enter the process-wide
// observer list; nothing in the engine runs their checks yet.

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Log.h"
#include "objects/IObservable.h"

template <class Owner>
class Observable : public IObservable
{
public:
  using Callback = void (Owner::*)(void* data);

  // A null address logs "Observable's dataToWatch invalid!" and the watcher
  // is not registered.
  Observable(void* data, int size, Owner* owner, Callback callback)
      : IObservable(typeid(*owner).name()),
        mCopy(size > 0 ? static_cast<size_t>(size) : 0),
        dataToWatch(data),
        mOwner(owner),
        mSize(size),
        mCallback(callback)
  {
    if (dataToWatch == nullptr)
    {
      Log(0, "Observable's dataToWatch invalid!");
      return;
    }
    std::memcpy(mCopy.data(), dataToWatch, mCopy.size());
    RegisterObservable(this);
  }

  void Check() override
  {
    if (!mEnabled || dataToWatch == nullptr || std::memcmp(mCopy.data(), dataToWatch, mCopy.size()) == 0)
      return;
    (mOwner->*mCallback)(dataToWatch);
    std::memcpy(mCopy.data(), dataToWatch, mCopy.size());
  }

  bool mEnabled = true;
  std::vector<char> mCopy;
  void* dataToWatch;
  Owner* mOwner;
  int mSize;
  Callback mCallback;
};
