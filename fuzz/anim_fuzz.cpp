// The sprite animation file reader on arbitrary bytes: the text is checked
// against a 257 x 129 sheet exactly as a texture animation reads its file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Log.h"
#include "persistence/SpriteAnimationFile.h"
#include "render/SpriteAnimationSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  LogMuted = true;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SpriteAnimationSet set;
  if (LoadSpriteAnimationText(text, "fuzz.anim", 257, 129, set) == AnimFileResult::Loaded)
    set.RebuildIndices();
  return 0;
}
