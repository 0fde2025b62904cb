#pragma once
// The seven start-up settings read from Config.ini by ReadConfig.

#include <cstdint>
#include <iosfwd>
#include <string>

extern std::string gStartMap;
extern bool gConsoleEnabled;
extern bool gFullscreen;
extern bool gLoadPrefabsAtStart;
extern std::int32_t gConfigWidth;
extern std::int32_t gConfigHeight;
extern std::string gConfigExtra;

// Fills the settings from "Config.ini" in the working directory. A missing or
// unreadable file and a value that cannot be read are also told on standard
// error, since the console setting may be the value that was lost.
void ReadConfig();
// Same reading rules on a named file; the problems go to the given stream
// (standard error for ReadConfig).
void ReadConfigFrom(const std::string& fileName);
void ReadConfigFrom(const std::string& fileName, std::ostream& problems);
// Every setting back to its default (tests).
void ResetConfigToDefaults();
