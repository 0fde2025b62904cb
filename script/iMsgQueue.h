#pragma once
// First-in, first-out queue of messages for listeners. A pass delivers the
// messages that were queued when it began; those posted while it runs (also by
// the listeners, to themselves) wait for the next pass, so a script answering
// every message with another still lets the frame end. An entry holds the
// ticket of what its poster took of the game's message budget (none when 0);
// it gives it back as it leaves the queue, delivered or dropped with the queue.
// Every queue of a kind is on one list, and every entry carries its place in
// the order of all posts, so the oldest waiting messages of the whole game can
// be found when they must give way (ScriptMessages). Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

#include "script/ScriptMessageBudget.h"
#include "script/iMsgQueueListener.h"

namespace pvx
{

template <class Pack>
class iMsgQueue
{
public:
  struct Entry
  {
    iMsgQueueListener* listener;
    Pack pack;
    ScriptMessageBudget::Ticket ticket = 0;  // taken from ScriptMessageBudget; 0: none
    std::uint64_t order = 0;                 // set by Push: later posts have larger numbers
  };

  iMsgQueue()
  {
    mNext = sFirst;
    if (sFirst)
      sFirst->mPrev = this;
    sFirst = this;
  }
  iMsgQueue(const iMsgQueue&) = delete;
  iMsgQueue& operator=(const iMsgQueue&) = delete;
  // Messages still queued die with the queue, never delivered.
  virtual ~iMsgQueue()
  {
    (mPrev ? mPrev->mNext : sFirst) = mNext;
    if (mNext)
      mNext->mPrev = mPrev;
    for (Entry& entry : mEntries)
    {
      ReleaseMessage(entry.pack);
      ScriptMessageBudget::GiveBack(entry.ticket);
    }
  }

  virtual void ProcessAll()
  {
    for (std::size_t waiting = mEntries.size(); waiting > 0 && !mEntries.empty(); --waiting)
      ProcessOne();
  }

  // The front entry leaves the queue before its listener runs, so a listener
  // that posts or throws never sees it twice.
  virtual void ProcessOne()
  {
    if (mEntries.empty())
      return;
    Entry entry = std::move(mEntries.front());
    mEntries.pop_front();
    --mQueued;
    ScriptMessageBudget::GiveBack(entry.ticket);
    entry.listener->OnMessage(entry.pack);
  }

  virtual void Push(const Entry& entry)
  {
    mEntries.push_back(entry);
    mEntries.back().order = ++sPosts;
    ++mQueued;
  }

  // Takes the front entry out undelivered and gives its ticket back; what
  // its pack owns is the caller's to release.
  Pack TakeOldest()
  {
    Entry entry = std::move(mEntries.front());
    mEntries.pop_front();
    --mQueued;
    ScriptMessageBudget::GiveBack(entry.ticket);
    return std::move(entry.pack);
  }
  const Entry& Oldest() const { return mEntries.front(); }

  // Every queue of this kind, newest first.
  static iMsgQueue* First() { return sFirst; }
  iMsgQueue* Next() const { return mNext; }

  std::size_t Size() const { return mEntries.size(); }
  // Reads only the count, which lies beside the queue's owner's own fields
  // rather than inside the deque.
  bool Empty() const { return mQueued == 0; }
  const std::deque<Entry>& Entries() const { return mEntries; }

private:
  std::size_t mQueued = 0;  // mEntries.size(), kept here for Empty
  std::deque<Entry> mEntries;
  iMsgQueue* mPrev = nullptr;
  iMsgQueue* mNext = nullptr;
  static inline iMsgQueue* sFirst = nullptr;
  static inline std::uint64_t sPosts = 0;
};

}  // namespace pvx
