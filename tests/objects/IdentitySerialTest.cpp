// Identity serials: unique across threads, never 0, and a component's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "ObjectsTestSupport.h"
#include "objects/IdentitySerial.h"

namespace
{
TEST(IdentitySerial, ThreadsTakingNumbersAtOnceNeverShareOneAndNoneIsZero)
{
  // Several blocks per thread, so blocks are taken while others are in use.
  constexpr int kThreads = 4;
  constexpr int kPerThread = 5000;
  std::vector<std::vector<std::uint32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&numbers = taken[t]] {
      for (int i = 0; i < kPerThread; ++i)
        numbers.push_back(IdentitySerial::Next());
    });
  for (std::thread& thread : threads)
    thread.join();
  // The main thread's numbers are taken after the joins, into a fifth vector.
  taken.push_back({});
  for (int i = 0; i < kPerThread; ++i)  // this thread too
    taken.back().push_back(IdentitySerial::Next());

  std::vector<std::uint32_t> all;
  for (const auto& numbers : taken)
    all.insert(all.end(), numbers.begin(), numbers.end());
  std::sort(all.begin(), all.end());
  // After sorting, adjacent_find finds no equal neighbours, and front is the smallest value, so
  // one nonzero check covers all 25000 numbers.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_NE(all.front(), 0u);
}

TEST(IdentitySerial, ACopyOrALaterComponentInTheSameStorageHasItsOwnSerialAndAssignmentKeepsIt)
{
  // Raw storage with placement new lets a second component sit at the same address, showing that
  // the serial does not follow the address.
  void* block = ::operator new(sizeof(ProbeComponent));
  auto* first = new (block) ProbeComponent();
  const std::uint32_t firstSerial = first->Serial();
  EXPECT_NE(firstSerial, 0u);

  ProbeComponent copy(*first);
  // The copy constructor takes a fresh serial instead of copying the original's.
  EXPECT_NE(copy.Serial(), firstSerial);
  const std::uint32_t copySerial = copy.Serial();
  copy.enabled = false;
  *first = copy;  // values, not identity
  EXPECT_FALSE(first->enabled);
  // Assignment copies values such as enabled, but each object keeps its own serial.
  EXPECT_EQ(first->Serial(), firstSerial);
  EXPECT_EQ(copy.Serial(), copySerial);

  // The first component is destroyed explicitly before its storage is reused, and the second
  // before the storage is freed.
  first->~ProbeComponent();
  auto* second = new (block) ProbeComponent();
  EXPECT_NE(second->Serial(), firstSerial);
  EXPECT_NE(second->Serial(), 0u);
  second->~ProbeComponent();
  ::operator delete(block);
}
}  // namespace
