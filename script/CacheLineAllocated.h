#pragma once
// A base for records read on every update: their memory starts on a cache
// line, so that fields kept together at the front never straddle two lines.
// It aligns the memory only, not the type, so that code which allocates
// through the class's own new (archives, the component registry) needs
// nothing more.

#include <cstddef>
#include <new>

struct CacheLineAllocated
{
  static constexpr std::size_t kCacheLine = 64;

  static void* operator new(std::size_t size) { return ::operator new (size, std::align_val_t{kCacheLine}); }
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept
  {
    return ::operator new (size, std::align_val_t{kCacheLine}, tag);
  }
  static void operator delete(void* block) noexcept { ::operator delete (block, std::align_val_t{kCacheLine}); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept
  {
    ::operator delete (block, std::align_val_t{kCacheLine});
  }
};
