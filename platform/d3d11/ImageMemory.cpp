#include "platform/d3d11/ImageMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace d3d11
{

namespace
{
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Blocks from this size on get a mapping of their own; under AddressSanitizer
// none do, so that every block stays within its checks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
#else
constexpr bool kMapLargeBlocks = true;
#endif
constexpr std::size_t kLargeBlock = std::size_t(1) << 20;

// In front of every block: the mapping it lies in, or null for the heap.
struct Header
{
  void* mapping;
  std::size_t mappedBytes;
};
constexpr std::size_t kHeaderBytes = 16;
static_assert(sizeof(Header) <= kHeaderBytes);

void* Place(void* start, void* mapping, std::size_t mappedBytes)
{
  const Header header{mapping, mappedBytes};
  std::memcpy(start, &header, sizeof header);
  return static_cast<unsigned char*>(start) + kHeaderBytes;
}

// A mapping aligned to the huge page size, so the kernel can back all of it
// with huge pages; null when the mapping fails.
void* MapLarge(std::size_t bytes)
{
  const std::size_t mapped = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  const std::size_t span = mapped + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  const auto first = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (first + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
  const std::size_t before = start - first;
  const std::size_t after = span - before - mapped;
  if (before)
    munmap(raw, before);
  if (after)
    munmap(reinterpret_cast<void*>(start + mapped), after);
  void* block = reinterpret_cast<void*>(start);
  // Only advice: without huge pages the mapping works as any other.
  madvise(block, mapped, MADV_HUGEPAGE);
  return Place(block, block, mapped);
}
}  // namespace

void* ImageAlloc(std::size_t size)
{
  if (size > SIZE_MAX / 2)
    return nullptr;
  const std::size_t bytes = size + kHeaderBytes;
  if (kMapLargeBlocks && bytes >= kLargeBlock)
    if (void* block = MapLarge(bytes))
      return block;
  // Zeroed, as a fresh mapping is: the decoder keeps its Huffman tables in a
  // block it allocates, and a file whose scan names a table it never defines
  // would otherwise be decoded through whatever the heap held there.
  void* start = std::calloc(1, bytes);
  return start ? Place(start, nullptr, 0) : nullptr;
}

void* ImageRealloc(void* block, std::size_t oldSize, std::size_t size)
{
  void* grown = ImageAlloc(size);
  if (!grown)
    return nullptr;
  if (block)
    std::memcpy(grown, block, oldSize < size ? oldSize : size);
  ImageFree(block);
  return grown;
}

void ImageFree(void* block)
{
  if (!block)
    return;
  void* start = static_cast<unsigned char*>(block) - kHeaderBytes;
  Header header{};
  std::memcpy(&header, start, sizeof header);
  if (header.mapping)
    munmap(header.mapping, header.mappedBytes);
  else
    std::free(start);
}

}  // namespace d3d11
