#pragma once
// What the script components' message queues hold together, in messages and
// in bytes. Each component's queue is bounded by count already; this bounds
// the whole game, where many queues that keep their messages (disabled
// components) or large arguments would otherwise take the machine's memory.
// A message takes its share when it is queued and gives it back when it
// leaves the queue: delivered, or dropped with its queue (its object
// destroyed, its map unloaded). Main thread only, as the queues are.

#include <cstddef>

class ScriptMessageBudget
{
public:
  // Far above what a game keeps waiting between two updates (a few full
  // particle emitters post a few thousand a frame each), far below what
  // fills a machine.
  static constexpr std::size_t kMaxMessages = std::size_t{1} << 20;
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  // Takes one message of `bytes` (more than 0). False, taking nothing, when
  // it would pass either bound. Inline, as every post and delivery asks.
  static bool Take(std::size_t bytes)
  {
    if (sMessages >= kMaxMessages || bytes > kMaxBytes - sBytes) [[unlikely]]
      return false;
    ++sMessages;
    sBytes += bytes;
    return true;
  }
  // Gives back what Take took for a message of `bytes`; 0: nothing was taken.
  static void GiveBack(std::size_t bytes)
  {
    if (bytes == 0)
      return;
    --sMessages;
    sBytes -= bytes;
    if (sRefusalTold && sMessages <= kMaxMessages / 2 && sBytes <= kMaxBytes / 2) [[unlikely]]
      sRefusalTold = false;
  }

  static std::size_t WaitingMessages() { return sMessages; }
  static std::size_t WaitingBytes() { return sBytes; }
  // Bytes a message may still hold.
  static std::size_t RoomInBytes() { return kMaxBytes - sBytes; }

  // True for the first refusal since the game's messages last fell to half
  // of both bounds: a game that keeps the bound reached is told once.
  static bool FirstRefusal()
  {
    if (sRefusalTold)
      return false;
    sRefusalTold = true;
    return true;
  }

private:
  static inline std::size_t sMessages = 0;
  static inline std::size_t sBytes = 0;
  static inline bool sRefusalTold = false;
};
