// The one place stb_image and stb_image_write are compiled.
// Decoded images live in memory of their own (ImageMemory.h).
#include "platform/d3d11/ImageMemory.h"
#define STBI_MALLOC(size) d3d11::ImageAlloc(size)
#define STBI_REALLOC_SIZED(block, oldSize, size) d3d11::ImageRealloc(block, oldSize, size)
#define STBI_FREE(block) d3d11::ImageFree(block)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
