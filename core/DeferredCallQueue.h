#pragma once
// Work that must not run inside a frame, run once per frame on the main
// (JUCE message) thread after the frame has left its engine locks.

#include <cstdint>
#include <deque>

struct DeferredCallRecord
{
  // 1: call function(argument); 3: end this pass; anything else: dropped.
  int kind = 0;
  void* argument = nullptr;
  void (*function)(void* argument) = nullptr;
};

class DeferredCallQueue
{
public:
  static constexpr int KindCall = 1;
  static constexpr int KindEndPass = 3;

  // Appends a heap record; the queue owns and frees it.
  static void Post(DeferredCallRecord* record);
  // Frees every waiting record without running it.
  static void Clear();
  // Runs records until the queue is empty or a kind-3 record is met. A record
  // that throws is logged and the drain goes on.
  static void Drain(std::deque<DeferredCallRecord*>& queue);
  // Once per frame: when records wait, drains them on JUCE's message thread.
  static void Pump();

  static std::deque<DeferredCallRecord*>& GetQueue();
  static bool IsEmpty() { return GetQueue().empty(); }

  // The records queued so far: a record's ticket is this count just before
  // it is posted.
  static std::uint64_t Posted();
  // Whether the record of `ticket` still waits. Records leave from the front
  // only (run or cleared), so the waiting ones are the last ones posted.
  static bool IsWaiting(std::uint64_t ticket);
};
