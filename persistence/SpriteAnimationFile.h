#pragma once

#include <string>

class SpriteAnimationSet;

// The sprite animation file (".anim"): an XML archive holding a set's
// "mAnimations" then "mAnimationsByIndex". The file is outside input: before
// the archive library sees it, every count is checked against what the file
// holds, and afterwards every row, frame count, frame width and chained row
// against the sheet. A problem is logged with the file's name and line, and
// then nothing of the file is used.
enum class AnimFileResult
{
  Loaded,      // `set` holds the file's animations
  Missing,     // no such file; nothing logged
  Unreadable,  // the file exists but does not open
  Broken,      // the archive library refused it
  Rejected,    // read, but does not fit the sheet
};

// Reads the file at `path` for a sheet of the given size in texels. Only a
// Loaded result replaces the set's map and list (its row indices not yet rebuilt).
AnimFileResult LoadSpriteAnimationFile(const std::string& path, unsigned sheetWidth, unsigned sheetHeight,
                                       SpriteAnimationSet& set);
// The same for text already in memory; `fileName` names it in the log.
AnimFileResult LoadSpriteAnimationText(const std::string& text, const std::string& fileName, unsigned sheetWidth,
                                       unsigned sheetHeight, SpriteAnimationSet& set);
