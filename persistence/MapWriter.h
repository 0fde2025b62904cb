#pragma once
// Writes a state as a map file, in the form the map loader reads. The engine
// itself never saves maps; level-building tools, benchmarks and tests do.

#include <string>

class BaseState;
class GameObject;

// Throws std::runtime_error when the file cannot be written or a member
// could not be archived, and ArchiveDepthError (a std::runtime_error) for a
// state nested deeper than the map reader takes (BoundedXmlText.h); the file
// is left as it was.
void WriteMapFile(const BaseState& state, const std::string& path);
// The map's archive text; throws as WriteMapFile does.
std::string WriteMapText(const BaseState& state);
// The text of a prefab file holding the object, in the form the prefab
// reader reads (the object under "g"), for a tool that writes it itself;
// `path` names the file in what it throws, as WriteMapFile does.
std::string WritePrefabText(const GameObject& object, const std::string& path);
