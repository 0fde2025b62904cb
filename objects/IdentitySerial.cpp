#include "objects/IdentitySerial.h"

#include <atomic>

namespace
{
constexpr std::uint32_t kBlockSize = 1024;
}  // namespace

std::uint32_t IdentitySerial::Next()
{
  thread_local std::uint32_t next = 0;
  thread_local std::uint32_t end = 0;
  if (next == end)
  {
    // Only here do threads meet: once per block.
    static std::atomic<std::uint32_t> blocks{0};
    const std::uint32_t block = blocks.fetch_add(1, std::memory_order_relaxed);
    next = block * kBlockSize;  // wraps after 2^32 numbers
    end = next + kBlockSize;
    if (next == 0)  // 0 stands for "none": an empty reference never matches
      ++next;
  }
  return next++;
}
