#pragma once
// What the script components' message queues hold together, in messages and
// in bytes. Each component's queue is bounded by count already; this bounds
// the whole game, where many queues or large arguments would otherwise take
// the machine's memory.
//
// The game's budget has two shares, each with its own bounds. A message is
// charged to the share its queue is in when it is posted, and stays charged
// there until it leaves the queue:
// - Delivered: the queue of an enabled script component of the top level,
//   emptied at its next update;
// - Held: the queue of a disabled script component (an object kept in a
//   pool) or of an object in a level under the top one. Nothing empties it
//   until the component is enabled again or its level is on top again, and
//   its messages wait until then. Such a queue stays Held once its component
//   is brought back, until an update of the component delivers it.
// Held queues can fill only their own share: a live object's message is
// refused only when what waits for live objects passes the Delivered share,
// which their updates empty frame after frame. A held queue that is full, or
// a full Held share, does not refuse while older messages may make room: the
// oldest messages waiting there give way to the new one (ScriptMessages),
// since the message a game sends last to a pooled object is the one it means
// (the one that launches it). A message gives way only to one that is queued.
// A message gives its share back when it leaves its queue: delivered, given
// way, or dropped with its queue (its object destroyed, its map unloaded).
// Main thread only, as the queues are.

#include <climits>
#include <cstddef>
#include <cstdint>

enum class MessageShare : unsigned char
{
  Delivered = 0,
  Held = 1,
};

class ScriptMessageBudget
{
public:
  struct Bounds
  {
    std::size_t messages;
    std::size_t bytes;
  };
  // Delivered: far above what a game keeps waiting between two updates (a
  // few full particle emitters post a few thousand a frame each). Held: room
  // for 128 pooled components each holding its queue's full 16,384; together
  // far below what fills a machine (192 MiB at most).
  static constexpr Bounds kBounds[2] = {
      {std::size_t{1} << 20, std::size_t{64} << 20},
      {std::size_t{2} << 20, std::size_t{128} << 20},
  };
  static constexpr const Bounds& BoundsOf(MessageShare share) { return kBounds[Index(share)]; }

  // What a queue entry keeps of what its post took: the message's bytes and,
  // in the top bit, its share. 0: nothing was taken.
  using Ticket = std::size_t;

  // Takes one message of `bytes` (more than 0) from `share`. 0, taking
  // nothing, when it would pass either of that share's bounds. Inline, as
  // every post and delivery asks.
  static Ticket Take(MessageShare share, std::size_t bytes)
  {
    const std::size_t s = Index(share);
    if (sMessages[s] >= kBounds[s].messages || bytes > kBounds[s].bytes - sBytes[s]) [[unlikely]]
      return 0;
    ++sMessages[s];
    sBytes[s] += bytes;
    return bytes | (s << kShareBit);
  }
  // Gives back what Take took.
  static void GiveBack(Ticket ticket)
  {
    if (ticket == 0)
      return;
    const std::size_t s = ticket >> kShareBit;
    --sMessages[s];
    sBytes[s] -= BytesOf(ticket);
  }

  static MessageShare ShareOf(Ticket ticket) { return static_cast<MessageShare>(ticket >> kShareBit); }
  // The bytes a ticket took.
  static std::size_t BytesOf(Ticket ticket) { return ticket & ~(std::size_t{1} << kShareBit); }

  static std::size_t WaitingMessages(MessageShare share) { return sMessages[Index(share)]; }
  static std::size_t WaitingBytes(MessageShare share) { return sBytes[Index(share)]; }
  // Bytes a message of `share` may still hold.
  static std::size_t RoomInBytes(MessageShare share) { return BoundsOf(share).bytes - sBytes[Index(share)]; }

  // Counts one refusal of `share`; true when it is to be told: the 1st, the
  // 10th, the 100th... of that share, so a game that keeps a share full is
  // told again, ever more rarely, and each line names that refusal's victim.
  static bool CountRefusal(MessageShare share)
  {
    const std::uint64_t count = ++sRefusals[Index(share)];
    if (count < sNextTold[Index(share)])
      return false;
    sNextTold[Index(share)] = count * 10;
    return true;
  }
  static std::uint64_t Refusals(MessageShare share) { return sRefusals[Index(share)]; }
  // Counts `count` waiting messages that gave way to newer ones; true when a
  // line is to tell it: on the 1st, then once the total reaches ten times
  // what the last line told.
  static bool CountGivenWay(std::uint64_t count)
  {
    sGivenWay += count;
    if (sGivenWay < sNextGivenWayTold)
      return false;
    sNextGivenWayTold = sGivenWay * 10;
    sGivenWayTold = sGivenWay;
    return true;
  }
  static std::uint64_t GivenWay() { return sGivenWay; }
  static std::uint64_t GivenWayNotTold() { return sGivenWay - sGivenWayTold; }
  static void NoteGivenWayTold() { sGivenWayTold = sGivenWay; }
  // Tests that count lines start from no refusals.
  static void ForgetRefusalsForTests()
  {
    for (std::size_t s = 0; s < 2; ++s)
    {
      sRefusals[s] = 0;
      sNextTold[s] = 1;
    }
    sGivenWay = 0;
    sGivenWayTold = 0;
    sNextGivenWayTold = 1;
  }

  // The ticket's bit that holds the share.
  static constexpr std::size_t kShareBit = sizeof(std::size_t) * CHAR_BIT - 1;
  static constexpr std::size_t Index(MessageShare share) { return static_cast<std::size_t>(share); }

private:
  static inline std::size_t sMessages[2] = {0, 0};
  static inline std::size_t sBytes[2] = {0, 0};
  static inline std::uint64_t sRefusals[2] = {0, 0};
  static inline std::uint64_t sNextTold[2] = {1, 1};
  static inline std::uint64_t sGivenWay = 0;
  static inline std::uint64_t sGivenWayTold = 0;
  static inline std::uint64_t sNextGivenWayTold = 1;
};

static_assert(ScriptMessageBudget::kBounds[0].bytes < (std::size_t{1} << ScriptMessageBudget::kShareBit) &&
                  ScriptMessageBudget::kBounds[1].bytes < (std::size_t{1} << ScriptMessageBudget::kShareBit),
              "a ticket's bytes must leave its top bit free");
