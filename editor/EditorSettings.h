#pragma once
// Named editor switches, process-wide. The script inspector reads
// "OpenExternal" (open a script in the desktop's own editor instead of the
// script IDE). Nothing in the engine writes them: a host or a test does, and
// a switch that was never set is off.

#include <map>
#include <string>

class EditorSettings
{
public:
  // The switches by name.
  static std::map<std::string, bool>& Map();
  // True when `name` is set and on.
  static bool IsOn(const std::string& name);
};
