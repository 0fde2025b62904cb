#pragma once
// A first-in, first-out queue of messages, each delivered to its listener.

#include <deque>

namespace pvx
{
template <class T>
class iMsgQueueListenerOf
{
public:
  virtual ~iMsgQueueListenerOf() = default;
  virtual void OnMessage(const T& pack) = 0;
};

template <class T>
class iMsgQueue
{
public:
  struct Entry
  {
    iMsgQueueListenerOf<T>* listener = nullptr;  // never null
    T pack;
  };

  virtual ~iMsgQueue() = default;

  // Delivers entries until the queue is empty, those posted meanwhile included.
  virtual void ProcessAll()
  {
    while (!mEntries.empty())
      ProcessOne();
  }
  // Takes the front entry off, then hands a copy of its pack to its listener.
  virtual void ProcessOne()
  {
    if (mEntries.empty())
      return;
    Entry entry = mEntries.front();
    mEntries.pop_front();
    entry.listener->OnMessage(entry.pack);
  }
  virtual void Push(const Entry& entry) { mEntries.push_back(entry); }

  bool Empty() const { return mEntries.empty(); }
  std::size_t Size() const { return mEntries.size(); }

  std::deque<Entry> mEntries;
};
}  // namespace pvx
