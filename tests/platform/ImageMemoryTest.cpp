#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d11/ImageMemory.h"

namespace
{
// Each block holds its bytes, keeps them through a move to another size on
// either side of the large-block size, and is 16-byte aligned.
TEST(ImageMemory, BlocksOfEverySizeKeepTheirBytesThroughReallocation)
{
  struct Case
  {
    std::size_t size;
    std::size_t resized;
  };
  const std::size_t mb = std::size_t(1) << 20;
  const Case cases[] = {
      {1, 100},         {4095, mb - 16}, {mb - 16, mb},        {mb, 3 * mb + 5}, {5 * mb + 3, 2 * mb},
      {2 * mb, 4 * mb}, {3 * mb, 100},   {2 * mb + 1, 2 * mb}, {0, 64},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.size << " -> " << c.resized);
    auto* block = static_cast<std::uint8_t*>(d3d11::ImageAlloc(c.size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    for (std::size_t i = 0; i < c.size; ++i)
      block[i] = static_cast<std::uint8_t>(i * 7 + 3);
    auto* moved = static_cast<std::uint8_t*>(d3d11::ImageRealloc(block, c.size, c.resized));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(moved) % 16, 0u);
    const std::size_t kept = c.size < c.resized ? c.size : c.resized;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kept; ++i)
      wrong += moved[i] != static_cast<std::uint8_t>(i * 7 + 3);
    EXPECT_EQ(wrong, 0u);
    if (c.resized > 0)
    {
      moved[0] = 1;
      moved[c.resized - 1] = 2;  // the whole block is writable
    }
    d3d11::ImageFree(moved);
  }
  d3d11::ImageFree(nullptr);
  EXPECT_EQ(d3d11::ImageAlloc(SIZE_MAX - 8), nullptr);
}
// Every block starts zeroed, also where a freed block of the same size was
// written all over, and so does the part a reallocation adds: the decoder
// never reads what another image left behind.
TEST(ImageMemory, EveryBlockStartsZeroed)
{
  const std::size_t mb = std::size_t(1) << 20;
  for (std::size_t size : {std::size_t(1), std::size_t(4095), std::size_t(20000), mb - 16, mb, 3 * mb + 5})
  {
    SCOPED_TRACE(size);
    auto* used = static_cast<std::uint8_t*>(d3d11::ImageAlloc(size));
    ASSERT_NE(used, nullptr);
    std::memset(used, 0xA5, size);
    d3d11::ImageFree(used);
    auto* block = static_cast<std::uint8_t*>(d3d11::ImageAlloc(size));
    ASSERT_NE(block, nullptr);
    std::size_t set = 0;
    for (std::size_t i = 0; i < size; ++i)
      set += block[i] != 0;
    EXPECT_EQ(set, 0u);
    std::memset(block, 0xA5, size);
    auto* grown = static_cast<std::uint8_t*>(d3d11::ImageRealloc(block, size, size + 4096));
    ASSERT_NE(grown, nullptr);
    for (std::size_t i = size; i < size + 4096; ++i)
      set += grown[i] != 0;
    EXPECT_EQ(set, 0u);
    d3d11::ImageFree(grown);
  }
}
}  // namespace
