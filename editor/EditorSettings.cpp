/*
 * Keeps the editor's named on/off switches in one process-wide map, built on first use and read
 * through IsOn.
 */
#include "editor/EditorSettings.h"

std::map<std::string, bool>& EditorSettings::Map()
{
  static std::map<std::string, bool> switches;
  return switches;
}

bool EditorSettings::IsOn(const std::string& name)
{
  const auto& switches = Map();
  const auto found = switches.find(name);
  return found != switches.end() && found->second;
}
