#pragma once
// The memory stb_image decodes into. A decoded image is a few large blocks
// written once from end to end; the large ones are mapped in 2 MB pages where
// the system allows it, so filling them does not fault on every 4 KB page.

#include <cstddef>

namespace d3d11
{

// A block of at least `size` bytes (16-byte aligned), all zero, or null.
void* ImageAlloc(std::size_t size);
// A block of `size` bytes holding the first bytes of `block` (of `oldSize`
// bytes), which is freed; null (with `block` kept) when none can be had.
void* ImageRealloc(void* block, std::size_t oldSize, std::size_t size);
// Frees a block from ImageAlloc or ImageRealloc; null is ignored.
void ImageFree(void* block);

}  // namespace d3d11
