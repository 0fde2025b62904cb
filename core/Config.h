#pragma once
// The seven start-up settings read from Config.ini by ReadConfig.

#include <cstdint>
#include <string>

extern std::string gStartMap;
extern bool gConsoleEnabled;
extern bool gFullscreen;
extern bool gLoadPrefabsAtStart;
extern std::int32_t gConfigWidth;
extern std::int32_t gConfigHeight;
extern std::string gConfigExtra;

// Fills the settings from "Config.ini" in the working directory.
void ReadConfig();
// Same reading rules on a named file (tests).
void ReadConfigFrom(const std::string& fileName);
// Every setting back to its default (tests).
void ResetConfigToDefaults();
