#pragma once
// The levels of one game: every file of its level folder (a game's levels/,
// the sample's tools/levels/) is compiled into its level tool (CMake finds
// them; nothing to list) and names its level after itself, so
// levels/Level2.cpp makes Level2 and writes Level2.xml.
//
//   BRIVEL_LEVEL(level)
//   {
//     ... objects and components on `level` (a LevelBuilder) ...
//     level.Save();
//   }

#include <map>
#include <string>

#include "tools/LevelBuilder.h"

using LevelFunction = void (*)(LevelBuilder& level);

class LevelRegistry
{
public:
  // Enters the level of the source file `sourceFile` (its name is the file's
  // stem); false when a level of that name is already there.
  static bool Register(const char* sourceFile, LevelFunction build);
  // Every level by name.
  static const std::map<std::string, LevelFunction>& All();

private:
  static std::map<std::string, LevelFunction>& Levels();
};

// Defines this file's level: the function body that follows builds and saves it.
#define BRIVEL_LEVEL(builder)                                                                                   \
  static void BuildThisLevel(LevelBuilder& builder);                                                            \
  [[maybe_unused]] static const bool kThisLevelRegistered = LevelRegistry::Register(__FILE__, &BuildThisLevel); \
  static void BuildThisLevel(LevelBuilder& builder)
