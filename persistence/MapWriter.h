#pragma once
// Writes a state as a map file, in the form the map loader reads. The engine
// itself never saves maps; level-building tools, benchmarks and tests do.

#include <string>

class BaseState;

// Throws std::runtime_error when the file cannot be written or a member
// could not be archived.
void WriteMapFile(const BaseState& state, const std::string& path);
// The map's archive text.
std::string WriteMapText(const BaseState& state);
