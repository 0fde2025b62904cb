#include "tools/LevelRegistry.h"

#include <filesystem>

std::map<std::string, LevelFunction>& LevelRegistry::Levels()
{
  // Filled by the levels' static initialisers, so made on first use.
  static std::map<std::string, LevelFunction> levels;
  return levels;
}

bool LevelRegistry::Register(const char* sourceFile, LevelFunction build)
{
  return Levels().emplace(std::filesystem::path(sourceFile).stem().string(), build).second;
}

const std::map<std::string, LevelFunction>& LevelRegistry::All() { return Levels(); }
